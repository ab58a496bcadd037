#include "text/CodePage.h"

#include "text/Characters.h"
#include "text/SystemCodePage.h"

#include <QStringEncoder>
#include <algorithm>
#include <limits>
#include <optional>

namespace velmora::CodePage {

namespace {

// The system's decoder, and whether it reads UTF-8. Stateless: nothing is kept back for a
// next piece. ConvertInitialBom: the decoder would otherwise drop a byte-order mark.
QStringDecoder systemDecoder(bool& utf8) {
    constexpr auto flags =
        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom;
    const std::string name = systemCodePageName();
    utf8 = false;
    if (name != "UTF-8") {
        if (name.empty())
            return QStringDecoder(QStringDecoder::System, flags);
        QStringDecoder decoder(name.c_str(), flags);
        if (decoder.isValid())
            return decoder;
    }
    utf8 = true;
    return QStringDecoder(QStringDecoder::Utf8, flags);
}

// How many bytes the UTF-8 sequence led by `byte` takes as the decoder reads it: 0 for a byte
// that leads none (ASCII, a continuation byte, a byte no valid sequence starts with, which is
// an error on its own).
int sequenceLength(char byte) {
    const auto b = static_cast<unsigned char>(byte);
    if (b >= 0xC2 && b <= 0xDF)
        return 2;
    if (b >= 0xE0 && b <= 0xEF)
        return 3;
    if (b >= 0xF0 && b <= 0xF4)
        return 4;
    return 0;
}

// A cut that leaves no sequence begun in the three bytes before it reaching past it: the
// decoder then reads each part as it reads the whole, errors included, for a sequence cut
// short is an error of its own only at the very end.
bool utf8Cut(QByteArrayView bytes, qsizetype at) {
    for (qsizetype back = 1; back <= 3 && back <= at; ++back)
        if (sequenceLength(bytes[at - back]) > back)
            return false;
    return true;
}

// Makes in place an encoder of the code page `name`, the platform's own 8-bit one for an
// empty name. Never moved: Qt's ICU converters count their errors through the address of the
// encoder they were made in.
void makeEncoder(std::optional<QStringEncoder>& encoder, const std::string& name,
                 QStringEncoder::Flags flags = QStringEncoder::Flag::Stateless) {
    if (name.empty())
        encoder.emplace(QStringEncoder::System, flags);
    else
        encoder.emplace(name.c_str(), flags);
}

// The UTF-8 bytes of the text, at most `maxBytes` of them, never cut inside a character.
QByteArray utf8Cut(QStringView text, qsizetype maxBytes) {
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= maxBytes)
        return bytes;
    qsizetype end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80)
        --end;
    bytes.truncate(end);
    return bytes;
}

// The text in the code page one character at a time, so that a character the code page lacks
// becomes one "?" and a cut falls between characters: converters substitute in ways of their
// own ("??" for a pair, 0x1A, a geta mark), and Qt's ICU converters keep their error past
// resetState(), so a new encoder follows one that failed.
QByteArray encodeEach(const std::string& name, QStringView text, qsizetype maxBytes) {
    std::optional<QStringEncoder> encoder;
    makeEncoder(encoder, name);
    QByteArray out;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = characterLength(text, i);
        encoder->resetState();
        QByteArray bytes = encoder->encode(text.sliced(i, length));
        const bool lacking = encoder->hasError();
        if (lacking || (bytes.startsWith('?') && text[i] != u'?'))
            bytes = "?";
        if (lacking)
            makeEncoder(encoder, name);
        if (out.size() + bytes.size() > maxBytes)
            break;
        out.append(bytes);
        i += length;
    }
    return out;
}

} // namespace

QString decode(QByteArrayView bytes) {
    bool utf8 = false;
    return systemDecoder(utf8).decode(bytes);
}

QByteArray encode(QStringView text) {
    const std::string name = systemCodePageName();
    if (name != "UTF-8") {
        std::optional<QStringEncoder> encoder;
        makeEncoder(encoder, name, QStringEncoder::Flag::Default);
        if (encoder->isValid()) {
            QByteArray whole = encoder->encode(text);
            if (!encoder->hasError())
                return whole;
            return encodeEach(name, text, std::numeric_limits<qsizetype>::max());
        }
    }
    return text.toUtf8();
}

QByteArray encode(QStringView text, qsizetype maxBytes) {
    return encodeIn(systemCodePageName(), text, maxBytes);
}

QByteArray encodeIn(const std::string& codePage, QStringView text, qsizetype maxBytes) {
    std::optional<QStringEncoder> encoder;
    makeEncoder(encoder, codePage);
    if (codePage == "UTF-8" || !encoder->isValid())
        return utf8Cut(text, maxBytes);
    return encodeEach(codePage, text, maxBytes);
}

PieceDecoder::PieceDecoder() : decoder_(systemDecoder(utf8_)) {}

qsizetype PieceDecoder::cut(QByteArrayView bytes) const {
    if (utf8_) {
        // A cut is found within a few bytes of the end: only a run of sequence starts can
        // have none.
        const qsizetype nearest = std::max<qsizetype>(0, bytes.size() - 16);
        for (qsizetype at = bytes.size(); at > nearest; --at)
            if (utf8Cut(bytes, at))
                return at;
    }
    // Trail bytes of the multi-byte code pages start at 0x30 (GB18030) or above.
    const auto end = std::find_if(
        std::make_reverse_iterator(bytes.end()), std::make_reverse_iterator(bytes.begin()),
        [](char byte) { return static_cast<unsigned char>(byte) < 0x30; });
    return end.base() - bytes.begin();
}

qsizetype PieceDecoder::maxLength(qsizetype bytes) const {
    return decoder_.requiredSpace(bytes);
}

QChar* PieceDecoder::decode(QByteArrayView piece, QChar* out) {
    return decoder_.appendToBuffer(out, piece);
}

} // namespace velmora::CodePage
