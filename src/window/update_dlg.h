#pragma once

#include <QLabel>

#include "update/update_dialog_values.h"
#include "window/dialog_builder.h"

namespace tarvik {

// The update dialog: the image file, the boot loader password and the magic
// number. It shows the values of its last OK and stores them only on OK.
// Under the template's controls it shows what the chosen image's header
// says, so that the technician can look before the device is touched.
class CUpdateDlg : public CTemplateDialog {
public:
    CUpdateDlg(QWidget* owner, CUpdateDialogValues& values);

    // The header of the file named in the dialog, a line each.
    QString ImageHeaderText() const { return m_imageHeader->text(); }

protected:
    void OnOK() override;

private:
    void Browse();
    void Fill();
    void AddImageHeader();
    void ShowImageHeader(const QString& path);

    CUpdateDialogValues& m_values;
    QLabel* m_imageHeader = nullptr;
};

}  // namespace tarvik
