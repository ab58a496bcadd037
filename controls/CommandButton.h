#pragma once

#include <QPushButton>

namespace velmora {

// A command button as the windows' design knows it: Enter (and the keypad's Enter) presses
// it while it has the focus, as Space does, and the focus is marked by a dotted rectangle
// inside its face, whatever the style draws for a default button, so that the two never look
// alike.
class CommandButton : public QPushButton {
public:
    CommandButton(const QString& caption, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace velmora
