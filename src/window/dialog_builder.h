#pragma once

#include <QDialog>
#include <QFont>
#include <QRect>
#include <functional>
#include <map>

#include "window/dialog_template.h"

namespace tarvik {

// The one font every dialog is laid out and drawn with, so that the layout
// does not depend on the machine's fonts: Liberation Sans (metrics of Arial),
// in pixels, at the size at which every label of the templates fits its box.
QFont DialogFont();

// Dialog units to pixels, from the dialog font's base units as the templates
// were made for.
class CDialogUnits {
public:
    explicit CDialogUnits(const QFont& font);

    QRect ToPixels(int x, int y, int cx, int cy) const;
    int BaseX() const { return m_baseX; }
    int BaseY() const { return m_baseY; }

private:
    int m_baseX;
    int m_baseY;
};

// Makes a control of a kind the builder does not know itself (the progress bar).
using CustomControlMaker = std::function<QWidget*(const DialogControl&, QWidget* parent)>;

// A dialog made from a template: every control at its place, found by its id.
// Button 1 runs OnOK, button 2 cancels. Nothing is laid out: the controls keep
// their places when the dialog is resized.
class CTemplateDialog : public QDialog {
public:
    CTemplateDialog(const DialogTemplate& dialogTemplate, QWidget* parent,
                    const CustomControlMaker& makeCustom = {});

    const DialogTemplate& Template() const { return m_template; }
    // The control with this id; null when the template has none.
    QWidget* Control(int id) const;
    template <class T>
    T* ControlAs(int id) const {
        return qobject_cast<T*>(Control(id));
    }

protected:
    // Button 1 (OK). Closes the dialog; dialogs that take values first override it.
    virtual void OnOK() { accept(); }

private:
    QWidget* MakeControl(const DialogControl& control, const CustomControlMaker& makeCustom);
    // Gives every edit and combo box its label as buddy.
    void LabelControls(const std::map<const DialogControl*, QWidget*>& widgets);
    void SetTabOrder();

    const DialogTemplate& m_template;
    CDialogUnits m_units;
    std::map<int, QWidget*> m_controls;
};

}  // namespace tarvik
