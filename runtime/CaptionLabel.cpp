#include "runtime/CaptionLabel.h"

#include "runtime/Accessible.h"
#include "runtime/TextFitting.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>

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

CaptionLabel::CaptionLabel(const QFont& designed, QWidget* parent)
    : FittingLabel(designed, Sizing::Fixed, parent) {
    setTextFormat(Qt::RichText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

qsizetype CaptionLabel::units(const QString& caption) const {
    return spokenCaption(caption).size();
}

QString CaptionLabel::cut(const QString& caption, qsizetype kept) const {
    // The caption up to `kept` characters as shown, each with the mark in front of it.
    const qsizetype n = caption.size();
    const auto unitWidth = [&](qsizetype at) {
        return (caption[at].isHighSurrogate() && at + 1 < n && caption[at + 1].isLowSurrogate())
                   ? 2
                   : 1;
    };
    qsizetype shownSoFar = 0;
    qsizetype i = 0;
    while (i < n) {
        qsizetype length = 0;
        qsizetype shows = 0;
        if (caption[i] != u'&') {
            length = shows = unitWidth(i);
        } else if (i + 1 == n) {
            length = 1;
        } else if (caption[i + 1] == u'&') {
            length = 2;
            shows = 1;
        } else {
            shows = unitWidth(i + 1);
            length = 1 + shows;
        }
        if (shownSoFar + shows > kept)
            break;
        shownSoFar += shows;
        i += length;
    }
    return caption.first(i) + fitting::Ellipsis;
}

QString CaptionLabel::shown(const QString& caption) const {
    return richText(caption);
}

QString CaptionLabel::spoken(const QString& caption) const {
    // A screen reader reads the caption as shown, not the markup that shows it.
    return spokenCaption(caption);
}

bool CaptionLabel::fits(const QString& caption, const QFont& font, const QSize& box) const {
    // Laid out as the label lays out its rich text: in a document as wide as the box.
    QTextDocument document;
    document.setDefaultFont(font);
    document.setDocumentMargin(0);
    QTextOption option = document.defaultTextOption();
    option.setAlignment(alignment());
    option.setWrapMode(wordWrap() ? QTextOption::WordWrap : QTextOption::ManualWrap);
    document.setDefaultTextOption(option);
    document.setHtml(richText(caption));
    document.setTextWidth(box.width());
    const QSizeF used = document.documentLayout()->documentSize();
    return document.idealWidth() <= box.width() + 0.01 && used.height() <= box.height() + 0.01;
}

QString CaptionLabel::richText(QStringView caption) {
    QString out;
    out.reserve(caption.size() + 48);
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
        if (caption[i] == u'&') {
            out += u"&amp;";
            ++i;
            continue;
        }
        // The marked character, both halves of a surrogate pair together.
        const qsizetype len =
            (caption[i].isHighSurrogate() && i + 1 < n && caption[i + 1].isLowSurrogate()) ? 2 : 1;
        out += u"<u>";
        appendEscaped(out, caption.sliced(i, len));
        out += u"</u>";
        i += len;
    }
    out += u"</span>";
    return out;
}

} // namespace velmora
