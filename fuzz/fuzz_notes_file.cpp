// The notes file's bytes, decoded and split into notes. For any input: no note holds a
// carriage return; the notes joined with carriage returns give the decoded text with each
// CR LF taken as one mark and a final mark dropped; and a list that already holds notes
// gets the same notes after them (the input is also split in two and appended in turn). The
// bytes cut where the piece decoder allows decode in their two parts as they decode whole.
#include "CodePage.h"
#include "NoteList.h"
#include "NotesFile.h"

#include <QStringList>
#include <cstdlib>

namespace {

QString expectedJoin(const QString& decoded) {
    QString marks = decoded;
    marks.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    if (marks.endsWith(u'\r'))
        marks.chop(1);
    return marks;
}

QStringList notesOf(const QString& text) {
    velmora::NoteList list;
    list.appendText(text);
    if (list.isEmpty() != (list.count() == 0))
        std::abort();
    const QStringList notes = list.toStringList();
    if (notes.size() != list.count())
        std::abort();
    for (qsizetype i = 0; i < notes.size(); ++i)
        if (notes[i] != list.item(i + 1) || notes[i].contains(u'\r'))
            std::abort();
    return notes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(data, static_cast<qsizetype>(size));
    const QString decoded = velmora::CodePage::decode(bytes);
    const QStringList notes = notesOf(decoded);
    if (decoded.isEmpty() != notes.isEmpty())
        std::abort();
    if (notes.join(u'\r') != expectedJoin(decoded))
        std::abort();

    // The last byte picks a start of the bytes; the decoder cuts it where it may.
    if (size > 0) {
        velmora::CodePage::PieceDecoder pieces;
        const qsizetype cut = pieces.cut(bytes.first(data[size - 1] % (bytes.size() + 1)));
        QString joined(pieces.maxLength(cut) + pieces.maxLength(bytes.size() - cut),
                       Qt::Uninitialized);
        QChar* end = pieces.decode(bytes.first(cut), joined.data());
        end = pieces.decode(bytes.sliced(cut), end);
        joined.truncate(end - joined.constData());
        if (joined != decoded)
            std::abort();
    }

    // The first byte picks where the decoded text is cut in two.
    if (decoded.isEmpty())
        return 0;
    const qsizetype cut = size == 0 ? 0 : data[0] % (decoded.size() + 1);
    const QString first = decoded.first(cut);
    const QString second = decoded.sliced(cut);
    velmora::NoteList both;
    both.appendText(first);
    both.appendText(second);
    if (both.toStringList() != notesOf(first) + notesOf(second))
        std::abort();
    return 0;
}
