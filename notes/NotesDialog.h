#pragma once

#include <QDialog>

class QPushButton;

namespace velmora {

// The window of the notes dialog. Esc presses the cancel button, and only while that button
// is enabled; Enter presses the focused button, else the default button when it is enabled.
// The dialog never hides itself: every way of dismissing it becomes a close request, which
// the form turns into an unload. The user cannot move, maximise or minimise it (a window
// manager that does so anyway sees it come back); resizing stays possible.
class NotesDialog : public QDialog {
public:
    NotesDialog();
    void setCancelButton(QPushButton* button) { cancel_ = button; }

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QPushButton* cancel_ = nullptr;
};

} // namespace velmora
