// The kernel release on any text, against a reference: up to three runs of digits joined by
// single dots at the very start; a number past the 32-bit range reads as the largest one.
#include "fuzz/FuzzText.h"
#include "system/linux/LinuxParsers.h"

#include <cstdlib>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora::linux_backend;
    using velmora::fuzz::isDigit;
    const std::string_view release = velmora::fuzz::text(data, size);
    const KernelVersion version = parseKernelRelease(release);

    std::uint32_t expected[3] = {0, 0, 0};
    std::size_t i = 0;
    for (int part = 0; part < 3; ++part) {
        if (i == release.size() || !isDigit(release[i]))
            break;
        std::uint64_t value = 0;
        for (; i < release.size() && isDigit(release[i]); ++i)
            value = std::min<std::uint64_t>(value * 10 + static_cast<unsigned>(release[i] - '0'),
                                            std::uint64_t{1} << 40);
        expected[part] = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(value, std::numeric_limits<std::uint32_t>::max()));
        if (i == release.size() || release[i] != '.')
            break;
        ++i;
    }
    if (version.major != expected[0] || version.minor != expected[1] ||
        version.patch != expected[2])
        std::abort();
    return 0;
}
