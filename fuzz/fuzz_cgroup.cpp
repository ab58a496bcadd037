// /proc/self/cgroup and the cgroup limit files on any text. A limit or usage is read only
// from a first line that is, blanks trimmed, a plain decimal number within 64 bits; the
// groups found are single lines.
#include "FuzzText.h"
#include "LinuxParsers.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora::linux_backend;
    const std::string_view text = velmora::fuzz::text(data, size);
    if (parseCgroupValue(text) != referenceValue(text))
        std::abort();
    const CgroupMembership membership = parseCgroupMembership(text);
    for (const auto& group : {membership.unified, membership.memoryV1})
        if (group && group->find('\n') != std::string::npos)
            std::abort();
    if (const auto family = parseCpuFamily(text); family && *family < 0)
        std::abort();
    return 0;
}
