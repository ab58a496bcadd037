#include "frmTip.h"

#include "RunTime.h"
#include "VelmoraForm.h"

#include <QDialog>

namespace velmora {

QWidget* frmTip::createWindow() {
    auto* window = new QDialog;
    window->setWindowTitle(QStringLiteral("Read Me"));
    return window;
}

void frmTip::Form_Unload() {
    form<VelmoraForm>().Show();
}

} // namespace velmora
