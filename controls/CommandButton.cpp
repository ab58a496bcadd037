#include "controls/CommandButton.h"

#include "controls/Contrast.h"

#include <QKeyEvent>
#include <QPainter>

namespace velmora {

namespace {

// The mark's inset from the button's edge, clear of every style's frame and default outline.
constexpr int FocusInset = 4;

} // namespace

CommandButton::CommandButton(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent) {}

void CommandButton::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && isEnabled()) {
        event->accept();
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void CommandButton::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    // In the caption's colour, which the style keeps legible on the button's face, and a
    // logical pixel wide, so that a screen of two device pixels to the pixel shows it as well.
    const QColor mark = contrast::standingOut(palette().color(QPalette::ButtonText),
                                              {palette().color(QPalette::Button)}, 3.0);
    QPen pen(mark, 1, Qt::DotLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(rect()).adjusted(FocusInset + 0.5, FocusInset + 0.5, -FocusInset - 0.5,
                                             -FocusInset - 0.5));
}

} // namespace velmora
