#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace velmora {

// A text of a stated number of characters that is handed to a system query: as that many
// single-byte characters in the system's code page, converted back after the call. It always
// holds its full number of characters; what the query did not write stays NUL.
class FixedText {
public:
    explicit FixedText(qsizetype length) : text_(length, QChar(u'\0')) {}

    // The bytes to hand to a query: one for each character, exactly length() of them.
    QByteArray toBytes() const;
    // Takes back the bytes a query left, converted and kept at the stated length.
    void fromBytes(QByteArrayView bytes);

    qsizetype length() const { return text_.size(); }
    // Every character, NULs included.
    const QString& text() const { return text_; }
    // What counts: the characters before the first NUL, all of them when there is none.
    QString upToNul() const { return text_.left(text_.indexOf(QChar(u'\0'))); }

private:
    QString text_;
};

} // namespace velmora
