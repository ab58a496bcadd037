// The function keys of any /proc/bus/input/devices text, read with 64-bit and with 32-bit
// bitmap words: a count from 0 to 24 either way. A device whose bitmap holds exactly the
// function keys that the first three bytes pick counts that many, alone or added last.
#include "FuzzText.h"
#include "LinuxParsers.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view devices = velmora::fuzz::text(data, size);
    for (const int bits : {64, 32}) {
        const int keys = velmora::linux_backend::maxFunctionKeys(devices, bits);
        if (keys < 0 || keys > 24)
            std::abort();
    }

    static const int codes[24] = {59,  60,  61,  62,  63,  64,  65,  66,  67,  68,  87,  88,
                                  183, 184, 185, 186, 187, 188, 189, 190, 191, 192, 193, 194};
    std::uint32_t pick = 0;
    std::memcpy(&pick, data, std::min<std::size_t>(size, 3));
    pick &= 0xffffffu;
    const int expected = std::popcount(pick);
    for (const int bits : {64, 32}) {
        std::uint64_t words[8] = {};
        for (int key = 0; key < 24; ++key)
            if ((pick >> key) & 1u)
                words[codes[key] / bits] |= std::uint64_t{1} << (codes[key] % bits);
        std::string line = "B: KEY=";
        static const char hex[] = "0123456789abcdef";
        for (int w = 256 / bits - 1; w >= 0; --w) {
            std::string word;
            for (std::uint64_t v = words[w]; v != 0; v >>= 4)
                word.insert(word.begin(), hex[v & 15]);
            line += (word.empty() ? "0" : word) + (w > 0 ? " " : "");
        }
        const auto keys = velmora::linux_backend::maxFunctionKeys;
        if (keys(line, bits) != expected)
            std::abort();
        if (keys(std::string(devices) + "\n" + line + "\n", bits) < expected)
            std::abort();
    }
    return 0;
}
