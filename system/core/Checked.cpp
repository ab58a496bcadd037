#include "system/core/Checked.h"

#include "system/core/RuntimeError.h"

#include <cmath>
#include <limits>

namespace velmora::checked {

namespace {

std::int32_t narrow32(std::int64_t value) {
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max())
        raiseOverflow();
    return static_cast<std::int32_t>(value);
}

} // namespace

// In standard C++, so that every compiler builds it (MSVC has no __builtin_*_overflow): the
// 32-bit operations are exact in 64 bits, and the 64-bit product is checked before it is made.
std::int32_t add32(std::int32_t a, std::int32_t b) {
    return narrow32(std::int64_t{a} + b);
}

std::int32_t mul32(std::int32_t a, std::int32_t b) {
    return narrow32(std::int64_t{a} * b);
}

std::int64_t mul64(std::int64_t a, std::int64_t b) {
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
    const bool fits =
        a == 0 || b == 0 ||
        (a > 0 ? (b > 0 ? a <= max / b : b >= min / a) : (b > 0 ? a >= min / b : b >= max / a));
    if (!fits)
        raiseOverflow();
    return a * b;
}

std::int16_t narrow16(std::int32_t value) {
    if (value < std::numeric_limits<std::int16_t>::min() ||
        value > std::numeric_limits<std::int16_t>::max())
        raiseOverflow();
    return static_cast<std::int16_t>(value);
}

std::int32_t roundToInt32(double value) {
    if (std::isnan(value))
        raiseOverflow();
    // std::nearbyint rounds halves to even in the default rounding mode.
    const double rounded = std::nearbyint(value);
    if (rounded < static_cast<double>(std::numeric_limits<std::int32_t>::min()) ||
        rounded > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        raiseOverflow();
    return static_cast<std::int32_t>(rounded);
}

std::int32_t div32(std::int32_t dividend, std::int32_t divisor) {
    if (divisor == 0)
        raiseDivisionByZero();
    if (dividend == std::numeric_limits<std::int32_t>::min() && divisor == -1)
        raiseOverflow();
    return dividend / divisor;
}

} // namespace velmora::checked
