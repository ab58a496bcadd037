#include "forms/Pictures.h"

#include <QPainter>
#include <cmath>

namespace velmora {

namespace {

// The 16 colours of the classic VGA palette, which the picture keeps to.
const QRgb Palette[16] = {0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080,
                          0xFF008080, 0xFFC0C0C0, 0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00,
                          0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF};
enum { Teal = 6, Silver = 7, Grey = 8, Red = 9, Lime = 10, Yellow = 11, Blue = 12, White = 15 };

struct Box {
    double x, y, width, height;
    int colour;
};

constexpr double Grid = 16.0;

// The monitor, its screen with three bars, its stand, a highlight along its top edge and a
// power light; later boxes paint over earlier ones.
constexpr Box Drawing[] = {
    {1, 1, 14, 11, Grey},   {2, 2, 12, 9, Blue},   {4, 7, 2, 3, Lime},    {7, 5, 2, 5, Yellow},
    {10, 3, 2, 7, Red},     {6, 12, 4, 1, Silver}, {4, 13, 8, 2, Silver}, {4, 14, 8, 1, Grey},
    {1, 1, 14, 0.5, White}, {13, 2, 1, 1, Teal},
};

// A box's span in pixels: both edges rounded to whole pixels, and never thinner than one.
std::pair<int, int> snapped(double from, double length, double scale) {
    const int first = static_cast<int>(std::lround(from * scale));
    const int last = std::max(first + 1, static_cast<int>(std::lround((from + length) * scale)));
    return {first, last};
}

} // namespace

QImage pictureImage(QSize pixels) {
    QImage image(pixels, QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    image.fill(Qt::transparent);
    const double sx = pixels.width() / Grid;
    const double sy = pixels.height() / Grid;
    QPainter painter(&image);
    for (const Box& box : Drawing) {
        const auto [left, right] = snapped(box.x, box.width, sx);
        const auto [top, bottom] = snapped(box.y, box.height, sy);
        painter.fillRect(QRect(left, top, right - left, bottom - top), QColor(Palette[box.colour]));
    }
    return image;
}

QImage iconImage(int side) {
    return pictureImage(QSize(side, side));
}

QString pictureSvg() {
    QString svg = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!-- The program's icon: a monitor whose screen shows three bars, on a 16-unit grid. -->\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
        "viewBox=\"0 0 16 16\">\n");
    for (const Box& box : Drawing)
        svg +=
            QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\"/>\n")
                .arg(box.x)
                .arg(box.y)
                .arg(box.width)
                .arg(box.height)
                .arg(QColor(Palette[box.colour]).name());
    svg += QStringLiteral("</svg>\n");
    return svg;
}

QPixmap logoPicture(QSize box, qreal devicePixelRatio) {
    QPixmap picture = QPixmap::fromImage(pictureImage(box * devicePixelRatio));
    picture.setDevicePixelRatio(devicePixelRatio);
    return picture;
}

QPixmap iconPicture(qreal devicePixelRatio) {
    return logoPicture(QSize(32, 32), devicePixelRatio);
}

QPixmap boxMark(BoxMark mark, int side, qreal devicePixelRatio) {
    const int pixels = std::max(1, static_cast<int>(std::lround(side * devicePixelRatio)));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(pixels / Grid, pixels / Grid);
    painter.setPen(Qt::NoPen);
    const bool critical = mark == BoxMark::Critical;
    // The classic marks' colours, darkened at the rim so that the disc stands on a light or a
    // dark window alike.
    painter.setBrush(QColor(critical ? 0x8B0000 : 0x00307A));
    painter.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    painter.setBrush(QColor(critical ? 0xD42020 : 0x1C62C8));
    painter.drawEllipse(QRectF(1.25, 1.25, 13.5, 13.5));
    painter.setBrush(Qt::white);
    if (critical) {
        painter.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(5.2, 5.2), QPointF(10.8, 10.8));
        painter.drawLine(QPointF(10.8, 5.2), QPointF(5.2, 10.8));
    } else {
        painter.drawEllipse(QRectF(7.0, 3.2, 2.0, 2.0));
        painter.drawRoundedRect(QRectF(7.0, 6.4, 2.0, 6.4), 0.5, 0.5);
    }
    painter.end();
    QPixmap picture = QPixmap::fromImage(image);
    picture.setDevicePixelRatio(devicePixelRatio);
    return picture;
}

QIcon appIcon() {
    // Drawn once, for every window that asks; never destroyed, so that no pixmap outlives the
    // application at the end of the process.
    static const QIcon& icon = *[] {
        auto* drawn = new QIcon;
        for (const int side : WindowIconSizes)
            drawn->addPixmap(QPixmap::fromImage(iconImage(side)));
        return drawn;
    }();
    return icon;
}

} // namespace velmora
