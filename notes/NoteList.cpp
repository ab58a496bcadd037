#include "NoteList.h"

#include <QStringList>
#include <algorithm>

namespace velmora {

QString NoteList::item(qsizetype position) const {
    return view(position).toString();
}

QStringView NoteList::view(qsizetype position) const {
    const Span& span = spans_.at(static_cast<std::size_t>(position - 1));
    return QStringView(text_).sliced(span.start, span.length);
}

QStringList NoteList::toStringList() const {
    QStringList notes;
    notes.reserve(count());
    for (qsizetype position = 1; position <= count(); ++position)
        notes.append(item(position));
    return notes;
}

void NoteList::append(QStringView note) {
    spans_.push_back({text_.size(), note.size()});
    text_.append(note);
}

void NoteList::appendText(QString text) {
    // Everything that can run out of memory comes before the list changes: the spans are
    // reserved, then the text joins the buffer, and only then are the spans added.
    // Counting the end marks first spares the list its growing copies on a large file.
    const std::size_t needed = spans_.size() + static_cast<std::size_t>(text.count(u'\r')) + 1;
    if (needed > spans_.capacity())
        spans_.reserve(std::max(needed, 2 * spans_.capacity()));
    qsizetype pos = text_.size();
    if (text_.isEmpty())
        text_ = std::move(text);
    else
        text_.append(text);

    const QStringView all(text_);
    const qsizetype end = all.size();
    while (pos < end) {
        const qsizetype cr = all.indexOf(u'\r', pos);
        if (cr < 0) {
            spans_.push_back({pos, end - pos});
            break;
        }
        spans_.push_back({pos, cr - pos});
        pos = cr + 1;
        if (pos < end && all[pos] == u'\n')
            ++pos;
    }
}

} // namespace velmora
