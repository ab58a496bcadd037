#include "VelmoraForm.h"

#include "RunTime.h"

#include <QWidget>

namespace velmora {

QWidget* VelmoraForm::createWindow() {
    auto* window = new QWidget;
    window->setWindowTitle(RunTime::title());
    return window;
}

void VelmoraForm::Form_Unload() {
    RunTime::End();
}

void VelmoraForm::Form_Terminate() {
    RunTime::End();
}

} // namespace velmora
