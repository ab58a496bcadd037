#include "controls/CaptionLabel.h"

#include "controls/TextFitting.h"
#include "forms/Accessible.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>

namespace velmora {

CaptionLabel::CaptionLabel(const QFont& designed, QWidget* parent)
    : FittingLabel(designed, Sizing::Fixed, parent) {
    setTextInteractionFlags(Qt::NoTextInteraction);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

namespace {

// Whether a caption marks anything: without a mark it is shown as plain text, which the label
// lays out without a document.
bool marks(QStringView caption) {
    return caption.contains(u'&');
}

} // namespace

Qt::TextFormat CaptionLabel::formatOf(const QString& caption) const {
    return marks(caption) ? Qt::RichText : Qt::PlainText;
}

qsizetype CaptionLabel::units(const QString& caption) const {
    qsizetype units = 0;
    forEachShown(caption, [&](qsizetype, QStringView shown, bool) {
        units += shown.size();
        return true;
    });
    return units;
}

QString CaptionLabel::cut(const QString& caption, qsizetype kept) const {
    // The caption up to `kept` characters as shown, each with the mark in front of it.
    qsizetype end = 0;
    qsizetype shownSoFar = 0;
    forEachShown(caption, [&](qsizetype to, QStringView shown, bool) {
        if (shownSoFar + shown.size() > kept)
            return false;
        shownSoFar += shown.size();
        end = to;
        return true;
    });
    return caption.first(end) + fitting::Ellipsis;
}

QString CaptionLabel::shown(const QString& caption) const {
    return marks(caption) ? richText(caption) : caption;
}

QString CaptionLabel::spoken(const QString& caption) const {
    // A screen reader reads the caption as shown, not the markup that shows it.
    return spokenCaption(caption);
}

double CaptionLabel::scale(const QString& caption, const QFont& font, const QSize& box) const {
    if (!marks(caption))
        return plainScale(caption, font, box);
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
    const QSizeF used(document.idealWidth(), document.documentLayout()->documentSize().height());
    return fitting::scaleInBox(used, QSizeF(box), wordWrap());
}

QString CaptionLabel::richText(QStringView caption) {
    QString out;
    out.reserve(caption.size() + 48);
    out += u"<span style=\"white-space: pre-wrap;\">";
    // The characters shown plainly are escaped a run at a time.
    QString plain;
    const auto flush = [&] {
        out += plain.toHtmlEscaped();
        plain.clear();
    };
    forEachShown(caption, [&](qsizetype, QStringView shown, bool marked) {
        if (!marked) {
            plain += shown;
            return true;
        }
        flush();
        out += QStringLiteral("<u>") + shown.toString().toHtmlEscaped() + QStringLiteral("</u>");
        return true;
    });
    flush();
    out += u"</span>";
    return out;
}

} // namespace velmora
