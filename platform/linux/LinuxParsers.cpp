#include "LinuxParsers.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <vector>

namespace velmora::linux_backend {

namespace {

// Calls `fn` with each line of `text`, without its line feed.
template <class Fn> void forEachLine(std::string_view text, Fn fn) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        fn(text.substr(0, end));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
}

std::string_view trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::optional<std::uint64_t> leadingNumber(std::string_view s) {
    s = trim(s);
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end == s.data())
        return std::nullopt;
    return value;
}

// "Key:   1234 kB" in bytes.
std::optional<std::uint64_t> kilobytes(std::string_view rest) {
    const auto value = leadingNumber(rest);
    if (!value || *value > std::numeric_limits<std::uint64_t>::max() / 1024)
        return std::nullopt;
    return *value * 1024;
}

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// Mount points in mountinfo have blanks, tabs, line feeds and backslashes as octal escapes.
std::string unescapeOctal(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size()) {
            const std::string_view digits = s.substr(i + 1, 3);
            if (std::all_of(digits.begin(), digits.end(),
                            [](char c) { return c >= '0' && c <= '7'; })) {
                out.push_back(static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 +
                                                (digits[2] - '0')));
                i += 3;
                continue;
            }
        }
        out.push_back(s[i]);
    }
    return out;
}

// Whether `mount` is `path` or one of its parent folders.
bool covers(std::string_view mount, std::string_view path) {
    if (mount == "/")
        return startsWith(path, "/");
    if (!startsWith(path, mount))
        return false;
    return path.size() == mount.size() || path[mount.size()] == '/';
}

} // namespace

MemInfo parseMemInfo(std::string_view text) {
    MemInfo info;
    forEachLine(text, [&](std::string_view line) {
        if (startsWith(line, "MemTotal:"))
            info.total = kilobytes(line.substr(9));
        else if (startsWith(line, "MemAvailable:"))
            info.available = kilobytes(line.substr(13));
    });
    return info;
}

std::optional<std::uint64_t> parseVmSize(std::string_view text) {
    std::optional<std::uint64_t> size;
    forEachLine(text, [&](std::string_view line) {
        if (startsWith(line, "VmSize:"))
            size = kilobytes(line.substr(7));
    });
    return size;
}

std::optional<std::string> parsePrettyName(std::string_view text) {
    std::optional<std::string> name;
    forEachLine(text, [&](std::string_view line) {
        line = trim(line);
        if (!startsWith(line, "PRETTY_NAME="))
            return;
        std::string_view value = line.substr(12);
        std::string out;
        if (!value.empty() && (value.front() == '"' || value.front() == '\'')) {
            const char quote = value.front();
            for (std::size_t i = 1; i < value.size() && value[i] != quote; ++i) {
                // Inside double quotes a backslash takes the next character as it is.
                if (quote == '"' && value[i] == '\\' && i + 1 < value.size())
                    ++i;
                out.push_back(value[i]);
            }
        } else {
            out = std::string(value);
        }
        name = out;
    });
    return name;
}

KernelVersion parseKernelRelease(std::string_view release) {
    std::uint32_t parts[3] = {0, 0, 0};
    const char* p = release.data();
    const char* const end = p + release.size();
    for (int i = 0; i < 3 && p < end; ++i) {
        std::uint32_t value = 0;
        const auto [next, ec] = std::from_chars(p, end, value);
        if (next == p)
            break;
        parts[i] = ec == std::errc() ? value : std::numeric_limits<std::uint32_t>::max();
        p = next;
        if (p >= end || *p != '.')
            break;
        ++p;
    }
    return {parts[0], parts[1], parts[2]};
}

