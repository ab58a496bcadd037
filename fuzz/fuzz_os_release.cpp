// PRETTY_NAME of any os-release text: found exactly when some line, blanks trimmed, starts
// with "PRETTY_NAME="; the name stays on one line and is never longer than the text. The
// first line, written as a last PRETTY_NAME in double quotes with escapes, in single quotes
// when it holds none, or unquoted with every character escaped, reads back as it is.
#include "fuzz/FuzzText.h"
#include "system/linux/LinuxParsers.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = velmora::fuzz::text(data, size);
    const auto name = velmora::linux_backend::parsePrettyName(text);

    bool hasKey = false;
    std::size_t start = 0;
    while (start < text.size() && !hasKey) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        while (!line.empty() &&
               (line.front() == ' ' || line.front() == '\t' || line.front() == '\r'))
            line.remove_prefix(1);
        hasKey = line.substr(0, 12) == "PRETTY_NAME=";
        start = end + 1;
    }
    if (name.has_value() != hasKey)
        std::abort();
    if (name && (name->find('\n') != std::string::npos || name->size() > text.size()))
        std::abort();

    const std::string_view first = text.substr(0, text.find('\n'));
    std::string quoted = "\nPRETTY_NAME=\"";
    for (const char c : first) {
        if (c == '"' || c == '\\' || c == '$' || c == '`')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    if (velmora::linux_backend::parsePrettyName(std::string(text) + quoted) != first)
        std::abort();
    std::string escaped = "\nPRETTY_NAME=";
    for (const char c : first)
        escaped += std::string("\\") + c;
    if (velmora::linux_backend::parsePrettyName(std::string(text) + escaped) != first)
        std::abort();
    if (first.find('\'') == std::string_view::npos &&
        velmora::linux_backend::parsePrettyName(std::string(text) + "\nPRETTY_NAME='" +
                                                std::string(first) + "'") != first)
        std::abort();
    return 0;
}
