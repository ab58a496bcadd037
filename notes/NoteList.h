#pragma once

#include <QString>
#include <QStringView>
#include <vector>

namespace velmora {

// The notes of the notes file, in the order of its lines, positions counted from 1. The list
// only grows. All notes share one text buffer, so that a file of millions of short lines
// costs one allocation for the text instead of one per note, and each note costs one number
// more: where it starts.
class NoteList {
public:
    qsizetype count() const { return static_cast<qsizetype>(starts_.size()); }
    bool isEmpty() const { return starts_.empty(); }
    // The note at a position from 1 to count().
    QString item(qsizetype position) const;
    // The same note without a copy; valid until the list next grows.
    QStringView view(qsizetype position) const;
    QStringList toStringList() const;

    void append(QStringView note);
    // Appends one note per line of the text. A line ends at a carriage return or a carriage
    // return and line feed; a line feed on its own is part of the note. Every line is a note,
    // empty ones too; an end mark at the very end adds no empty note after it. When memory
    // runs out (std::bad_alloc) the list stays as it was.
    void appendText(QString text);

private:
    // Each note's start in the text, times four, plus the length (0, 1 or 2) of the end mark
    // just before it, which ends the note before: a note runs to the next one's mark.
    std::vector<qsizetype> starts_;
    QString text_;
    // The length of the end mark after the last note.
    qsizetype finalMark_ = 0;
};

} // namespace velmora
