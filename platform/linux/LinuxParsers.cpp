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

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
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

// One value of os-release, its quoting read as the shell reads it (os-release(5)): single
// quotes hold everything literally; in double quotes a backslash escapes only the characters
// the shell gives a meaning there and stays before any other; outside quotes it escapes the
// next character. Quoted and unquoted pieces join; a quote left open runs to the end of the
// line; unquoted blanks at either end are dropped.
std::string shellValue(std::string_view value) {
    enum class Quote { None, Single, Double };
    Quote quote = Quote::None;
    std::string out;
    std::size_t kept = 0; // the length of `out` without its unquoted blanks at the end
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        const bool next = i + 1 < value.size();
        if (quote == Quote::Single) {
            if (c == '\'')
                quote = Quote::None;
            else
                out.push_back(c);
        } else if (quote == Quote::Double) {
            if (c == '"')
                quote = Quote::None;
            else if (c == '\\' && next &&
                     std::string_view("$\"\\`").find(value[i + 1]) != std::string_view::npos)
                out.push_back(value[++i]);
            else
                out.push_back(c);
        } else if (c == '\'') {
            quote = Quote::Single;
        } else if (c == '"') {
            quote = Quote::Double;
        } else if (c == '\\' && next) {
            out.push_back(value[++i]);
        } else if (isBlank(c)) {
            if (!out.empty())
                out.push_back(c);
            continue;
        } else {
            out.push_back(c);
        }
        kept = out.size();
    }
    out.resize(kept);
    return out;
}

// A bitmap of /proc/bus/input/devices: hexadecimal words of the kernel's long, most
// significant first, so that the last one holds bits 0 and up.
class Bitmap {
public:
    Bitmap() = default;
    explicit Bitmap(std::string_view text) {
        while (!(text = trim(text)).empty()) {
            const std::size_t blank = text.find(' ');
            const std::string_view word = text.substr(0, blank);
            std::uint64_t value = 0;
            std::from_chars(word.data(), word.data() + word.size(), value, 16);
            words_.push_back(value);
            text = blank == std::string_view::npos ? std::string_view() : text.substr(blank);
        }
        std::reverse(words_.begin(), words_.end());
    }
    bool has(int bit, int bitsPerWord) const {
        const auto word = static_cast<std::size_t>(bit / bitsPerWord);
        return word < words_.size() && ((words_[word] >> (bit % bitsPerWord)) & 1u) != 0;
    }

private:
    std::vector<std::uint64_t> words_;
};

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
        while (!line.empty() && isBlank(line.front()))
            line.remove_prefix(1);
        if (startsWith(line, "PRETTY_NAME="))
            name = shellValue(line.substr(12));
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

std::optional<int> maxFunctionKeys(std::string_view devices, int bitsPerWord) {
    // Key codes of the kernel's input events: F1..F10, F11, F12, and the letters by rows.
    static constexpr int functionKeys[] = {59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 87, 88};
    static constexpr int letters[] = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 30, 31, 32,
                                      33, 34, 35, 36, 37, 38, 44, 45, 46, 47, 48, 49, 50};
    constexpr int EventKey = 1; // EV_KEY

    std::optional<int> most;
    Bitmap events, keys;
    bool keyboardHandler = false;
    const auto endDevice = [&] {
        // A keyboard is a device that the kernel's keyboard handler serves, that reports keys,
        // and that has every letter: power buttons, the media keys of headsets and remotes, and
        // mice report keys too, but no letters. Virtual keyboards of remote sessions have them.
        const auto all = [&](const auto& codes) {
            return std::all_of(std::begin(codes), std::end(codes),
                               [&](int code) { return keys.has(code, bitsPerWord); });
        };
        if (keyboardHandler && events.has(EventKey, bitsPerWord) && all(letters)) {
            const auto count = std::count_if(std::begin(functionKeys), std::end(functionKeys),
                                             [&](int code) { return keys.has(code, bitsPerWord); });
            most = std::max(most.value_or(0), static_cast<int>(count));
        }
        events = {};
        keys = {};
        keyboardHandler = false;
    };
    forEachLine(devices, [&](std::string_view line) {
        // Each device is a block of lines that starts with its "I:" line and ends at a blank one.
        if (trim(line).empty() || startsWith(line, "I:")) {
            endDevice();
        } else if (startsWith(line, "H: Handlers=")) {
            std::string_view rest = line.substr(12);
            while (!(rest = trim(rest)).empty()) {
                const std::size_t blank = rest.find(' ');
                keyboardHandler = keyboardHandler || rest.substr(0, blank) == "kbd";
                rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank);
            }
        } else if (startsWith(line, "B: EV=")) {
            events = Bitmap(line.substr(6));
        } else if (startsWith(line, "B: KEY=")) {
            keys = Bitmap(line.substr(7));
        }
    });
    endDevice();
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

std::optional<std::uint64_t> parseMemoryStat(std::string_view text, std::string_view key) {
    std::optional<std::uint64_t> value;
    bool found = false;
    forEachLine(text, [&](std::string_view line) {
        // "key value" lines; the first of the key counts.
        const std::size_t blank = line.find(' ');
        if (!found && blank != std::string_view::npos && line.substr(0, blank) == key) {
            found = true;
            value = parseCgroupValue(line.substr(blank + 1));
        }
    });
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
