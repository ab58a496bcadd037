// /proc/self/cgroup, the cgroup limit files and memory.stat on any text. A limit or usage is
// read only from a first line that is, blanks trimmed, a plain decimal number within 64 bits;
// a figure of memory.stat from the first line that starts with its key and a blank, read as
// a usage; the groups found are single lines.
#include "fuzz/FuzzText.h"
#include "system/linux/LinuxParsers.h"

#include <cstdlib>
#include <limits>

namespace {

std::optional<std::uint64_t> referenceValue(std::string_view text) {
    text = text.substr(0, text.find('\n'));
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    if (text.empty())
        return std::nullopt;
    unsigned __int128 value = 0;
    for (const char c : text) {
        if (!velmora::fuzz::isDigit(c))
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > std::numeric_limits<std::uint64_t>::max())
            return std::nullopt;
    }
    return static_cast<std::uint64_t>(value);
}

// The first line of `text` that starts with `key` and a blank, the rest read as a usage file.
std::optional<std::uint64_t> referenceStat(std::string_view text, std::string_view key) {
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        if (line.size() > key.size() && line.substr(0, key.size()) == key &&
            line[key.size()] == ' ')
            return referenceValue(line.substr(key.size() + 1));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return std::nullopt;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora::linux_backend;
    const std::string_view text = velmora::fuzz::text(data, size);
    if (parseCgroupValue(text) != referenceValue(text))
        std::abort();
    for (const std::string_view key : {"inactive_file", "total_inactive_file"})
        if (parseMemoryStat(text, key) != referenceStat(text, key))
            std::abort();
    const CgroupMembership membership = parseCgroupMembership(text);
    for (const auto& group : {membership.unified, membership.memoryV1})
        if (group && group->find('\n') != std::string::npos)
            std::abort();
    if (const auto family = parseCpuFamily(text); family && *family < 0)
        std::abort();
    return 0;
}
