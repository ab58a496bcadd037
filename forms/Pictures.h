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
// The sizes a window carries: a title bar, a task switcher and a panel take 16 to 64 pixels,
// and 48 and 64 are 24 and 32 at two device pixels to the pixel. A desktop's larger views take
// the installed icon by the desktop entry; each window's copy of a 128 or 256 pixel icon cost
// half a megabyte.
constexpr std::array<int, 5> WindowIconSizes = {16, 24, 32, 48, 64};

// The picture drawn at exactly `pixels` (stretched when not square), with no running
// application needed. Every box has its edges on whole pixels and is at least one pixel
// thick, and no colour is blended, so that small sizes stay crisp.
QImage pictureImage(QSize pixels);
QImage iconImage(int side);
// The same boxes as an SVG document, for scalable use.
QString pictureSvg();

// The 32 x 32 window icon picture, drawn at the device pixels of that size.
QPixmap iconPicture(qreal devicePixelRatio = 1.0);
// The window icon at every size of WindowIconSizes, so that each use finds its size drawn.
QIcon appIcon();
// The logo filling a box of the given size, drawn at the box's device pixels.
QPixmap logoPicture(QSize box, qreal devicePixelRatio = 1.0);

// The mark of a message box, `side` pixels square at the given device pixels: a blue disc with
// a white "i" for information, a red one with a white cross for a critical error. Drawn in
// code with no font, as the desktop's icon theme would be searched for the standard ones.
enum class BoxMark { Information, Critical };
QPixmap boxMark(BoxMark mark, int side, qreal devicePixelRatio = 1.0);

} // namespace velmora
