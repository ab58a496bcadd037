#pragma once

#include <QDialog>
#include <optional>

class QPushButton;

namespace velmora {

// The window of the notes dialog. Esc presses the cancel button, and only while that button
// is enabled; Enter presses the focused button, else the default button when it is enabled.
// The dialog never hides itself: every way of dismissing it becomes a close request, which
// the form turns into an unload. The user cannot move it; resizing stays possible.
class TipDialog : public QDialog {
public:
    TipDialog();
    void setCancelButton(QPushButton* button) { cancel_ = button; }

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    QPushButton* cancel_ = nullptr;
    // Where the window stays, taken when it is shown and again after each resize.
    std::optional<QPoint> pinned_;
    QSize pinnedSize_;
};

} // namespace velmora
