#include "NoteList.h"

#include <QStringList>
#include <algorithm>
#include <new>

namespace velmora {

namespace {

constexpr qsizetype MarkBits = 2;
constexpr qsizetype MarkMask = (1 << MarkBits) - 1;

qsizetype entry(qsizetype start, qsizetype markBefore) {
    return (start << MarkBits) | markBefore;
}

} // namespace

QString NoteList::item(qsizetype position) const {
    return view(position).toString();
}

QStringView NoteList::view(qsizetype position) const {
    const auto index = static_cast<std::size_t>(position - 1);
    const qsizetype start = starts_.at(index) >> MarkBits;
    qsizetype end = text_.size() - finalMark_;
    if (index + 1 < starts_.size()) {
        const qsizetype next = starts_[index + 1];
        end = (next >> MarkBits) - (next & MarkMask);
    }
    return QStringView(text_).sliced(start, end - start);
}

QStringList NoteList::toStringList() const {
    QStringList notes;
    notes.reserve(count());
    for (qsizetype position = 1; position <= count(); ++position)
        notes.append(item(position));
    return notes;
}

void NoteList::append(QStringView note) {
    if (starts_.size() == starts_.capacity())
        starts_.reserve(std::max<std::size_t>(1, 2 * starts_.capacity()));
    text_.append(note);
    starts_.push_back(entry(text_.size() - note.size(), finalMark_));
    finalMark_ = 0;
}

void NoteList::appendText(QString text) {
    if (text.isEmpty())
        return;
    // One pass over the text: the starts are added as the end marks are found, and a failure
    // to find room for them takes back what this call added.
    const std::size_t oldCount = starts_.size();
    qsizetype pos = text_.size();
    const qsizetype oldLength = pos;
    if (text_.isEmpty())
        text_ = std::move(text);
    else
        text_.append(text);

    const QStringView all(text_);
    const qsizetype end = all.size();
    qsizetype mark = finalMark_;
    try {
        while (pos < end) {
            starts_.push_back(entry(pos, mark));
            const qsizetype cr = all.indexOf(u'\r', pos);
            if (cr < 0) {
                mark = 0;
                break;
            }
            pos = cr + 1;
            mark = 1;
            if (pos < end && all[pos] == u'\n') {
                ++pos;
                mark = 2;
            }
        }
    } catch (const std::bad_alloc&) {
        starts_.resize(oldCount);
        text_.truncate(oldLength);
        throw;
    }
    finalMark_ = mark;
}

} // namespace velmora
