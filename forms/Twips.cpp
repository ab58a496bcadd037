#include "forms/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <qpa/qplatformscreen.h>

namespace velmora::twips {

namespace {

constexpr double TwipsPerInch = 1440.0;

std::optional<ScreenFacts>& fixedFacts() {
    static std::optional<ScreenFacts> facts;
    return facts;
}

double dpiX() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->logicalDotsPerInchX() : 96.0;
}

double dpiY() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->logicalDotsPerInchY() : 96.0;
}

// Device pixels per logical pixel: on a scaled (HiDPI) screen a twip covers more device pixels,
// and the screen's size in pixels is the count of its device pixels.
double pixelRatio() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->devicePixelRatio() : 1.0;
}

QRect screenGeometry() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->geometry() : QRect(0, 0, 1024, 768);
}

// The screen's own size in device pixels. Its logical size is that divided by the scale and
// rounded, so multiplying it back is off by a pixel at fractional scales (2560 at 1.5 is 1707
// logical pixels, which give 2561).
QSize nativeSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen != nullptr && screen->handle() != nullptr)
        return screen->handle()->geometry().size();
    const QSize logical = screenGeometry().size();
    return {static_cast<int>(std::lround(logical.width() * pixelRatio())),
            static_cast<int>(std::lround(logical.height() * pixelRatio()))};
}

} // namespace

int toPixelsX(int value) {
    return static_cast<int>(std::lround(value * dpiX() / TwipsPerInch));
}

int toPixelsY(int value) {
    return static_cast<int>(std::lround(value * dpiY() / TwipsPerInch));
}

QRect rect(int left, int top, int width, int height) {
    return {toPixelsX(left), toPixelsY(top), toPixelsX(width), toPixelsY(height)};
}

QSize size(int width, int height) {
    return {toPixelsX(width), toPixelsY(height)};
}

void place(QWidget* widget, int left, int top, int width, int height) {
    widget->setGeometry(rect(left, top, width, height));
}

void setScreenFacts(std::optional<ScreenFacts> facts) {
    fixedFacts() = facts;
}

namespace {

// Twips per device pixel as a whole number, so that the size divided by it counts the device
// pixels at any scale (a 2x screen has 7.5 twips to a pixel, which the whole-number
// conversion of the resolution would turn into 8 and a short count).
double wholeTwipsPerPixel(double dpi, double ratio) {
    return std::max(1.0, std::round(TwipsPerInch / (dpi * ratio)));
}

ScreenFacts currentFacts() {
    if (fixedFacts())
        return *fixedFacts();
    return screenFacts(nativeSize(), dpiX(), dpiY(), pixelRatio());
}

} // namespace

ScreenFacts screenFacts(QSize native, double logicalDpiX, double logicalDpiY, double ratio) {
    const double perX = wholeTwipsPerPixel(logicalDpiX, ratio);
    const double perY = wholeTwipsPerPixel(logicalDpiY, ratio);
    return {native.width() * perX, native.height() * perY, perX, perY};
}

double perPixelX() {
    return currentFacts().perPixelX;
}

double perPixelY() {
    return currentFacts().perPixelY;
}

double screenWidth() {
    return currentFacts().width;
}

double screenHeight() {
    return currentFacts().height;
}

QRect availableArea() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : screenGeometry();
}

QPoint centredPlace(QSize frame) {
    const QRect available = availableArea();
    QRect rect(QPoint(0, 0), frame);
    rect.moveCenter(available.center());
    // A window larger than the screen keeps its title bar and its top-left corner on it.
    return {std::max(rect.left(), available.left()), std::max(rect.top(), available.top())};
}

void centre(QWidget* window) {
    // Until the window is framed its frame geometry is its own geometry.
    window->move(centredPlace(window->frameGeometry().size()));
}

} // namespace velmora::twips
