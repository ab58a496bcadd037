#include "startup/Console.h"
#include "text/CodePage.h"

#include <cstdio>

namespace velmora::Console {

bool out(const QString& text, Encoding encoding) {
    const QByteArray bytes = encoding == Encoding::Utf8 ? text.toUtf8() : CodePage::encode(text);
    const bool written = std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()),
                                     stdout) == static_cast<std::size_t>(bytes.size());
    // A full disk or a closed pipe shows only once the buffer is written.
    return std::fflush(stdout) == 0 && written && std::ferror(stdout) == 0;
}

void error(const QString& line) {
    const QByteArray bytes = CodePage::encode(line + u'\n');
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace velmora::Console
