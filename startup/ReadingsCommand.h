#pragma once

#include "startup/CommandLine.h"

namespace velmora {

// velmora --readings and --json: the gatherers of the statistics window's first press run once
// through its form, which is never loaded, so that no window opens and nothing is written but
// the readings; then they are printed, as the window's copy has them or as JSON. Where no
// display answers, the program reads without one (no screen, no colours). Gives the exit
// status: 0, or 1 when a reading failed (its error on standard error) or the output could not
// be written. Defined with the statistics window (statistics/), whose readings it prints, so
// that start-up needs none of it.
int runReadingsCommand(int argc, char** argv, const CommandLine& line);

} // namespace velmora
