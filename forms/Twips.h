#pragma once

#include <QRect>
#include <optional>

class QWidget;

// Window positions and sizes are given in twips, 1440 to the inch:
// pixels = twips x logical DPI / 1440.
namespace velmora::twips {

int toPixelsX(int twips);
int toPixelsY(int twips);
QRect rect(int left, int top, int width, int height);
QSize size(int width, int height);
// Places a control at its twips position and size within its parent.
void place(QWidget* widget, int left, int top, int width, int height);
// Screen size in twips and twips per device pixel, as the run time reports them: the screen's
// native size in device pixels times the twips per device pixel, so that the size divided by
// twips per pixel counts the device pixels at every scale, fractional ones included.
double screenWidth();
double screenHeight();
double perPixelX();
double perPixelY();
// Screen facts that stand in for the screen's own (tests give exact values); nullopt goes
// back to the screen.
struct ScreenFacts {
    double width;
    double height;
    double perPixelX;
    double perPixelY;
};
void setScreenFacts(std::optional<ScreenFacts> facts);
// The facts of a screen of `native` device pixels at a logical DPI of `logicalDpiX` x
// `logicalDpiY` and `ratio` device pixels to a logical pixel.
ScreenFacts screenFacts(QSize native, double logicalDpiX, double logicalDpiY, double ratio);
// Where a frame of the given size goes (its top-left, as QWidget::move takes it) to be centred
// on the primary screen's available area; a frame larger than the area keeps its top-left on
// it, and so its title bar.
QPoint centredPlace(QSize frame);
// Moves a window to the place that centres its whole frame. Until the window manager has
// framed the window its frame is not known, and the client area is centred.
void centre(QWidget* window);
// The primary screen's available area.
QRect availableArea();

} // namespace velmora::twips
