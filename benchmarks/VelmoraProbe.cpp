// The program as it starts for a user, stopped when its splash is first exposed (mapped).
#include "benchmarks/FirstExposeProbe.h"
#include "startup/Program.h"

#include <QApplication>

int main(int argc, char** argv) {
    FirstExposeProbe probe;
    return velmora::runProgram(argc, argv,
                               [&](QApplication& app) { app.installEventFilter(&probe); });
}
