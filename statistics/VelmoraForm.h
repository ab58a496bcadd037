#pragma once

#include "controls/FittingLabel.h"
#include "forms/Form.h"
#include "statistics/readings/StatisticsDesign.h"
#include "system/core/RuntimeError.h"
#include "text/FixedText.h"

#include <QJsonValue>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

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
    // The fields in the window's order (design::Fields): the label of each caption and the box
    // beside it; and each control by its design name.
    std::array<FittingLabel*, design::FieldCount> labels{};
    std::array<FittingTextBox*, design::FieldCount> boxes{};
    FittingLabel*& Label1 = labels[design::fieldOfLabel("Label1")];
    FittingLabel*& Label2 = labels[design::fieldOfLabel("Label2")];
    FittingLabel*& Label3 = labels[design::fieldOfLabel("Label3")];
    FittingLabel*& Label4 = labels[design::fieldOfLabel("Label4")];
    FittingLabel*& Label5 = labels[design::fieldOfLabel("Label5")];
    FittingLabel*& Label6 = labels[design::fieldOfLabel("Label6")];
    FittingLabel*& Label7 = labels[design::fieldOfLabel("Label7")];
    FittingLabel*& Label8 = labels[design::fieldOfLabel("Label8")];
    FittingLabel*& Label9 = labels[design::fieldOfLabel("Label9")];
    FittingLabel*& Label10 = labels[design::fieldOfLabel("Label10")];
    FittingLabel*& Label11 = labels[design::fieldOfLabel("Label11")];
    FittingLabel*& Label12 = labels[design::fieldOfLabel("Label12")];
    FittingLabel*& Label13 = labels[design::fieldOfLabel("Label13")];
    FittingLabel*& Label14 = labels[design::fieldOfLabel("Label14")];
    FittingLabel*& Label15 = labels[design::fieldOfLabel("Label15")];
    FittingLabel*& Label16 = labels[design::fieldOfLabel("Label16")];
    FittingLabel*& Label17 = labels[design::fieldOfLabel("Label17")];
    FittingTextBox*& usrtxt = boxes[design::fieldOfBox("usrtxt")];
    FittingTextBox*& TotalPhysicalMemorytxt = boxes[design::fieldOfBox("TotalPhysicalMemorytxt")];
    FittingTextBox*& TotalAvailableMemorytxt = boxes[design::fieldOfBox("TotalAvailableMemorytxt")];
    FittingTextBox*& TotalDiskSpacetxt = boxes[design::fieldOfBox("TotalDiskSpacetxt")];
    FittingTextBox*& TotalFreeDiskSpacetxt = boxes[design::fieldOfBox("TotalFreeDiskSpacetxt")];
    FittingTextBox*& CurrentDrivetxt = boxes[design::fieldOfBox("CurrentDrivetxt")];
    FittingTextBox*& ScreenResolutiontxt = boxes[design::fieldOfBox("ScreenResolutiontxt")];
    FittingTextBox*& Colorstxt = boxes[design::fieldOfBox("Colorstxt")];
    FittingTextBox*& TVMtxt = boxes[design::fieldOfBox("TVMtxt")];
    FittingTextBox*& TAVMtxt = boxes[design::fieldOfBox("TAVMtxt")];
    FittingTextBox*& OperatingSystemtxt = boxes[design::fieldOfBox("OperatingSystemtxt")];
    FittingTextBox*& Versiontxt = boxes[design::fieldOfBox("Versiontxt")];
    FittingTextBox*& BuildNumbertxt = boxes[design::fieldOfBox("BuildNumbertxt")];
    FittingTextBox*& ServicePacktxt = boxes[design::fieldOfBox("ServicePacktxt")];
    FittingTextBox*& Processortxt = boxes[design::fieldOfBox("Processortxt")];
    FittingTextBox*& KTtxt = boxes[design::fieldOfBox("KTtxt")];
    FittingTextBox*& SysColtxt = boxes[design::fieldOfBox("SysColtxt")];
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
    // The gatherers of a press, in their order; the Click handler runs them, and so do the
    // readings printed on the command line, where the window is never loaded.
    enum class Press { First, Later };
    void gather(Press press);

    // What a gatherer last wrote to a box: its text, and the value it was made from (an amount
    // in bytes, a count, a text), which the readings printed as data carry.
    struct Reading {
        QString text;
        QJsonValue value;
    };
    // The reading of a field of design::Fields; none while no press has written its box.
    const std::optional<Reading>& reading(std::size_t field) const { return readings_[field]; }
    // Whether a first press has shown the computer name and the system folder.
    bool namesShown() const { return namesShown_; }

    // The seventeen readings as "Caption: reading" lines in the window's order, each caption
    // as its label shows it without the colon that ends it (a box no press has written reads
    // as empty text), then the computer name and the system folder; nothing before the first
    // press has shown those two.
    QString Readings() const;
    // Puts the readings on the clipboard.
    void CopyReadings();

    // The text boxes' designed font: MS Sans Serif, bold, at the size of the design.
    static QFont BoxFont(double points);
    // A caption's label as the window makes it, before it is placed and given its caption.
    static FittingLabel* Caption(const design::Field& field, QWidget* client);
    // Makes ready in idle time what the first press meets for the first time, so that it
    // costs no more than a later one: the gatherers are run once against this machine with
    // the boxes rehearsing (see FittingTextBox), so that exactly the sizes and glyphs of its
    // readings are set up. Nothing is shown, no error is reported, and the gatherers' fields
    // are as they were; the computer name and the system folder are left to the press. It is
    // queued once the window is first on screen and does nothing once a press has begun.
    void PrepareFirstPress();
    // Makes ready, while the notes dialog is read, what making the window meets for the first
    // time: the captions are fitted and drawn once (their labels made as the window makes
    // them, then dropped) and the boxes' fonts set up, so that the window, when it comes,
    // finds them known. Nothing is shown.
    static void PrepareWindow();

protected:
    QWidget* createWindow() override;
    void Form_Load() override;
    void Form_Unload() override;
    void Form_Terminate() override;
    void afterFirstPaint() override;

private:
    // The gatherers' errors go to the error box, unless they are rehearsing.
    void report(const RuntimeError& error);
    // A gatherer's reading: kept, and shown in its box while the window is loaded; while
    // rehearsing, only made ready in the box.
    void write(design::BoxName box, const QString& text, QJsonValue value);

    std::array<std::optional<Reading>, design::FieldCount> readings_;
    bool namesShown_ = false;
    bool rehearsing_ = false;
};

} // namespace velmora
