// The function keys of any /proc/bus/input/devices text, read with 64-bit and with 32-bit
// bitmap words: a count from 0 to 24 either way.
#include "FuzzText.h"
#include "LinuxParsers.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view devices = velmora::fuzz::text(data, size);
    for (const int bits : {64, 32}) {
        const int keys = velmora::linux_backend::maxFunctionKeys(devices, bits);
        if (keys < 0 || keys > 24)
            std::abort();
    }
    return 0;
}
