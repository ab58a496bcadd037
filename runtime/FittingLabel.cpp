#include "runtime/FittingLabel.h"

#include "runtime/TextFitting.h"

#include <QRegularExpression>
#include <QResizeEvent>
#include <algorithm>

namespace velmora {

namespace {

// The blanks before a word of punctuation alone ("Colors :"), which would let a wrap leave the
// mark by itself at the start of a line: they become a no-break space.
QString keepMarksWithWords(const QString& text) {
    static const QRegularExpression loneMark(QStringLiteral(R"(\s+(?=[\p{P}\p{S}]+(?:\s|$)))"));
    QString kept = text;
    kept.replace(loneMark, QString(QChar::Nbsp));
    return kept;
}

} // namespace

FittingLabel::FittingLabel(const QFont& designed, Sizing sizing, QWidget* parent)
    : QLabel(parent), designed_(designed), sizing_(sizing) {
    setFont(designed_);
    setWordWrap(sizing_ == Sizing::Fixed);
}

void FittingLabel::setCaption(const QString& caption) {
    caption_ = caption;
    refit();
}

QSize FittingLabel::room() const {
    const int m = margin();
    if (sizing_ == Sizing::Fixed) {
        QRect box = contentsRect().adjusted(m, m, -m, -m);
        // A container cuts off what lies beyond its edges: only the part it shows counts.
        if (parentWidget() != nullptr)
            box = box.intersected(parentWidget()->rect().translated(-pos()));
        return box.size().expandedTo(QSize(0, 0));
    }
    if (parentWidget() == nullptr)
        return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QRect contents = parentWidget()->contentsRect();
    const QRect placed = geometry();
    const int width = (alignment() & Qt::AlignRight) ? placed.right() - contents.left() + 1
                                                     : contents.right() - placed.left() + 1;
    const int height = contents.bottom() - placed.top() + 1;
    return QSize(width - 2 * m, height - 2 * m).expandedTo(QSize(0, 0));
}

qsizetype FittingLabel::units(const QString& caption) const {
    return caption.size();
}

QString FittingLabel::cut(const QString& caption, qsizetype kept) const {
    return fitting::elided(caption, kept, Qt::ElideRight);
}

QString FittingLabel::shown(const QString& caption) const {
    return wordWrap() ? keepMarksWithWords(caption) : caption;
}

QString FittingLabel::spoken(const QString& caption) const {
    return caption;
}

bool FittingLabel::fits(const QString& caption, const QFont& font, const QSize& box) const {
    // The flags the label draws its text with.
    const int flags = int(alignment()) | Qt::TextExpandTabs | (wordWrap() ? Qt::TextWordWrap : 0);
    return fitting::fitsBox(wordWrap() ? keepMarksWithWords(caption) : caption, font, this,
                            QSizeF(box), flags);
}

bool FittingLabel::fitsWhole(const QFont& font) const {
    return fits(caption_, font, room());
}

void FittingLabel::shareSize(const QList<FittingLabel*>& labels) {
    if (labels.isEmpty())
        return;
    const QList<QFont> sizes = fitting::sizesOf(labels.constFirst()->designed_);
    QFont shared = sizes.constLast();
    for (const QFont& size : sizes) {
        if (std::all_of(labels.begin(), labels.end(),
                        [&](const FittingLabel* l) { return l->fitsWhole(size); })) {
            shared = size;
            break;
        }
    }
    for (FittingLabel* label : labels) {
        label->designed_ = shared;
        label->refit();
    }
}

void FittingLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    if (sizing_ == Sizing::Fixed && room() != fittedRoom_)
        refit();
}

void FittingLabel::refit() {
    // Resizing a self-sizing label comes back here.
    if (fitting_)
        return;
    fitting_ = true;
    const QSize box = room();
    fittedRoom_ = box;
    const qsizetype all = units(caption_);
    const fitting::Fit fit = fitting::fit(designed_, all, [&](const QFont& font, qsizetype kept) {
        return fits(kept >= all ? caption_ : cut(caption_, kept), font, box);
    });
    const bool elided = fit.kept < all;
    if (font() != fit.font)
        setFont(fit.font);
    setText(shown(elided ? cut(caption_, fit.kept) : caption_));

    // A screen reader and a mouse user both get the caption whole.
    const QString whole = spoken(caption_);
    if (accessibleName() != whole)
        setAccessibleName(whole);
    fitting::showWholeWhenElided(*this, whole, elided_, elided, description_);
    elided_ = elided;

    if (sizing_ == Sizing::ToText) {
        const int m = 2 * margin();
        const QRect placed = geometry();
        QRect sized(placed.topLeft(), sizeHint().boundedTo(box + QSize(m, m)));
        if (alignment() & Qt::AlignRight)
            sized.moveRight(placed.right());
        setGeometry(sized);
    }
    fitting_ = false;
}

} // namespace velmora
