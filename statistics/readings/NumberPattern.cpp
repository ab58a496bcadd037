#include "statistics/readings/NumberPattern.h"

#include <algorithm>

namespace velmora {

std::string formatPattern(std::int64_t value, std::string_view pattern,
                          std::string_view groupSeparator) {
    std::size_t minimumDigits = 0;
    bool grouped = false;
    for (const char c : pattern) {
        if (c == '0')
            ++minimumDigits;
        else if (c == ',')
            grouped = true;
    }

    // The magnitude in unsigned form, so that the most negative value has one too.
    const bool negative = value < 0;
    std::uint64_t magnitude = negative ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                                       : static_cast<std::uint64_t>(value);
    std::string digits;
    while (magnitude != 0) {
        digits.push_back(static_cast<char>('0' + magnitude % 10));
        magnitude /= 10;
    }
    while (digits.size() < minimumDigits)
        digits.push_back('0');

    // Digits are least significant first here; the result is built back to front.
    std::string reversedSeparator(groupSeparator.rbegin(), groupSeparator.rend());
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (grouped && i > 0 && i % 3 == 0)
            out += reversedSeparator;
        out.push_back(digits[i]);
    }
    if (negative)
        out.push_back('-');
    std::reverse(out.begin(), out.end());
    return out;
}

} // namespace velmora
