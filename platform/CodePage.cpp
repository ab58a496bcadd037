/*
 * Converts between bytes and text by asking for the system code page's name on each call, so no
 * converter is kept between calls. Both directions choose the converter by the same steps.
 */
#include "CodePage.h"

#include "SystemCodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace velmora::CodePage {

QString decode(QByteArrayView bytes) {
    // Stateless: nothing is kept back for a next piece. ConvertInitialBom: the decoder would
    // otherwise drop a byte-order mark.
    constexpr auto flags =
        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom;
    const std::string name = systemCodePageName();
    if (name != "UTF-8") {
        // An empty name hands the choice to Qt's own system converter.
        if (name.empty())
            return QStringDecoder(QStringDecoder::System, flags).decode(bytes);
        QStringDecoder decoder(name.c_str(), flags);
        // A name Qt has no converter for leaves the decoder invalid, and the bytes are then read
        // as UTF-8.
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    return QStringDecoder(QStringDecoder::Utf8, flags).decode(bytes);
}

QByteArray encode(QStringView text) {
    const std::string name = systemCodePageName();
    if (name != "UTF-8") {
        if (name.empty())
            return QStringEncoder(QStringEncoder::System).encode(text);
        QStringEncoder encoder(name.c_str());
        if (encoder.isValid())
            return encoder.encode(text);
    }
    return text.toUtf8();
}

} // namespace velmora::CodePage
