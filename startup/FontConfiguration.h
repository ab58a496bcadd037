#pragma once

#include <memory>

namespace velmora {

// The system's font configuration read ahead, on a thread of its own, while the window
// system starts: on Linux fontconfig parses its configuration files and maps its caches before
// the toolkit's font database can be filled, and that is most of the first text's cost. The
// toolkit's own first use then finds it done. Elsewhere this does nothing.
class FontConfigurationLoad {
public:
    FontConfigurationLoad();
    // Waits for the reading to end.
    ~FontConfigurationLoad();
    FontConfigurationLoad(const FontConfigurationLoad&) = delete;
    FontConfigurationLoad& operator=(const FontConfigurationLoad&) = delete;

    // Waits for the reading to end; call before the first font is asked for.
    void wait();

private:
    struct Reader;
    std::unique_ptr<Reader> reader_;
};

} // namespace velmora
