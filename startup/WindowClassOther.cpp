#include "startup/WindowClass.h"

namespace velmora {

// No window class to name on this window system.
void nameWindowClasses() {}

} // namespace velmora
