#pragma once

#include "Form.h"

class QFrame;
class QGroupBox;
class QLabel;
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
    QLabel* lblLicenseTo = nullptr;
    QLabel* lblCompanyProduct = nullptr;
    QLabel* lblProductName = nullptr;
    QLabel* lblPlatform = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblCopyright = nullptr;
    QLabel* lblCompany = nullptr;
    QLabel* lblWarning = nullptr;

    void Timer1_Timer();

protected:
    QWidget* createWindow() override;
    void Form_Load() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool started_ = false;
};

} // namespace velmora
