#include "Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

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

// Twips per device pixel as a whole number, and the screen's size as its device pixels times
// that, so that size / twips per pixel counts the device pixels at any scale (a 2x screen has
// 7.5 twips to a pixel, which whole-number conversion would turn into 8 and a short count).
double wholeTwipsPerPixel(double dpi) {
    return std::max(1.0, std::round(TwipsPerInch / (dpi * pixelRatio())));
}

double devicePixels(int logical) {
    return std::round(logical * pixelRatio());
}

} // namespace

double perPixelX() {
    if (fixedFacts())
        return fixedFacts()->perPixelX;
    return wholeTwipsPerPixel(dpiX());
}

double perPixelY() {
    if (fixedFacts())
        return fixedFacts()->perPixelY;
    return wholeTwipsPerPixel(dpiY());
}

double screenWidth() {
    if (fixedFacts())
        return fixedFacts()->width;
    return devicePixels(screenGeometry().width()) * perPixelX();
}

double screenHeight() {
    if (fixedFacts())
        return fixedFacts()->height;
    return devicePixels(screenGeometry().height()) * perPixelY();
}

QRect availableArea() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : screenGeometry();
}

QPoint centredPlace(const QWidget* window) {
    // Until the window is framed its frame geometry is its own geometry.
    QRect frame(QPoint(0, 0), window->frameGeometry().size());
    frame.moveCenter(availableArea().center());
    return frame.topLeft();
}

void centre(QWidget* window) {
    window->move(centredPlace(window));
}

} // namespace velmora::twips
