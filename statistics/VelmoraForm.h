#pragma once

#include "controls/FittingLabel.h"
#include "forms/Form.h"
#include "system/core/RuntimeError.h"
#include "text/FixedText.h"

#include <QString>
#include <array>
#include <cstdint>

class QAction;
class QFrame;
class QMenu;
class QPushButton;
class QScrollArea;

namespace velmora {
class FittingTextBox;

// The statistics window: seventeen read-only text boxes with their labels and the command
// button, whose presses run the gatherers that fill the boxes from system queries. Closing
// the window ends the program.
class VelmoraForm : public Form {
public:
    // The designed client area, which scrolls inside the window when the screen has less room
    // than it needs, and the controls on it; valid while loaded.
    QScrollArea* scroller = nullptr;
    // What the view scrolls: the client area centred on it, the lines across it.
    QWidget* canvas = nullptr;
    QWidget* client = nullptr;
    FittingLabel* Label1 = nullptr;
    FittingLabel* Label2 = nullptr;
    FittingLabel* Label3 = nullptr;
    FittingLabel* Label4 = nullptr;
    FittingLabel* Label5 = nullptr;
    FittingLabel* Label6 = nullptr;
    FittingLabel* Label7 = nullptr;
    FittingLabel* Label8 = nullptr;
    FittingLabel* Label9 = nullptr;
    FittingLabel* Label10 = nullptr;
    FittingLabel* Label11 = nullptr;
    FittingLabel* Label12 = nullptr;
    FittingLabel* Label13 = nullptr;
    FittingLabel* Label14 = nullptr;
    FittingLabel* Label15 = nullptr;
    FittingLabel* Label16 = nullptr;
    FittingLabel* Label17 = nullptr;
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
    // Ctrl+C and the one entry of the background's context menu.
    QAction* copyReadings = nullptr;
    QMenu* readingsMenu = nullptr;

    // Fields of the gatherers, kept from one press to the next. The two buffers are fixed
    // texts of exactly 30 and 20 characters.
    FixedText SysDirBuffer{30};
    FixedText ComputerNameBuffer{20};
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

    // The seventeen readings as "Caption: reading" lines in the window's order, each caption
    // as its label shows it without the colon that ends it (an empty reading is empty text),
    // then the computer name and the system folder; nothing before the first press has shown
    // those two.
    QString Readings() const;
    // Puts the readings on the clipboard.
    void CopyReadings();

    // The text boxes' designed font: MS Sans Serif, bold, at 13.5 pt for the user name and
    // 12 pt for the others.
    static QFont BoxFont(double points);
    static constexpr double UserNamePoints = 13.5;
    static constexpr double ReadingPoints = 12;
    // Makes ready in idle time what the first press meets for the first time, so that it
    // costs no more than a later one: the gatherers are run once against this machine with
    // the boxes rehearsing (see FittingTextBox), so that exactly the sizes and glyphs of its
    // readings are set up. Nothing is shown, no error is reported, and the gatherers' fields
    // are as they were; the computer name and the system folder are left to the press. It is
    // queued once the window is first on screen and does nothing once a press has begun.
    void PrepareFirstPress();

protected:
    QWidget* createWindow() override;
    void Form_Load() override;
    void Form_Unload() override;
    void Form_Terminate() override;
    void afterFirstPaint() override;

private:
    // The gatherers' errors go to the error box, unless they are rehearsing.
    void report(const RuntimeError& error);
    std::array<FittingTextBox*, 17> boxes() const;

    bool namesShown_ = false;
    bool rehearsing_ = false;
};

} // namespace velmora
