#include "system/core/Checked.h"

#include "system/core/RuntimeError.h"

#include <cmath>
#include <limits>

namespace velmora::checked {

std::int32_t add32(std::int32_t a, std::int32_t b) {
    std::int32_t result;
    if (__builtin_add_overflow(a, b, &result))
        raiseOverflow();
    return result;
}

std::int32_t mul32(std::int32_t a, std::int32_t b) {
    std::int32_t result;
    if (__builtin_mul_overflow(a, b, &result))
        raiseOverflow();
    return result;
}

std::int64_t mul64(std::int64_t a, std::int64_t b) {
    std::int64_t result;
    if (__builtin_mul_overflow(a, b, &result))
        raiseOverflow();
    return result;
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
