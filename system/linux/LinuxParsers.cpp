#include "system/linux/LinuxParsers.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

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

// The hexadecimal number at the start of `word`, as std::from_chars reads it: up to the first
// character that is no digit, and 0 when it does not fit 64 bits. Written out, for the
// bitmaps of a long device list are read word by word.
std::uint64_t hexWord(std::string_view word) {
    std::uint64_t value = 0;
    for (const char c : word) {
        unsigned digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            break;
        if (value >> 60 != 0)
            return 0;
        value = value << 4 | digit;
    }
    return value;
}

// Bits 0 to 127 of a bitmap of /proc/bus/input/devices, which hexadecimal words of the
// kernel's long give most significant first, so that the last one holds bits 0 and up. Only
// the last words are read, as many as hold those bits, so that a bitmap costs no allocation.
struct LowBits {
    std::uint64_t low = 0;  // bits 0 to 63
    std::uint64_t high = 0; // bits 64 to 127

    LowBits() = default;
    // The bits below `needed` (at most 128) of the bitmap's text.
    LowBits(std::string_view text, int bitsPerWord, int needed = 128) {
        if (bitsPerWord <= 0 || bitsPerWord > 64)
            return;
        text = trim(text);
        for (int first = 0; !text.empty() && first < std::min(needed, 128); first += bitsPerWord) {
            const std::size_t blank = text.find_last_of(' ');
            const std::string_view word =
                blank == std::string_view::npos ? text : text.substr(blank + 1);
            std::uint64_t value = hexWord(word);
            if (bitsPerWord < 64)
                value &= (std::uint64_t(1) << bitsPerWord) - 1;
            if (first < 64) {
                low |= value << first;
                if (first > 0 && first + bitsPerWord > 64)
                    high |= value >> (64 - first);
            } else {
                high |= value << (first - 64);
            }
            text =
                blank == std::string_view::npos ? std::string_view() : trim(text.substr(0, blank));
        }
    }
    static LowBits of(std::initializer_list<int> bits) {
        LowBits mask;
        for (const int bit : bits)
            (bit < 64 ? mask.low : mask.high) |= std::uint64_t(1) << (bit % 64);
        return mask;
    }
    bool hasAll(const LowBits& mask) const {
        return (low & mask.low) == mask.low && (high & mask.high) == mask.high;
    }
    int countOf(const LowBits& mask) const {
        return std::popcount(low & mask.low) + std::popcount(high & mask.high);
    }
};

} // namespace

MemInfo parseMemInfo(std::string_view text) {
    MemInfo info;
    const std::pair<std::string_view, std::optional<std::uint64_t> MemInfo::*> keys[] = {
        {"MemTotal:", &MemInfo::total},
        {"MemAvailable:", &MemInfo::available},
        {"MemFree:", &MemInfo::free},
        {"Buffers:", &MemInfo::buffers},
        {"Cached:", &MemInfo::cached},
        {"Shmem:", &MemInfo::shmem},
        {"Active(file):", &MemInfo::activeFile},
        {"Inactive(file):", &MemInfo::inactiveFile},
        {"SReclaimable:", &MemInfo::slabReclaimable}};
    forEachLine(text, [&](std::string_view line) {
        for (const auto& [key, field] : keys)
            if (line.starts_with(key)) {
                info.*field = kilobytes(line.substr(key.size()));
                break;
            }
    });
    return info;
}

std::optional<std::uint64_t> parseLowWatermarks(std::string_view zoneinfo) {
    std::optional<std::uint64_t> pages;
    forEachLine(zoneinfo, [&](std::string_view line) {
        line = trim(line);
        if (!line.starts_with("low") || line.size() < 4 || !isBlank(line[3]))
            return;
        if (const auto low = leadingNumber(line.substr(3)))
            pages = pages.value_or(0) +
                    std::min(*low, std::numeric_limits<std::uint64_t>::max() - pages.value_or(0));
    });
    return pages;
}

std::optional<std::uint64_t> estimateAvailable(const MemInfo& info,
                                               std::optional<std::uint64_t> lowWatermarks) {
    if (!info.free)
        return std::nullopt;
    const std::uint64_t free = *info.free;
    if (!lowWatermarks) {
        // min_free_kbytes = sqrt(16 x the memory in KiB), between 128 KiB and 64 MiB; each
        // zone's low watermark is its share of that and a quarter more.
        const double kib = static_cast<double>(info.total.value_or(0) / 1024);
        const double least = std::clamp(std::sqrt(16 * kib), 128.0, 65536.0);
        lowWatermarks = static_cast<std::uint64_t>(least * 5 / 4) * 1024;
    }
    const std::uint64_t low = *lowWatermarks;
    // The figures are the text's and may be anything: sums stop at the largest amount.
    const auto sum = [](std::uint64_t a, std::uint64_t b) {
        return a > std::numeric_limits<std::uint64_t>::max() - b
                   ? std::numeric_limits<std::uint64_t>::max()
                   : a + b;
    };
    std::uint64_t pageCache = 0;
    if (info.activeFile && info.inactiveFile) {
        pageCache = sum(*info.activeFile, *info.inactiveFile);
    } else {
        pageCache = sum(info.buffers.value_or(0), info.cached.value_or(0));
        pageCache -= std::min(pageCache, info.shmem.value_or(0));
    }
    const std::uint64_t slab = info.slabReclaimable.value_or(0);
    std::uint64_t available = sum(free, pageCache - std::min(pageCache / 2, low));
    available = sum(available, slab - std::min(slab / 2, low));
    available -= std::min(available, low);
    return std::max(free, available);
}

