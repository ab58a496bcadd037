// The notes file's bytes, split into notes and decoded one by one. For any input: no note
// holds a carriage return; the notes joined with carriage returns give the text of the whole
// bytes with each CR LF taken as one mark and a final mark dropped; every start of a note
// asked for is the start of the note; and a list that already holds notes gets the same
// notes after them (the input is also split in two and appended in turn). The bytes cut where
// the piece decoder allows decode in their two parts as they decode whole, and the bytes
// taken in piece by piece give the notes of the whole.
#include "notes/NoteList.h"
#include "text/CodePage.h"

#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

QString expectedJoin(const QString& decoded) {
    QString marks = decoded;
    marks.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    if (marks.endsWith(u'\r'))
        marks.chop(1);
    return marks;
}

QStringList notesOf(const QByteArray& bytes) {
    velmora::NoteList list;
    list.appendBytes(bytes);
    if (list.isEmpty() != (list.count() == 0))
        std::abort();
    const QStringList notes = list.toStringList();
    if (notes.size() != list.count())
        std::abort();
    for (qsizetype i = 0; i < notes.size(); ++i) {
        if (notes[i] != list.item(i + 1) || notes[i].contains(u'\r'))
            std::abort();
        // A start of about half the note: a pair of surrogates is never split.
        const qsizetype most = notes[i].size() / 2 + i % 3;
        qsizetype kept = std::min(most, notes[i].size());
        if (kept > 0 && kept < notes[i].size() && notes[i][kept - 1].isHighSurrogate())
            --kept;
        if (list.head(i + 1, most) != notes[i].first(kept))
            std::abort();
    }
    return notes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(data, static_cast<qsizetype>(size));
    const QString decoded = velmora::CodePage::decode(bytes);
    const QByteArray all(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList notes = notesOf(all);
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

    // The first byte picks where the bytes are cut in two.
    if (size == 0)
        return 0;
    const qsizetype cut = data[0] % (all.size() + 1);
    const QByteArray first = all.first(cut);
    const QByteArray second = all.sliced(cut);
    velmora::NoteList both;
    both.appendBytes(first);
    both.appendBytes(second);
    if (both.toStringList() != notesOf(first) + notesOf(second))
        std::abort();

    // The second byte picks the length of the pieces the bytes come in, as a file is read,
    // after a list that ends in a carriage return.
    const qsizetype piece = size > 1 ? data[1] % 16 + 1 : 1;
    velmora::NoteList whole;
    whole.appendBytes("x\r");
    velmora::NoteList pieces;
    pieces.appendBytes("x\r");
    qsizetype at = 0;
    pieces.appendRead(bytes.size(), [&](char* into, qsizetype room) {
        const qsizetype n = std::min({piece, room, bytes.size() - at});
        std::memcpy(into, bytes.data() + at, static_cast<std::size_t>(n));
        at += n;
        return n;
    });
    whole.appendBytes(bytes);
    if (pieces.toStringList() != whole.toStringList())
        std::abort();
    return 0;
}
