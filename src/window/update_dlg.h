#pragma once

#include "update/update_dialog_values.h"
#include "window/dialog_builder.h"

namespace tarvik {

// The update dialog: the image file, the boot loader password and the magic
// number. It shows the values of its last OK and stores them only on OK.
class CUpdateDlg : public CTemplateDialog {
public:
    CUpdateDlg(QWidget* owner, CUpdateDialogValues& values);

protected:
    void OnOK() override;

private:
    void Browse();
    void Fill();

    CUpdateDialogValues& m_values;
};

}  // namespace tarvik
