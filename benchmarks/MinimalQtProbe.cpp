// The references: a minimal Qt Widgets program of one window, stopped when it is first shown;
// with an argument, the window shows one line of text, as any window with text must load
// the font database before it can be shown.
#include "FirstShowProbe.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv) {
    const bool withText = argc > 1;
    QApplication app(argc, argv);
    QWidget window;
    if (withText)
        (new QLabel(QStringLiteral("Velmora"), &window))->adjustSize();
    FirstShowProbe probe;
    app.installEventFilter(&probe);
    window.resize(492, 283);
    window.show();
    return QApplication::exec();
}
