#pragma once

#include "Form.h"

namespace velmora {

// The "Read Me" notes dialog.
class frmTip : public Form {
protected:
    QWidget* createWindow() override;
    void Form_Unload() override;
};

} // namespace velmora
