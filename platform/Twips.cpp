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

double perPixelX() {
    if (fixedFacts())
        return fixedFacts()->perPixelX;
    return TwipsPerInch / dpiX();
}

double perPixelY() {
    if (fixedFacts())
        return fixedFacts()->perPixelY;
    return TwipsPerInch / dpiY();
}

double screenWidth() {
    if (fixedFacts())
        return fixedFacts()->width;
    return screenGeometry().width() * perPixelX();
}

double screenHeight() {
    if (fixedFacts())
        return fixedFacts()->height;
    return screenGeometry().height() * perPixelY();
}

void centre(QWidget* window) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen != nullptr ? screen->availableGeometry() : screenGeometry();
    QRect frame(QPoint(0, 0), window->size());
    frame.moveCenter(area.center());
    window->move(frame.topLeft());
}

} // namespace velmora::twips
