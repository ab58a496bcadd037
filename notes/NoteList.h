#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace velmora {

// The notes of the notes file, in the order of its lines, positions counted from 1. The list
// only grows. It keeps the file's bytes as they were read, in one buffer, and a note becomes
// text only when it is asked for: a file of millions of short lines costs one allocation and
// a number a note, and a note of one long line costs no more text than is shown of it.
class NoteList {
public:
    qsizetype count() const { return static_cast<qsizetype>(starts_.size()); }
    bool isEmpty() const { return starts_.empty(); }
    // The note at a position from 1 to count(), in the system's code page as
    // CodePage::decode gives it.
    QString item(qsizetype position) const;
    // The start of the same note, at most `most` characters of it (a surrogate pair is never
    // split); only the bytes that start needs are decoded. `whole`, when given, tells whether
    // the start is the whole note.
    QString head(qsizetype position, qsizetype most, bool* whole = nullptr) const;
    QStringList toStringList() const;
    // At least the length of the same note in characters, known without decoding it.
    qsizetype mostCharacters(qsizetype position) const;

    // Fills at most `room` bytes at `into` and tells how many it filled: 0 at the end, -1 on a
    // failure.
    using Reader = std::function<qsizetype(char* into, qsizetype room)>;

    // Appends one note per line of the bytes `read` gives, up to `size` bytes, each piece
    // taken in as it comes (while it is still in the processor's cache). A line ends at a
    // carriage return or a carriage return and line feed; a line feed on its own is part of
    // the note. Every line is a note, empty ones too; an end mark at the very end adds no
    // empty note after it. Lines end where the bytes do: the first line of the next bytes
    // appended is a note of its own. A failed read gives false; then, and when memory runs out
    // or the list would take more than `budget` bytes in all (std::bad_alloc), the list stays
    // as it was. The budget is looked at before any byte is read, and as the notes are counted.
    bool appendRead(qsizetype size, const Reader& read,
                    qsizetype budget = std::numeric_limits<qsizetype>::max());
    void appendBytes(QByteArrayView bytes);

    // For tests: runs with the size in bytes of each buffer the list is about to take; a probe
    // that throws std::bad_alloc stands for memory running out at that buffer.
    static void setAllocationProbe(std::function<void(qsizetype bytes)> probe);

private:
    struct Span;
    Span spanOf(qsizetype position) const;
    struct Scan;
    // Takes in the notes that start in bytes [from, to) of the buffer.
    void scan(qsizetype from, qsizetype to, Scan& state);
    // Makes room for more note starts, within the scan's budget for the buffer and the starts.
    void growStarts(const Scan& state);
    QByteArrayView held() const { return {bytes_.get(), size_}; }

    struct Free {
        void operator()(char* data) const noexcept { std::free(data); }
    };
    std::unique_ptr<char, Free> bytes_;
    qsizetype size_ = 0;
    // Each note's start in the bytes, times four, plus the length (0, 1 or 2) of the end mark
    // just before it, which ends the note before: a note runs to the next one's mark.
    std::vector<qsizetype> starts_;
    // The length of the end mark after the last note.
    qsizetype finalMark_ = 0;
};

} // namespace velmora
