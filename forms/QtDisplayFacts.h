#pragma once

#include "system/core/DisplayFacts.h"

namespace velmora {

// The display facts as the toolkit knows them: the colour bits of a screen's visual (on X11
// from its root visual, elsewhere from its depth) and the application palette's colours for
// the Win32 colour indexes.
class QtDisplayFacts : public DisplayFacts {
public:
    std::optional<int> screenColourBits(std::uintptr_t windowId) override;
    std::optional<std::uint32_t> sysColour(std::int32_t index) override;
};

// Whether the program runs on a window system, whose screen and colours it can read: not where
// it prints its readings with no display to reach.
bool hasDisplay();

// Makes the run time's facts the ones the system queries ask (RunTime does once the
// application exists).
void installQtDisplayFacts();

} // namespace velmora
