#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <QStringView>
#include <string>

namespace velmora {

// Texts in the system's code page, as the notes file and the system queries hold them: the
// locale's codeset on Linux, the ANSI code page on Windows. UTF-8 where the code page is one
// this program cannot convert.
namespace CodePage {

// The text of the bytes, every byte converted (NULs included) and in one piece: an incomplete
// sequence at the end is converted too in UTF-8 (the converters of the other multi-byte code
// pages drop it). A byte-order mark is not recognised: it stays as a character at the start.
QString decode(QByteArrayView bytes);

// The bytes of the text; characters that the code page lacks become "?".
QByteArray encode(QStringView text);
// The same, at most `maxBytes` bytes of it, never cut inside a character.
QByteArray encode(QStringView text, qsizetype maxBytes);
// encode() in the code page named as a locale names it ("ISO-8859-15"); one this program
// cannot convert to keeps the text's UTF-8.
QByteArray encodeIn(const std::string& codePage, QStringView text, qsizetype maxBytes);

// decode() for bytes that come in pieces, so that no copy of the whole is needed: when every
// piece but the last ends where cut() allows, the pieces' texts joined are the text decode()
// gives the whole.
class PieceDecoder {
public:
    PieceDecoder();

    // The longest start of the bytes after which they may be cut: in UTF-8 anywhere no
    // sequence is left unfinished, in any code page just after a byte below 0x30 (a control,
    // a blank, a carriage return or punctuation), which no multi-byte character of a locale's
    // codeset or of a Windows code page holds; 0 when the bytes have no such place.
    qsizetype cut(QByteArrayView bytes) const;
    // The most characters a piece of `bytes` bytes can give.
    qsizetype maxLength(qsizetype bytes) const;
    // Writes the text of `piece` at `out`, which has room for maxLength(piece.size())
    // characters, and gives the end of what it wrote.
    QChar* decode(QByteArrayView piece, QChar* out);

private:
    // Set by the decoder's making, so declared before it.
    bool utf8_ = false;
    QStringDecoder decoder_;
};

} // namespace CodePage
} // namespace velmora
