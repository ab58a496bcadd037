#include "text/FixedText.h"

#include "text/CodePage.h"

namespace velmora {

QByteArray FixedText::toBytes() const {
    QByteArray bytes = CodePage::encode(text_).left(length());
    bytes.append(length() - bytes.size(), '\0');
    return bytes;
}

void FixedText::fromBytes(QByteArrayView bytes) {
    const qsizetype length = text_.size();
    // A multi-byte code page may give fewer characters than bytes; NULs fill the rest.
    text_ = CodePage::decode(bytes).left(length);
    text_.append(QString(length - text_.size(), QChar(u'\0')));
}

} // namespace velmora
