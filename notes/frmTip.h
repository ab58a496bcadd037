#pragma once

#include "forms/Form.h"
#include "notes/NoteList.h"

#include <cstdint>

class QCheckBox;
class QFrame;
class QPushButton;
class QWidget;

namespace velmora {

class CaptionLabel;

// The "Read Me" notes dialog. It pages through the notes of TIPOFDAY.TXT beside the program;
// "&Finish" stays disabled until the user has paged once round them. The setting "Show Tips
// at Startup" (0 or not) decides whether it shows at all. However it closes, it opens the
// statistics window.
class frmTip : public Form {
public:
    // The notes, and the position from 1 of the one on display (0 before the first advance).
    NoteList TipList;
    std::int32_t TipIndex = 0;

    // Controls, valid while loaded.
    QCheckBox* chkLoadTipsAtStartup = nullptr;
    QPushButton* cmdNextTip = nullptr;
    QFrame* Picture1 = nullptr;
    CaptionLabel* Label1 = nullptr;
    CaptionLabel* lblTipText = nullptr;
    QPushButton* cmdOK = nullptr;

    // Appends the notes of the file to TipList and advances once: -1 when the file was read,
    // 0 when the path is empty, names no ordinary file, the file cannot be opened or read, or
    // it does not fit in the memory the program may use; then nothing changes.
    std::int16_t LoadTips(const QString& sFile);
    // Shows the note at TipIndex, as much of it as the label's box can show; with no notes
    // the label keeps its text.
    void DisplayCurrentTip();

    void cmdNextTip_Click();
    void cmdOK_Click();
    void chkLoadTipsAtStartup_Click();

protected:
    QWidget* createWindow() override;
    void Form_Load() override;
    void Form_Unload() override;
    void afterFirstPaint() override;

private:
    void AdvanceTip();
};

} // namespace velmora
