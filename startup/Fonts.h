#pragma once

namespace velmora {

// The windows ask for "MS Sans Serif" and "Arial" by name. Both are registered to resolve to
// Liberation Sans, which has Arial's metrics, where the system has neither, so that no wider
// face takes their place; the windows' default font (labels and buttons) is that sans at 8 pt.
// Call once the application object exists; calling again changes nothing.
void useProgramFonts();

} // namespace velmora
