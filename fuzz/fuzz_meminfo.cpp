// /proc/meminfo and /proc/<pid>/status on any text, against a reference reading of the
// "Key: number kB" lines: the last line of each key decides, and its amount is in bytes or
// nothing when the number is missing or the bytes do not fit in 64 bits. The estimate of the
// available memory, and the low watermarks of /proc/zoneinfo, on the same text.
#include "fuzz/FuzzText.h"
#include "system/linux/LinuxParsers.h"

#include <cstdlib>
#include <limits>
#include <optional>

namespace {

using velmora::fuzz::isDigit;

std::optional<std::uint64_t> referenceBytes(std::string_view rest) {
    std::size_t i = 0;
    while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t' || rest[i] == '\r'))
        ++i;
    if (i == rest.size() || !isDigit(rest[i]))
        return std::nullopt;
    unsigned __int128 value = 0;
    for (; i < rest.size() && isDigit(rest[i]); ++i) {
        value = value * 10 + static_cast<unsigned>(rest[i] - '0');
        if (value > std::numeric_limits<std::uint64_t>::max())
            return std::nullopt;
    }
    value *= 1024;
    if (value > std::numeric_limits<std::uint64_t>::max())
        return std::nullopt;
    return static_cast<std::uint64_t>(value);
}

std::optional<std::uint64_t> referenceKey(std::string_view text, std::string_view key) {
    std::optional<std::uint64_t> found;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(start, end - start);
        if (line.substr(0, key.size()) == key)
            found = referenceBytes(line.substr(key.size()));
        start = end + 1;
    }
    return found;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora::linux_backend;
    const std::string_view text = velmora::fuzz::text(data, size);
    const MemInfo info = parseMemInfo(text);
    if (info.total != referenceKey(text, "MemTotal:") ||
        info.available != referenceKey(text, "MemAvailable:") ||
        info.free != referenceKey(text, "MemFree:") ||
        info.activeFile != referenceKey(text, "Active(file):"))
        std::abort();
    // The estimate without MemAvailable is never below MemFree, with or without watermarks,
    // and the same text read as a zone list sums without running round.
    const auto low = parseLowWatermarks(text);
    for (const auto watermarks : {std::optional<std::uint64_t>(), low}) {
        const auto estimate = estimateAvailable(info, watermarks);
        if (estimate.has_value() != info.free.has_value() || (estimate && *estimate < *info.free))
            std::abort();
    }
    if (parseVmSize(text) != referenceKey(text, "VmSize:"))
        std::abort();
    return 0;
}
