#include "notes/NoteList.h"

#include "text/Characters.h"
#include "text/CodePage.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace velmora {

namespace {

constexpr qsizetype MarkBits = 2;
constexpr qsizetype MarkMask = (1 << MarkBits) - 1;

// Pieces small enough to be scanned while the processor's cache still holds them.
constexpr qsizetype PieceBytes = 256 * 1024;

std::function<void(qsizetype)>& allocationProbe() {
    static std::function<void(qsizetype)> probe;
    return probe;
}

} // namespace

void NoteList::setAllocationProbe(std::function<void(qsizetype bytes)> probe) {
    allocationProbe() = std::move(probe);
}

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
    if (position < 1 || position > count())
        throw std::out_of_range("NoteList: no note at this position");
    const auto index = static_cast<std::size_t>(position - 1);
    const qsizetype start = starts_[index];
    Span span;
    span.lead = (start & MarkMask) == 2 ? 1 : 0;
    span.from = (start >> MarkBits) - span.lead;
    qsizetype end = size_ - finalMark_;
    qsizetype mark = finalMark_;
    if (index + 1 < starts_.size()) {
        const qsizetype next = starts_[index + 1];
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

QString NoteList::head(qsizetype position, qsizetype most, bool* whole) const {
    const Span span = spanOf(position);
    const QByteArrayView all = held().sliced(span.from, span.to - span.from);
    CodePage::PieceDecoder decoder;
    // A character takes a byte at least: the first `most` bytes and a few more are tried
    // first, twice as many each time a start cut where the code page allows holds too few.
    QString text;
    bool decodedAll = false;
    for (qsizetype tried = most < 0 ? all.size() : span.lead + most + 8; !decodedAll; tried *= 2) {
        decodedAll = tried >= all.size();
        const QByteArrayView piece = decodedAll ? all : all.first(decoder.cut(all.first(tried)));
        text = QString(decoder.maxLength(piece.size()), Qt::Uninitialized);
        text.truncate(decoder.decode(piece, text.data()) - text.constData());
        if (text.size() - span.lead > most)
            break;
    }
    if (decodedAll && span.tail)
        text.chop(1);
    text.remove(0, std::min(span.lead, text.size()));
    const bool cut = most >= 0 && text.size() > most;
    if (cut)
        text.truncate(splitsPair(text, most) ? most - 1 : most);
    if (whole)
        *whole = !cut;
    return text;
}

qsizetype NoteList::mostCharacters(qsizetype position) const {
    const Span span = spanOf(position);
    return CodePage::PieceDecoder().maxLength(span.to - span.from);
}

QStringList NoteList::toStringList() const {
    QStringList notes;
    notes.reserve(count());
    for (qsizetype position = 1; position <= count(); ++position)
        notes.append(item(position));
    return notes;
}

// Where the scan of the bytes of one append stands between two pieces.
struct NoteList::Scan {
    // The length of the end mark before the next note.
    qsizetype mark = 0;
    // The most bytes the buffer and the starts may take, and the buffer's own.
    qsizetype budget = std::numeric_limits<qsizetype>::max();
    qsizetype buffer = 0;
    // A note starts at the next byte; the bytes so far end with a carriage return.
    bool open = true;
    bool crEnded = false;
};

void NoteList::scan(qsizetype from, qsizetype to, Scan& state) {
    const char* const data = bytes_.get();
    qsizetype at = from;
    if (at < to && state.crEnded) {
        state.crEnded = false;
        if (data[at] == '\n') {
            state.mark = 2;
            ++at;
        }
    }
    while (at < to) {
        if (state.open) {
            if (starts_.size() == starts_.capacity())
                growStarts(state);
            starts_.push_back((at << MarkBits) | state.mark);
            state.open = false;
        }
        const void* cr = std::memchr(data + at, '\r', static_cast<std::size_t>(to - at));
        if (cr == nullptr) {
            state.mark = 0;
            break;
        }
        at = static_cast<const char*>(cr) - data + 1;
        state.mark = 1;
        state.open = true;
        if (at == to)
            state.crEnded = true;
        else if (data[at] == '\n') {
            ++at;
            state.mark = 2;
        }
    }
}

void NoteList::growStarts(const Scan& state) {
    const std::size_t grown = std::max<std::size_t>(64, 2 * starts_.capacity());
    // While the starts move, their old and their new room are both taken.
    const auto starts = static_cast<qsizetype>((starts_.capacity() + grown) * sizeof(qsizetype));
    if (starts > state.budget - state.buffer)
        throw std::bad_alloc();
    starts_.reserve(grown);
}

bool NoteList::appendRead(qsizetype size, const Reader& read, qsizetype budget) {
    if (size <= 0)
        return true;
    const qsizetype oldSize = size_;
    const std::size_t oldCount = starts_.size();
    // A file that cannot fit is not read at all: its bytes would be taken page by page, and
    // a system out of memory ends the process rather than fail the allocation.
    const auto held = oldSize + static_cast<qsizetype>(starts_.capacity() * sizeof(qsizetype));
    if (held > budget || size > budget - held)
        throw std::bad_alloc();
    const qsizetype end = oldSize + size;
    // One buffer with room for all the bytes, so that none is copied again.
    if (allocationProbe())
        allocationProbe()(end);
    char* room = static_cast<char*>(std::realloc(bytes_.get(), static_cast<std::size_t>(end)));
    if (room == nullptr)
        throw std::bad_alloc();
    (void)bytes_.release();
    bytes_.reset(room);
    const auto takeBack = [&] {
        size_ = oldSize;
        starts_.resize(oldCount);
        starts_.shrink_to_fit();
        if (oldSize == 0)
            bytes_.reset();
    };
    Scan state{finalMark_, budget, end};
    try {
        while (size_ < end) {
            const qsizetype got = read(room + size_, std::min(PieceBytes, end - size_));
            if (got < 0) {
                takeBack();
                return false;
            }
            if (got == 0)
                break;
            scan(size_, size_ + got, state);
            size_ += got;
        }
    } catch (...) {
        takeBack();
        throw;
    }
    finalMark_ = state.mark;
    return true;
}

void NoteList::appendBytes(QByteArrayView bytes) {
    appendRead(bytes.size(), [&, at = qsizetype(0)](char* into, qsizetype room) mutable {
        const qsizetype n = std::min(room, bytes.size() - at);
        std::memcpy(into, bytes.data() + at, static_cast<std::size_t>(n));
        at += n;
        return n;
    });
}

} // namespace velmora
