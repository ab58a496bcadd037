#pragma once

#include <QRect>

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
// Screen size in twips and twips per pixel, as the run time reports them.
double screenWidth();
double screenHeight();
double perPixelX();
double perPixelY();
// Centres a window of the given client size on the primary screen.
void centre(QWidget* window);

} // namespace velmora::twips
