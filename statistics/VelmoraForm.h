#pragma once

#include "Form.h"

#include <QString>
#include <cstdint>

class QFrame;
class QLabel;
class QPushButton;

namespace velmora {

class FittingTextBox;

// The statistics window: seventeen read-only text boxes with their labels and the command
// button, whose presses run the gatherers that fill the boxes from system queries. Closing
// the window ends the program.
class VelmoraForm : public Form {
public:
    // Controls, valid while loaded.
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* Label13 = nullptr;
    QLabel* Label14 = nullptr;
    QLabel* Label15 = nullptr;
    QLabel* Label16 = nullptr;
    QLabel* Label17 = nullptr;
    FittingTextBox* usrtxt = nullptr;
    FittingTextBox* TotalPhysicalMemorytxt = nullptr;
    FittingTextBox* TotalAvailableMemorytxt = nullptr;
    FittingTextBox* TotalDiskSpacetxt = nullptr;
    FittingTextBox* TotalFreeDiskSpacetxt = nullptr;
    FittingTextBox* CurrentDrivetxt = nullptr;
    FittingTextBox* ScreenResolutiontxt = nullptr;
    FittingTextBox* Colorstxt = nullptr;
    FittingTextBox* TVMtxt = nullptr;
    FittingTextBox* TAVMtxt = nullptr;
    FittingTextBox* OperatingSystemtxt = nullptr;
    FittingTextBox* Versiontxt = nullptr;
    FittingTextBox* BuildNumbertxt = nullptr;
    FittingTextBox* ServicePacktxt = nullptr;
    FittingTextBox* Processortxt = nullptr;
    FittingTextBox* KTtxt = nullptr;
    FittingTextBox* SysColtxt = nullptr;
    QFrame* Line1 = nullptr;
    QFrame* Line3 = nullptr;
    QPushButton* showcommand = nullptr;

    // Fields of the gatherers, kept from one press to the next. The two buffers are fixed
    // texts of exactly 30 and 20 characters.
    QString SysDirBuffer = QString(30, QChar(u'\0'));
    QString ComputerNameBuffer = QString(20, QChar(u'\0'));
    std::int32_t SysColorValue = 0;
    std::int16_t FunctionKeyCount = 0;

    // The gatherers. SystemInformation and VersionInformation report their own run-time
    // errors in the error box; UserName gives up silently; the others let errors escape.
    void UserName();
    void SystemInformation();
    void VersionInformation();
    void SystemDirectory();
    void SystemColors();
    void KeyboardType();
    void NameOfComputer();

    // The first press ("Show Statistics") also reports the computer name and the system
    // directory; later presses ("Refresh") run the other five gatherers again.
    void showcommand_Click();

protected:
    QWidget* createWindow() override;
    void Form_Load() override;
    void Form_Unload() override;
    void Form_Terminate() override;
};

} // namespace velmora
