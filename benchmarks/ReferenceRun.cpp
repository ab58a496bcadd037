// The reference of the whole-run benchmark: a plain Qt Widgets program with the statistics
// window's seventeen read-only fields and its button at the same places and fonts (see
// ReferenceWindow.h). Shown maximised, as the statistics window is; with the argument
// "designed", at its designed size (the window of seventeen fields that the splash's memory is
// measured against).
#include "benchmarks/ReferenceWindow.h"
#include "forms/QtDisplayFacts.h"
#include "statistics/readings/StatisticsDesign.h"

#include <QApplication>
#include <QFont>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The screen's colours and the palette reach the queries through the display facts.
    velmora::installQtDisplayFacts();
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QWidget* window = referenceWindow(false);
    if (argc > 1 && QByteArray(argv[1]) == "designed") {
        window->resize(velmora::design::ClientWidth / 15, velmora::design::ClientHeight / 15);
        window->show();
    } else {
        window->showMaximized();
    }
    const int status = QApplication::exec();
    delete window;
    return status;
}
