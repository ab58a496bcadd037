// Number patterns on any 64-bit value (the first 8 bytes of the input) with a pattern (the
// next line) and a group separator (the rest). For the program's patterns "0,000", "0,00" and
// "#,0" the result is the decimal value, padded with zeros to the pattern's places, grouped in
// threes from the right; for any pattern the digits, separators taken out, are the value's.
#include "statistics/readings/NumberPattern.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The decimal magnitude of the value, zero-padded to `places` digits, "" for 0 without places.
std::string magnitude(std::int64_t value, std::size_t places) {
    std::string digits = value == 0 ? "" : std::to_string(value);
    if (!digits.empty() && digits.front() == '-')
        digits.erase(0, 1);
    if (digits.size() < places)
        digits.insert(0, places - digits.size(), '0');
    return digits;
}

std::string grouped(const std::string& digits, const std::string& separator) {
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += separator;
        out += digits[i];
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::int64_t value = 0;
    std::memcpy(&value, data, std::min(size, sizeof value));
    const std::string rest(reinterpret_cast<const char*>(data) + std::min(size, sizeof value),
                           size - std::min(size, sizeof value));
    const std::size_t lf = rest.find('\n');
    const std::string pattern = rest.substr(0, lf);
    const std::string separator = lf == std::string::npos ? "" : rest.substr(lf + 1);
    const std::string sign = value < 0 ? "-" : "";

    for (const char* used : {"0,000", "0,00", "#,0"}) {
        const std::size_t places =
            static_cast<std::size_t>(std::count(used, used + std::strlen(used), '0'));
        if (velmora::formatPattern(value, used, separator) !=
            sign + grouped(magnitude(value, places), separator))
            std::abort();
    }

    const std::string out = velmora::formatPattern(value, pattern, separator);
    const auto places = static_cast<std::size_t>(std::count(pattern.begin(), pattern.end(), '0'));
    const std::string digits = magnitude(value, places);
    const bool groups = pattern.find(',') != std::string::npos;
    if (out != sign + (groups ? grouped(digits, separator) : digits))
        std::abort();
    return 0;
}
