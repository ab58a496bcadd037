#include "system/linux/LinuxCodePage.h"

#include "system/core/SystemCodePage.h"

#include <QStringEncoder>
#include <langinfo.h>
#include <optional>
#include <strings.h>

namespace velmora {

std::string systemCodePageName() {
    // QCoreApplication has set the locale from the environment (setlocale(LC_ALL, "")).
    const char* codeset = ::nl_langinfo(CODESET);
    if (codeset == nullptr || *codeset == '\0')
        return "UTF-8";
    // The C locale's codeset is ASCII, which says nothing of the bytes past 127: they are read
    // as UTF-8, of which ASCII is a part, as Qt reads them.
    for (const char* utf8 : {"UTF-8", "utf8", "ANSI_X3.4-1968", "ASCII", "US-ASCII"})
        if (::strcasecmp(codeset, utf8) == 0)
            return "UTF-8";
    return codeset;
}

namespace linux_backend {

namespace {

// The UTF-8 text cut to at most `bytes` bytes, never inside a character.
std::string cutToBytes(std::string_view text, std::size_t bytes) {
    if (text.size() <= bytes)
        return std::string(text);
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return std::string(text.substr(0, end));
}

} // namespace

std::string utf8ToCodePage(std::string_view utf8, const std::string& codePage,
                           std::size_t maxBytes) {
    if (codePage == "UTF-8")
        return cutToBytes(utf8, maxBytes);
    std::optional<QStringEncoder> encoder(std::in_place, codePage.c_str(),
                                          QStringEncoder::Flag::Stateless);
    if (!encoder->isValid())
        return cutToBytes(utf8, maxBytes);
    // One character at a time, so that the cut falls between characters in any code page.
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    std::string out;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length =
            text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()
                ? 2
                : 1;
        encoder->resetState();
        QByteArray bytes = encoder->encode(QStringView(text).sliced(i, length));
        // Converters substitute in ways of their own ("??" for a pair, 0x1A, a geta mark): one
        // "?" stands for a character the code page lacks.
        const bool lacking = encoder->hasError();
        if (lacking || (bytes.startsWith('?') && text.at(i) != u'?'))
            bytes = "?";
        // Qt's ICU converters keep their error past resetState(): the next character gets an
        // encoder of its own, or every character after this one would read as lacking.
        if (lacking)
            encoder.emplace(codePage.c_str(), QStringEncoder::Flag::Stateless);
        if (out.size() + static_cast<std::size_t>(bytes.size()) > maxBytes)
            break;
        out.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        i += length;
    }
    return out;
}

} // namespace linux_backend
} // namespace velmora
