#include "controls/GroupOutline.h"

#include <QPainter>
#include <QStyleOptionGroupBox>
#include <qdrawutil.h>

namespace velmora {

GroupOutline::GroupOutline(QWidget* parent) : QGroupBox(parent) {}

void GroupOutline::paintEvent(QPaintEvent*) {
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    // Where the style would draw its frame, so that the contents keep their place.
    const QRect frame =
        style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, this);
    QPainter painter(this);
    qDrawShadeRect(&painter, frame, palette(), true, 1, 0);
}

} // namespace velmora
