#pragma once

#include "Form.h"

namespace velmora {

// The statistics window.
class VelmoraForm : public Form {
protected:
    QWidget* createWindow() override;
    void Form_Unload() override;
    void Form_Terminate() override;
};

} // namespace velmora
