/*
 * Draws one monitor picture from filled rectangles at whatever size is asked for. The image is
 * painted first and turned into a pixmap only for the callers that need one, since pixmaps need a
 * running GUI application.
 */
#include "Pictures.h"

#include <QImage>
#include <QPainter>

namespace velmora {

namespace {

// The 16 colours of the classic VGA palette, which both pictures keep to.
const QRgb Palette[16] = {0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080,
                          0xFF008080, 0xFFC0C0C0, 0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00,
                          0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF};
// Indexes into Palette, so the two must keep the same order.
enum {
    Teal = 6,
    Silver = 7,
    Grey = 8,
    Red = 9,
    Lime = 10,
    Yellow = 11,
    Blue = 12,
    White = 15
};

QImage canvas(int side) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// A monitor whose screen shows three bars: the machine and its figures.
void drawMonitor(QPainter& p, int side) {
    // The picture is laid out on a 16 by 16 grid: at side 32 a unit is 2 pixels, and the Lime bar
    // starts at (8, 14), 4 wide and 6 high.
    const double u = side / 16.0;
    auto box = [&](double x, double y, double w, double h, int colour) {
        p.fillRect(QRectF(x * u, y * u, w * u, h * u), QColor(Palette[colour]));
    };
    // Later boxes cover earlier ones, so the order matters: Blue leaves a one-unit Grey rim.
    box(1, 1, 14, 11, Grey);
    box(2, 2, 12, 9, Blue);
    box(4, 7, 2, 3, Lime);
    box(7, 5, 2, 5, Yellow);
    box(10, 3, 2, 7, Red);
    box(6, 12, 4, 1, Silver);
    box(4, 13, 8, 2, Silver);
    box(4, 14, 8, 1, Grey);
    box(1, 1, 14, 0.5, White);
    box(13, 2, 1, 1, Teal);
}

QPixmap drawn(int side) {
    return QPixmap::fromImage(iconImage(side));
}

} // namespace

QImage iconImage(int side) {
    QImage image = canvas(side);
    QPainter painter(&image);
    drawMonitor(painter, side);
    // The painter must let go of the image before it is returned.
    painter.end();
    return image;
}

QPixmap iconPicture() {
    return drawn(32);
}

QIcon appIcon() {
    QIcon icon;
    icon.addPixmap(drawn(16));
    icon.addPixmap(drawn(32));
    icon.addPixmap(drawn(64));
    return icon;
}

QPixmap logoPicture() {
    return drawn(16);
}

} // namespace velmora
