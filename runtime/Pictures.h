#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <array>

namespace velmora {

// The program's one picture, a monitor whose screen shows three bars, drawn in code from a list
// of boxes on a 16-unit grid, in the 16 colours of the classic VGA palette. It serves as the
// window icon, the notes dialog's picture, the splash's logo and the installed icon.

// The sizes the icon is drawn and installed at.
constexpr std::array<int, 7> IconSizes = {16, 24, 32, 48, 64, 128, 256};

// The picture drawn at exactly `pixels` (stretched when not square), with no running
// application needed. Every box has its edges on whole pixels and is at least one pixel
// thick, and no colour is blended, so that small sizes stay crisp.
QImage pictureImage(QSize pixels);
QImage iconImage(int side);
// The same boxes as an SVG document, for scalable use.
QString pictureSvg();

// The 32 x 32 window icon picture, drawn at the device pixels of that size.
QPixmap iconPicture(qreal devicePixelRatio = 1.0);
// The window icon at every size of IconSizes, so that each use finds its size drawn.
QIcon appIcon();
// The logo filling a box of the given size, drawn at the box's device pixels.
QPixmap logoPicture(QSize box, qreal devicePixelRatio = 1.0);

} // namespace velmora
