#include "startup/FontConfiguration.h"

#include <fontconfig/fontconfig.h>
#include <system_error>
#include <thread>

namespace velmora {

// fontconfig loads its configuration once per process and publishes it atomically, so a
// reading here and the toolkit's own can never clash; at worst one of them is wasted.
struct FontConfigurationLoad::Reader {
    std::thread thread;
};

FontConfigurationLoad::FontConfigurationLoad() : reader_(std::make_unique<Reader>()) {
    try {
        reader_->thread = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
        // No thread to spare: the toolkit reads the configuration when it first needs it.
    }
}

FontConfigurationLoad::~FontConfigurationLoad() {
    wait();
}

void FontConfigurationLoad::wait() {
    if (reader_ && reader_->thread.joinable())
        reader_->thread.join();
}

} // namespace velmora
