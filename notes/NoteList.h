#pragma once

#include <QString>
#include <QStringView>
#include <vector>

namespace velmora {

// The notes of the notes file, in the order of its lines, positions counted from 1. The list
// only grows. All notes share one text buffer, so that a file of millions of short lines
// costs one allocation for the text instead of one per note.
class NoteList {
public:
    qsizetype count() const { return static_cast<qsizetype>(spans_.size()); }
    bool isEmpty() const { return spans_.empty(); }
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
    struct Span {
        qsizetype start;
        qsizetype length;
    };
    QString text_;
    std::vector<Span> spans_;
};

} // namespace velmora