int maxFunctionKeys(std::string_view devices, int bitsPerWord) {
    // Key codes of F1..F24 in the kernel's input codes.
    static const std::vector<int> functionKeys = [] {
        std::vector<int> codes;
        for (int code = 59; code <= 68; ++code) // F1..F10
            codes.push_back(code);
        codes.push_back(87);                      // F11
        codes.push_back(88);                      // F12
        for (int code = 183; code <= 194; ++code) // F13..F24
            codes.push_back(code);
        return codes;
    }();

    int most = 0;
    forEachLine(devices, [&](std::string_view line) {
        if (!startsWith(line, "B: KEY="))
            return;
        // Words are printed most significant first; the last one holds codes 0 and up.
        std::vector<std::uint64_t> words;
        std::string_view rest = line.substr(7);
        while (!(rest = trim(rest)).empty()) {
            const std::size_t blank = rest.find(' ');
            const std::string_view word = rest.substr(0, blank);
            std::uint64_t value = 0;
            std::from_chars(word.data(), word.data() + word.size(), value, 16);
            words.push_back(value);
            rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank);
        }
        std::reverse(words.begin(), words.end());
        int count = 0;
        for (const int code : functionKeys) {
            const std::size_t word = static_cast<std::size_t>(code / bitsPerWord);
            if (word < words.size() && ((words[word] >> (code % bitsPerWord)) & 1u) != 0)
                ++count;
        }
        most = std::max(most, count);
    });
    return most;
}

std::optional<std::string> mountPointOf(std::string_view mountinfo, std::string_view path) {
    std::optional<std::string> best;
    forEachLine(mountinfo, [&](std::string_view line) {
        // mount id, parent id, major:minor, root, mount point, ...
        std::string_view rest = line;
        for (int field = 0; field < 4; ++field) {
            const std::size_t blank = rest.find(' ');
            if (blank == std::string_view::npos)
                return;
            rest.remove_prefix(blank + 1);
        }
        const std::string mount = unescapeOctal(rest.substr(0, rest.find(' ')));
        // A later mount on the same point or below lies on top of the earlier ones.
        if (!mount.empty() && covers(mount, path) && (!best || mount.size() >= best->size()))
            best = mount;
    });
    return best;
}

CgroupMembership parseCgroupMembership(std::string_view text) {
    CgroupMembership membership;
    forEachLine(text, [&](std::string_view line) {
        // hierarchy-id:controller-list:path
        const std::size_t first = line.find(':');
        const std::size_t second =
            first == std::string_view::npos ? first : line.find(':', first + 1);
        if (second == std::string_view::npos)
            return;
        const std::string_view id = line.substr(0, first);
        const std::string_view controllers = line.substr(first + 1, second - first - 1);
        const std::string path(trim(line.substr(second + 1)));
        if (id == "0" && controllers.empty()) {
            membership.unified = path;
            return;
        }
        std::string_view list = controllers;
        while (!list.empty()) {
            const std::size_t comma = list.find(',');
            if (list.substr(0, comma) == "memory")
                membership.memoryV1 = path;
            if (comma == std::string_view::npos)
                break;
            list.remove_prefix(comma + 1);
        }
    });
    return membership;
}

std::optional<std::uint64_t> parseCgroupValue(std::string_view text) {
    text = trim(text.substr(0, text.find('\n')));
    if (text.empty() || text == "max")
        return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<int> parseCpuFamily(std::string_view text) {
    std::optional<int> family;
    forEachLine(text, [&](std::string_view line) {
        if (family || !startsWith(line, "cpu family"))
            return;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            return;
        if (const auto value = leadingNumber(line.substr(colon + 1));
            value && *value <= static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
            family = static_cast<int>(*value);
    });
    return family;
}

ClusterCounters clusterCounters(std::uint64_t fragmentSize, std::uint64_t blocks,
                                std::uint64_t blocksAvailable) {
    constexpr std::uint64_t SectorSize = 512;
    std::uint64_t sectors = fragmentSize / SectorSize;
    if (sectors == 0) {
        // Fragments smaller than a sector: count the filesystem in whole sectors instead.
        blocks =
            blocks / SectorSize * fragmentSize + blocks % SectorSize * fragmentSize / SectorSize;
        blocksAvailable = blocksAvailable / SectorSize * fragmentSize +
                          blocksAvailable % SectorSize * fragmentSize / SectorSize;
        sectors = 1;
    }
    return fitClusterCounters(sectors, SectorSize, blocksAvailable, blocks);
}

} // namespace velmora::linux_backend
