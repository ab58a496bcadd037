#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

// Formats `value` in decimal by a digit pattern such as "0,000", "0,00" or "#,0": each "0" is
// a digit place always shown (a leading zero where the number has no digit), each "#" one shown
// only when the number has a digit there, and a comma among the digit places groups the integer
// digits in threes with `groupSeparator`. A negative value gets a leading minus sign.
std::string formatPattern(std::int64_t value, std::string_view pattern,
                          std::string_view groupSeparator);

} // namespace velmora
