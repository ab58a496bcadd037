// The stored "Show Tips at Startup" text (the input as UTF-16) against a reference decision:
// the dialog stays hidden only for a whole number 0 (an optional sign and one or more zeros,
// with blanks or tabs around), and for texts that are plain 32-bit integers that is the
// same as the number being 0.
#include "notes/NotesSetting.h"

#include <QString>
#include <cstdlib>
#include <string>

namespace {

bool referenceShows(const std::u16string& text) {
    const std::size_t first = text.find_first_not_of(u" \t");
    if (first == std::u16string::npos)
        return true;
    const std::size_t last = text.find_last_not_of(u" \t");
    std::u16string core = text.substr(first, last - first + 1);
    if (core.front() == u'-' || core.front() == u'+')
        core.erase(0, 1);
    return core.empty() || core.find_first_not_of(u'0') != std::u16string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::u16string units(size / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    // Unit by unit: fromUtf16 would take a leading byte-order mark as one and drop it.
    const QString text(reinterpret_cast<const QChar*>(units.data()),
                       static_cast<qsizetype>(units.size()));
    const bool shows = velmora::NotesSetting::showsNotes(text);
    if (shows != referenceShows(units))
        std::abort();

    // A plain integer (a sign and digits, nothing else) within 32 bits: shown unless it is 0.
    const std::size_t digitsFrom =
        !units.empty() && (units.front() == u'-' || units.front() == u'+') ? 1 : 0;
    const bool plainInteger =
        units.size() > digitsFrom &&
        units.find_first_not_of(u"0123456789", digitsFrom) == std::u16string::npos;
    bool ok = false;
    const int number = text.toInt(&ok);
    if (plainInteger && ok && shows != (number != 0))
        std::abort();
    // The same text with blanks and tabs around it decides the same.
    const QString padded = QStringLiteral(" \t") + text + QStringLiteral("\t ");
    if (velmora::NotesSetting::showsNotes(padded) != shows)
        std::abort();
    return 0;
}
