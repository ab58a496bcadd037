#include "notes/NotesSetting.h"

namespace velmora {

namespace {

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

} // namespace

QString NotesSetting::textOf(const QVariant& value) {
    if (!value.isValid())
        return QStringLiteral("1");
    // A value that is not a text (a list, say) reads as empty text.
    return value.toString();
}

bool NotesSetting::showsNotes(QStringView stored) {
    qsizetype begin = 0;
    qsizetype end = stored.size();
    while (begin < end && isBlank(stored[begin]))
        ++begin;
    while (end > begin && isBlank(stored[end - 1]))
        --end;
    if (begin < end && (stored[begin] == u'-' || stored[begin] == u'+'))
        ++begin;
    if (begin == end)
        return true;
    for (qsizetype i = begin; i < end; ++i)
        if (stored[i] != u'0')
            return true;
    return false;
}

} // namespace velmora
