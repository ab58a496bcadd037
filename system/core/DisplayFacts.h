#pragma once

#include <cstdint>
#include <optional>

namespace velmora {

// Facts of the display the program's windows show on, which only the window run time knows;
// a backend asks them here, so that it needs no toolkit of its own.
class DisplayFacts {
public:
    virtual ~DisplayFacts() = default;

    // The colour bits (red + green + blue, alpha not counted) of the screen that shows the
    // window `windowId` (the primary screen when no window has that id): 16, 24, 30; nullopt
    // without a display.
    virtual std::optional<int> screenColourBits(std::uintptr_t windowId) = 0;
    // The display's colour for a Win32 colour index, laid out 0xRRGGBB; nullopt for an index
    // it has no colour for, or without an application.
    virtual std::optional<std::uint32_t> sysColour(std::int32_t index) = 0;
};

// The facts the run time installed; nullptr before it did (a program without windows).
DisplayFacts* displayFacts();
void setDisplayFacts(DisplayFacts* facts);

} // namespace velmora
