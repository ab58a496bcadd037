#include "notes/NoteList.h"

#include "runtime/CodePage.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include <stdexcept>

namespace velmora {

namespace {

constexpr qsizetype MarkBits = 2;
constexpr qsizetype MarkMask = (1 << MarkBits) - 1;

qsizetype entry(qsizetype start, qsizetype markBefore) {
    return (start << MarkBits) | markBefore;
}

} // namespace

// A note's bytes are decoded from just after the carriage return before it to just after its
// own, where the code page allows a cut, so that each note reads as it does in the whole
// file's text; the line feed and carriage return taken with it are then dropped.
struct NoteList::Span {
    qsizetype from = 0;
    qsizetype to = 0;
    qsizetype lead = 0; // characters before the note: its mark's line feed
    bool tail = false;  // its carriage return is the last character
};

NoteList::Span NoteList::spanOf(qsizetype position) const {
    if (position < 1 || position > count_)
        throw std::out_of_range("NoteList: no note at this position");
    const qsizetype index = position - 1;
    const qsizetype start = startAt(index);
    Span span;
    span.lead = (start & MarkMask) == 2 ? 1 : 0;
    span.from = (start >> MarkBits) - span.lead;
    qsizetype end = bytes_.size() - finalMark_;
    qsizetype mark = finalMark_;
    if (index + 1 < count_) {
        const qsizetype next = startAt(index + 1);
        mark = next & MarkMask;
        end = (next >> MarkBits) - mark;
    }
    // Only the note's own mark: bytes appended after it may start with a carriage return.
    span.tail = mark > 0;
    span.to = end + (span.tail ? 1 : 0);
    return span;
}

QString NoteList::item(qsizetype position) const {
    return head(position, -1);
}

QString NoteList::head(qsizetype position, qsizetype most) const {
    const Span span = spanOf(position);
    const QByteArrayView all = bytes_.view().sliced(span.from, span.to - span.from);
    CodePage::PieceDecoder decoder;
    // A character takes a byte at least: the first `most` bytes and a few more are tried
    // first, twice as many each time a start cut where the code page allows holds too few.
    QString text;
    bool whole = false;
    for (qsizetype bytes = most < 0 ? all.size() : span.lead + most + 8; !whole; bytes *= 2) {
        whole = bytes >= all.size();
        const QByteArrayView piece = whole ? all : all.first(decoder.cut(all.first(bytes)));
        text = QString(decoder.maxLength(piece.size()), Qt::Uninitialized);
        text.truncate(decoder.decode(piece, text.data()) - text.constData());
        if (text.size() - span.lead > most)
            break;
    }
    if (whole && span.tail)
        text.chop(1);
    text.remove(0, std::min(span.lead, text.size()));
    if (most >= 0 && text.size() > most) {
        const bool pairSplit = most > 0 && text[most - 1].isHighSurrogate();
        text.truncate(pairSplit ? most - 1 : most);
    }
    return text;
}

QStringList NoteList::toStringList() const {
    QStringList notes;
    notes.reserve(count());
    for (qsizetype position = 1; position <= count(); ++position)
        notes.append(item(position));
    return notes;
}

void NoteList::Marks::scan(QByteArrayView piece) {
    const char* const data = piece.data();
    const qsizetype n = piece.size();
    if (seen_ == 0 && n > 0)
        first_ = data[0];
    qsizetype at = 0;
    if (n > 0 && crEnded_) {
        crEnded_ = false;
        if (data[0] == '\n') {
            mark_ = 2;
            at = 1;
        }
    }
    while (at < n) {
        if (open_) {
            run_.starts.push_back(entry(seen_ + at - run_.base, mark_));
            open_ = false;
        }
        const void* cr = std::memchr(data + at, '\r', static_cast<std::size_t>(n - at));
        if (cr == nullptr) {
            mark_ = 0;
            break;
        }
        at = static_cast<const char*>(cr) - data + 1;
        mark_ = 1;
        open_ = true;
        if (at == n)
            crEnded_ = true;
        else if (data[at] == '\n') {
            ++at;
            mark_ = 2;
        }
    }
    seen_ += n;
}

NoteList::Marks NoteList::Marks::partWay() {
    Marks marks;
    marks.open_ = false;
    return marks;
}

void NoteList::Marks::join(Marks later) {
    if (later.seen_ == 0)
        return;
    if (seen_ == 0)
        first_ = later.first_;
    // The later bytes were scanned as if within a note: what they began with after the
    // bytes here is settled first, as scan() would.
    qsizetype skipped = 0;
    if (crEnded_) {
        crEnded_ = false;
        if (later.first_ == '\n') {
            mark_ = 2;
            skipped = 1;
        }
    }
    if (later.seen_ > skipped) {
        if (open_)
            run_.starts.push_back(entry(seen_ + skipped - run_.base, mark_));
        // The later runs are taken as they are, counted from here.
        if (!run_.starts.empty())
            runs_.push_back(std::move(run_));
        for (Run& run : later.runs_) {
            run.base += seen_;
            runs_.push_back(std::move(run));
        }
        run_ = std::move(later.run_);
        run_.base += seen_;
        mark_ = later.mark_;
        open_ = later.open_;
        crEnded_ = later.crEnded_;
    }
    seen_ += later.seen_;
}

NoteList::Marks NoteList::marksAfter() const {
    Marks marks;
    marks.mark_ = finalMark_;
    return marks;
}

void NoteList::appendBytes(QByteArrayView bytes) {
    LargeBytes copy;
    copy.append(bytes);
    appendBytes(std::move(copy));
}

void NoteList::appendBytes(LargeBytes bytes) {
    Marks marks = marksAfter();
    marks.scan(bytes.view());
    appendBytes(std::move(bytes), std::move(marks));
}

void NoteList::appendBytes(LargeBytes bytes, Marks marks) {
    if (bytes.isEmpty())
        return;
    // A failure to find room takes back what this call added.
    const qsizetype oldLength = bytes_.size();
    try {
        runs_.reserve(runs_.size() + marks.runs_.size() + 1);
        if (bytes_.isEmpty())
            bytes_ = std::move(bytes);
        else
            bytes_.append(bytes.view());
    } catch (const std::bad_alloc&) {
        bytes_.resize(oldLength);
        throw;
    }
    // Within the room reserved above.
    const auto take = [&](Run& run) {
        if (run.starts.empty())
            return;
        run.base += oldLength;
        run.first = count_;
        count_ += static_cast<qsizetype>(run.starts.size());
        runs_.push_back(std::move(run));
    };
    for (Run& run : marks.runs_)
        take(run);
    take(marks.run_);
    finalMark_ = marks.mark_;
}

qsizetype NoteList::startAt(qsizetype index) const {
    // The last run that starts at or before the note: there are a few runs at most.
    const auto run = std::prev(
        std::upper_bound(runs_.begin(), runs_.end(), index,
                         [](qsizetype wanted, const Run& r) { return wanted < r.first; }));
    return run->starts[static_cast<std::size_t>(index - run->first)] + (run->base << MarkBits);
}

} // namespace velmora
