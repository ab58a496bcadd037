#pragma once

#include "runtime/LargeBytes.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <vector>

namespace velmora {

// The notes of the notes file, in the order of its lines, positions counted from 1. The list
// only grows. It keeps the file's bytes as they were read, in one buffer, and a note becomes
// text only when it is asked for: a file of millions of short lines costs one allocation and
// a number a note, and a note of one long line costs no more text than is shown of it.
class NoteList {
    // Starts of notes found together: each is the note's start in the bytes, from `base`,
    // times four, plus the length (0, 1 or 2) of the end mark just before it, which ends the
    // note before: a note runs to the next one's mark. `first` counts the notes before them.
    struct Run {
        qsizetype base = 0;
        qsizetype first = 0;
        std::vector<qsizetype> starts;
    };

public:
    qsizetype count() const { return count_; }
    bool isEmpty() const { return count_ == 0; }
    // The note at a position from 1 to count(), in the system's code page as
    // CodePage::decode gives it.
    QString item(qsizetype position) const;
    // The start of the same note, at most `most` characters of it (a surrogate pair is never
    // split); only the bytes that start needs are decoded.
    QString head(qsizetype position, qsizetype most) const;
    QStringList toStringList() const;

    // The end marks of bytes to be appended, found piece by piece as the bytes come in (while
    // each piece is still in the processor's cache). Start from marksAfter() of the list the
    // bytes are for, and scan every piece in order.
    class Marks {
    public:
        void scan(QByteArrayView piece);

        // The marks of bytes that begin part-way through others, so that the parts of a file
        // can be scanned at once: scan this part's pieces in order, then join() it to the
        // marks of the bytes just before it.
        static Marks partWay();
        // Takes in the marks of the bytes that follow those scanned so far, found from
        // partWay(); the marks are then as if those bytes had been scanned here.
        void join(Marks later);

    private:
        friend class NoteList;
        // The runs of starts ended by a join, counted from the first byte scanned.
        std::vector<Run> runs_;
        // The run the scan adds to.
        Run run_;
        qsizetype seen_ = 0;
        // The length of the end mark before the next note.
        qsizetype mark_ = 0;
        // A note starts at the next byte; the bytes so far end with a carriage return.
        bool open_ = true;
        bool crEnded_ = false;
        // The first byte scanned: a line feed there ends a mark begun before these bytes.
        char first_ = 0;
    };
    Marks marksAfter() const;

    // Appends one note per line of the bytes. A line ends at a carriage return or a carriage
    // return and line feed; a line feed on its own is part of the note. Every line is a note,
    // empty ones too; an end mark at the very end adds no empty note after it. Lines end where
    // the bytes do: the first line of the next bytes appended is a note of its own. When
    // memory runs out (std::bad_alloc) the list stays as it was.
    void appendBytes(LargeBytes bytes);
    void appendBytes(QByteArrayView bytes);
    // The same, with the marks of exactly these bytes already found.
    void appendBytes(LargeBytes bytes, Marks marks);

private:
    struct Span;
    Span spanOf(qsizetype position) const;
    qsizetype startAt(qsizetype index) const;

    // The notes' starts, in the runs they were found in (the bytes of each append, or each
    // part of a file read at once): they are kept as found, never copied into one.
    std::vector<Run> runs_;
    qsizetype count_ = 0;
    LargeBytes bytes_;
    // The length of the end mark after the last note.
    qsizetype finalMark_ = 0;
};

} // namespace velmora
