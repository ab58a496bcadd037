#pragma once

#include <algorithm>
#include <vector>

// The middle of the values (the mean of the two middle ones for an even count; 0 for none):
// the figure kept of rounds run in turn, since the machine may be shared.
template <class T> T median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    if (n == 0)
        return T{};
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}
