// The function keys of any /proc/bus/input/devices text, read with 64-bit and with 32-bit
// bitmap words: a count from 0 to 12 or no keyboard, either way. A keyboard whose bitmap holds
// the letters and exactly the function keys (F1 to F24) that the first three bytes pick counts
// those among F1 to F12, alone or added as the last device; without the keyboard handler or
// without a letter it is no keyboard.
#include "fuzz/FuzzText.h"
#include "system/linux/LinuxParsers.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A device of the keyboard handler with `codes` in its key bitmap, words of `bits` bits.
std::string device(const std::string& handlers, const std::vector<int>& codes, int bits) {
    std::uint64_t words[8] = {};
    for (const int code : codes)
        words[code / bits] |= std::uint64_t{1} << (code % bits);
    std::string text =
        "I: Bus=0003 Vendor=0001 Product=0001 Version=0001\nH: Handlers=" + handlers +
        "\nB: EV=120013\nB: KEY=";
    static const char hex[] = "0123456789abcdef";
    for (int w = 256 / bits - 1; w >= 0; --w) {
        std::string word;
        for (std::uint64_t v = words[w]; v != 0; v >>= 4)
            word.insert(word.begin(), hex[v & 15]);
        text += (word.empty() ? "0" : word) + (w > 0 ? " " : "\n");
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using velmora::linux_backend::maxFunctionKeys;
    const std::string_view devices = velmora::fuzz::text(data, size);
    for (const int bits : {64, 32}) {
        const auto keys = maxFunctionKeys(devices, bits);
        if (keys && (*keys < 0 || *keys > 12))
            std::abort();
    }

    static const int functionKeys[24] = {59,  60,  61,  62,  63,  64,  65,  66,
                                         67,  68,  87,  88,  183, 184, 185, 186,
                                         187, 188, 189, 190, 191, 192, 193, 194};
    static const std::vector<int> letters = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 30, 31, 32,
                                             33, 34, 35, 36, 37, 38, 44, 45, 46, 47, 48, 49, 50};
    std::uint32_t pick = 0;
    std::memcpy(&pick, data, std::min<std::size_t>(size, 3));
    pick &= 0xffffffu;
    const int expected = std::popcount(pick & 0xfffu);
    std::vector<int> codes = letters;
    for (int key = 0; key < 24; ++key)
        if ((pick >> key) & 1u)
            codes.push_back(functionKeys[key]);
    for (const int bits : {64, 32}) {
        const std::string keyboard = device("sysrq kbd event3 leds", codes, bits);
        if (maxFunctionKeys(keyboard, bits) != expected)
            std::abort();
        if (maxFunctionKeys(std::string(devices) + "\n\n" + keyboard, bits).value_or(-1) < expected)
            std::abort();
        if (maxFunctionKeys(device("event3 mouse0", codes, bits), bits).has_value())
            std::abort();
        std::vector<int> noQ(codes.begin() + 1, codes.end());
        if (maxFunctionKeys(device("kbd event3", noQ, bits), bits).has_value())
            std::abort();
    }
    return 0;
}
