#include "startup/FontConfiguration.h"

namespace velmora {

// The toolkit reads the system's fonts itself, when it first needs them.
struct FontConfigurationLoad::Reader {};

FontConfigurationLoad::FontConfigurationLoad() = default;
FontConfigurationLoad::~FontConfigurationLoad() = default;

void FontConfigurationLoad::wait() {}

} // namespace velmora
