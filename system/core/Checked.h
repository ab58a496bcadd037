#pragma once

#include <cstdint>

// Integer arithmetic of the program: results that do not fit raise the overflow error
// instead of wrapping, and a zero divisor raises the division-by-zero error.
namespace velmora::checked {

std::int32_t add32(std::int32_t a, std::int32_t b);
std::int32_t mul32(std::int32_t a, std::int32_t b);
std::int64_t mul64(std::int64_t a, std::int64_t b);
std::int16_t narrow16(std::int32_t value);
// Nearest signed 32-bit integer; a value halfway between two integers goes to the even one.
std::int32_t roundToInt32(double value);
// Integer division, quotient truncated toward zero.
std::int32_t div32(std::int32_t dividend, std::int32_t divisor);

} // namespace velmora::checked
