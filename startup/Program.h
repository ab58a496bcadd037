#pragma once

#include <functional>

class QApplication;

namespace velmora {

// The whole program: checks for a graphical session, starts the window run time, runs the
// start-up routine and the event loop, and gives the exit status. `beforeStart` runs once the
// application object exists (the start-up benchmark watches the splash from there).
int runProgram(int argc, char** argv, const std::function<void(QApplication&)>& beforeStart = {});

} // namespace velmora
