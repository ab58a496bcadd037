/*
 * Turns a caption with access-key ampersands into rich text for a QLabel. setCaption keeps the raw
 * caption and derives both the displayed markup and the accessible name from it. richText passes
 * caption text through appendEscaped, so its characters cannot act as tags.
 */
#include "CaptionLabel.h"

#include "Accessible.h"

namespace velmora {

namespace {

void appendEscaped(QString& out, QStringView text) {
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'<':
            out += u"&lt;";
            break;
        case u'>':
            out += u"&gt;";
            break;
        case u'&':
            out += u"&amp;";
            break;
        case u'"':
            out += u"&quot;";
            break;
        default:
            out += c;
        }
    }
}

} // namespace

CaptionLabel::CaptionLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::RichText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void CaptionLabel::setCaption(const QString& caption) {
    caption_ = caption;
    setText(richText(caption));
    // A screen reader reads the caption as shown, not the markup that shows it.
    setAccessibleName(spokenCaption(caption));
}

QString CaptionLabel::richText(QStringView caption) {
    QString out;
    // The wrapper takes 44 of the 48 extra characters; escapes and underlines can still make the
    // string grow.
    out.reserve(caption.size() + 48);
    // Rich text would otherwise collapse runs of blanks and line breaks; pre-wrap keeps them and
    // still allows wrapping.
    out += u"<span style=\"white-space: pre-wrap;\">";
    const qsizetype n = caption.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype amp = caption.indexOf(u'&', i);
        if (amp < 0) {
            appendEscaped(out, caption.sliced(i));
            break;
        }
        appendEscaped(out, caption.sliced(i, amp - i));
        i = amp + 1;
        if (i == n)
            break; // a mark with nothing after it shows nothing
        // The second ampersand is consumed here, so in "&&&x" the third one marks the x.
        if (caption[i] == u'&') {
            out += u"&amp;";
            ++i;
            continue;
        }
        // The marked character, both halves of a surrogate pair together.
        const qsizetype len =
            (caption[i].isHighSurrogate() && i + 1 < n && caption[i + 1].isLowSurrogate()) ? 2 : 1;
        out += u"<u>";
        // The marked character may itself be "<", so it is escaped too.
        appendEscaped(out, caption.sliced(i, len));
        out += u"</u>";
        i += len;
    }
    out += u"</span>";
    return out;
}

} // namespace velmora
