#pragma once

#include "controls/FittingLabel.h"
#include "forms/Form.h"

class QFrame;
class QGroupBox;
class QTimer;
class QWidget;

namespace velmora {

// The timed splash: product name, licensee line, platform and version lines, the maker's
// lines and the logo. It takes no input; 9000 ms after its load it gives way to the notes
// dialog.
class frmSplash : public Form {
public:
    // Client area and controls, valid while loaded.
    QWidget* client = nullptr;
    QGroupBox* Frame1 = nullptr;
    QTimer* Timer1 = nullptr;
    QLabel* imgLogo = nullptr;
    FittingLabel* lblLicenseTo = nullptr;
    FittingLabel* lblCompanyProduct = nullptr;
    FittingLabel* lblProductName = nullptr;
    FittingLabel* lblPlatform = nullptr;
    FittingLabel* lblVersion = nullptr;
    FittingLabel* lblCopyright = nullptr;
    FittingLabel* lblCompany = nullptr;
    FittingLabel* lblWarning = nullptr;

    void Timer1_Timer();

protected:
    QWidget* createWindow() override;
    void Form_Load() override;
    void afterFirstPaint() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool started_ = false;
};

} // namespace velmora
