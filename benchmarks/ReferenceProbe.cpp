// The references: plain Qt Widgets programs of one window, stopped when it is first exposed.
//   (none)  an empty window;
//   label   a window with one label, as any window with text must load the font database;
//   fields  a window of seventeen read-only line edits and a button, as the statistics window
//           holds.
#include "benchmarks/FirstExposeProbe.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <cstring>

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "";
    QApplication app(argc, argv);
    QWidget window;
    if (std::strcmp(mode, "label") == 0) {
        (new QLabel(QStringLiteral("Velmora"), &window))->adjustSize();
    } else if (std::strcmp(mode, "fields") == 0) {
        auto* grid = new QGridLayout(&window);
        for (int i = 0; i < 17; ++i) {
            auto* field = new QLineEdit(&window);
            field->setReadOnly(true);
            grid->addWidget(field, i % 9, i / 9);
        }
        grid->addWidget(new QPushButton(QStringLiteral("Show Statistics"), &window), 9, 0, 1, 2);
    }
    FirstExposeProbe probe;
    app.installEventFilter(&probe);
    window.resize(492, 283);
    window.show();
    return QApplication::exec();
}
