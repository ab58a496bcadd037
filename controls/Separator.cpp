#include "controls/Separator.h"

#include "forms/Accessible.h"

#include <QPainter>

namespace velmora {

Separator::Separator(QWidget* parent) : QFrame(parent) {
    markSeparator(this);
    setFrameShape(QFrame::NoFrame);
}

void Separator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::WindowText));
}

} // namespace velmora