std::optional<std::uint64_t> parseVmSize(std::string_view text) {
    std::optional<std::uint64_t> size;
    forEachLine(text, [&](std::string_view line) {
        if (line.starts_with("VmSize:"))
            size = kilobytes(line.substr(7));
    });
    return size;
}

std::optional<std::string> parsePrettyName(std::string_view text) {
    std::optional<std::string> name;
    forEachLine(text, [&](std::string_view line) {
        while (!line.empty() && isBlank(line.front()))
            line.remove_prefix(1);
        if (line.starts_with("PRETTY_NAME="))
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
    static const LowBits functionKeys =
        LowBits::of({59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 87, 88});
    static const LowBits letters =
        LowBits::of({16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 30, 31, 32,
                     33, 34, 35, 36, 37, 38, 44, 45, 46, 47, 48, 49, 50});
    static const LowBits eventKey = LowBits::of({1}); // EV_KEY

    std::optional<int> most;
    // The device's bitmaps are read at its end, and only for a device the keyboard handler
    // serves: a list of thousands of other devices costs a look at each of their lines.
    std::string_view events, keys;
    bool keyboardHandler = false;
    const auto endDevice = [&] {
        // A keyboard is a device that the kernel's keyboard handler serves, that reports keys,
        // and that has every letter: power buttons, the media keys of headsets and remotes, and
        // mice report keys too, but no letters. Virtual keyboards of remote sessions have them.
        // The letters lie below bit 64: most devices are told apart by one word.
        if (keyboardHandler && LowBits(keys, bitsPerWord, 64).hasAll(letters) &&
            LowBits(events, bitsPerWord, 2).hasAll(eventKey))
            most = std::max(most.value_or(0), LowBits(keys, bitsPerWord, 89).countOf(functionKeys));
        events = {};
        keys = {};
        keyboardHandler = false;
    };
    // Each device is a block of lines that starts with its "I:" line and ends at a blank one.
    // The lines are told apart by their first letter, which spares most of them any other
    // look, and the kernel writes a device's name, paths and ids before its handlers and its
    // bitmaps: from an "I:" line the reading goes straight on to the next handlers line, and
    // from the handlers of a device that is not the keyboard handler's to the next device.
    constexpr std::string_view Handlers = "H: Handlers=";
    constexpr std::string_view Device = "I:";
    // Where the next line that starts with `prefix` starts, or the end.
    const auto nextLine = [&](std::string_view prefix, std::size_t from) {
        std::size_t at = devices.find(prefix, from);
        while (at != std::string_view::npos && at > 0 && devices[at - 1] != '\n')
            at = devices.find(prefix, at + 1);
        return at == std::string_view::npos ? devices.size() : at;
    };
    std::size_t pos = 0;
    while (pos < devices.size()) {
        const std::size_t feed = devices.find('\n', pos);
        const std::size_t end = feed == std::string_view::npos ? devices.size() : feed;
        const std::string_view text = devices.substr(pos, end - pos);
        pos = feed == std::string_view::npos ? devices.size() : feed + 1;
        switch (text.empty() ? ' ' : text.front()) {
        case 'I':
            if (text.starts_with(Device)) {
                endDevice();
                pos = nextLine(Handlers, pos);
            }
            break;
        case 'H':
            if (text.starts_with(Handlers)) {
                // "kbd" as one of the blank-separated names.
                const std::string_view names = text.substr(Handlers.size());
                for (std::size_t at = names.find("kbd"); at != std::string_view::npos;
                     at = names.find("kbd", at + 1)) {
                    const bool starts = at == 0 || isBlank(names[at - 1]);
                    const bool ends = at + 3 == names.size() || isBlank(names[at + 3]);
                    keyboardHandler = keyboardHandler || (starts && ends);
                }
                // Another handler's device ends unread at the next device.
                if (!keyboardHandler)
                    pos = nextLine(Device, pos);
            }
            break;
        case 'B':
            if (text.starts_with("B: EV="))
                events = text.substr(6);
            else if (text.starts_with("B: KEY="))
                keys = text.substr(7);
            break;
        default:
            // Only a line that starts blank can be blank.
            if (text.empty() || (isBlank(text.front()) && trim(text).empty()))
                endDevice();
            break;
        }
    }
    endDevice();
    return most;
}

std::optional<std::string> mountPointOf(std::string_view mountinfo, const MountOfFile& file) {
    std::optional<std::string_view> byId, byDevice;
    forEachLine(mountinfo, [&](std::string_view line) {
        if (byId)
            return;
        // mount id, parent id, major:minor, root, mount point, ...
        std::string_view fields[5];
        std::string_view rest = line;
        for (auto& field : fields) {
            const std::size_t blank = rest.find(' ');
            field = rest.substr(0, blank);
            rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
        }
        // A line cut short (without the separator before the filesystem type) names nothing.
        if (fields[4].empty() || rest.find("- ") == std::string_view::npos)
            return;
        const auto number = [](std::string_view text) -> std::optional<std::uint64_t> {
            std::uint64_t value = 0;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
            if (ec != std::errc() || end != text.data() + text.size() || text.empty())
                return std::nullopt;
            return value;
        };
        if (file.mountId && number(fields[0]) == file.mountId) {
            byId = fields[4];
            return;
        }
        const std::size_t colon = fields[2].find(':');
        if (!byDevice && colon != std::string_view::npos &&
            number(fields[2].substr(0, colon)) == file.major &&
            number(fields[2].substr(colon + 1)) == file.minor)
            byDevice = fields[4];
    });
    const auto found = byId ? byId : byDevice;
    if (!found)
        return std::nullopt;
    return unescapeOctal(*found);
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
        if (family || !line.starts_with("cpu family"))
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
