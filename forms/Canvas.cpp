#include "forms/Canvas.h"

#include "forms/Twips.h"

#include <QResizeEvent>
#include <algorithm>

namespace velmora {

Canvas::Canvas(QWidget* client, QList<std::pair<QWidget*, int>> lines)
    : client_(client), lines_(std::move(lines)) {
    client_->setParent(this);
    for (const auto& [line, y] : lines_)
        line->setParent(this);
    setMinimumSize(client_->size());
}

void Canvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QSize room = size() - client_->size();
    client_->move(std::max(0, room.width() / 2), std::max(0, room.height() / 2));
    const int top = client_->y();
    for (const auto& [line, y] : lines_)
        line->setGeometry(0, top + twips::toPixelsY(y) - 1, width(), 3);
}

} // namespace velmora
