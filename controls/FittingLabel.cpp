#include "controls/FittingLabel.h"

#include "controls/TextFitting.h"
#include "forms/Accessible.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>
#include <typeinfo>

namespace velmora {

namespace {

// The blanks (ASCII white space) of a wrapped caption.
bool isBlank(QChar c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// The blanks before a word of punctuation and symbols alone ("Colors :"), which would let a
// wrap leave the mark by itself at the start of a line: they become one no-break space. A scan
// of its own: a pattern would load and compile the regular-expression engine for every label.
QString keepMarksWithWords(const QString& text) {
    QString kept;
    kept.reserve(text.size());
    const qsizetype size = text.size();
    qsizetype at = 0;
    while (at < size) {
        if (!isBlank(text[at])) {
            kept += text[at++];
            continue;
        }
        qsizetype word = at;
        while (word < size && isBlank(text[word]))
            ++word;
        bool marksAlone = word < size;
        for (qsizetype i = word; i < size && !isBlank(text[i]) && marksAlone;) {
            char32_t c = text[i].unicode();
            qsizetype units = 1;
            if (text[i].isHighSurrogate() && i + 1 < size && text[i + 1].isLowSurrogate()) {
                c = QChar::surrogateToUcs4(text[i], text[i + 1]);
                units = 2;
            }
            marksAlone = QChar::isPunct(c) || QChar::isSymbol(c);
            i += units;
        }
        if (marksAlone)
            kept += QChar::Nbsp;
        else
            kept += QStringView(text).sliced(at, word - at);
        at = word;
    }
    return kept;
}

} // namespace

FittingLabel::FittingLabel(const QFont& designed, Sizing sizing, QWidget* parent)
    : QLabel(parent), designed_(designed), sizing_(sizing) {
    setFont(designed_);
    setTextFormat(Qt::PlainText);
    setWordWrap(sizing_ == Sizing::Fixed);
}

namespace {

// The start first taken of a caption handed over by its start: a note that fits a box whole
// is seldom longer.
constexpr qsizetype FirstStart = 256;

} // namespace

void FittingLabel::setCaption(const QString& caption) {
    caption_ = caption;
    start_ = nullptr;
    whole_ = true;
    heldUnits_ = units(caption_);
    refit();
}

void FittingLabel::setCaption(qsizetype length, Start start) {
    start_ = std::move(start);
    length_ = length;
    caption_ = start_(FirstStart, &whole_);
    heldUnits_ = units(caption_);
    refit();
}

void FittingLabel::reach(qsizetype kept) {
    while (!whole_ && heldUnits_ <= kept) {
        // Always at least a character more, a pair of surrogates included.
        caption_ = start_(std::max(2 * caption_.size(), kept) + 2, &whole_);
        heldUnits_ = units(caption_);
    }
}

QString FittingLabel::wholeSpoken() const {
    return spoken(whole_ ? caption_ : start_(-1, nullptr));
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

Qt::TextFormat FittingLabel::formatOf(const QString&) const {
    return Qt::PlainText;
}

QString FittingLabel::spoken(const QString& caption) const {
    return caption;
}

double FittingLabel::scale(const QString& caption, const QFont& font, const QSize& box) const {
    return plainScale(wordWrap() ? keepMarksWithWords(caption) : caption, font, box);
}

double FittingLabel::plainScale(const QString& text, const QFont& font, const QSize& box) const {
    if (measured_.text != text || measured_.font != font || measured_.box != box) {
        QStaticText laidOut(text);
        laidOut.setTextFormat(Qt::PlainText);
        QTextOption option(alignment() & Qt::AlignHorizontal_Mask);
        option.setWrapMode(wordWrap() ? QTextOption::WordWrap : QTextOption::NoWrap);
        laidOut.setTextOption(option);
        laidOut.setTextWidth(wordWrap() ? box.width() : -1);
        laidOut.prepare(QTransform(), font);
        measured_ = Layout{text, font, box, laidOut};
    }
    return fitting::scaleInBox(measured_.laidOut.size(), QSizeF(box), wordWrap());
}

bool FittingLabel::fitsWhole(const QFont& font) const {
    return scale(caption_, font, room()) >= 1;
}

void FittingLabel::shareSize(const QList<FittingLabel*>& labels) {
    if (labels.isEmpty())
        return;
    const QFont& designed = labels.constFirst()->designed_;
    const QList<QFont> sizes = fitting::sizesOf(designed);
    // Each label's own fitting found the largest step at which its caption fits whole, and a
    // caption never takes more room at a smaller size: the largest at which all fit is the
    // smallest of those, and the floor where one is cut even there. Only a label fitted to
    // another design or room is measured again.
    qsizetype shared = 0;
    for (const FittingLabel* label : labels) {
        qsizetype at = label->elided_ ? sizes.size() - 1 : -1;
        for (qsizetype i = 0; at < 0 && i < sizes.size(); ++i)
            if (sizes[i].pointSizeF() == label->font().pointSizeF())
                at = i;
        if (at < 0 || label->designed_ != designed || label->fittedRoom_ != label->room()) {
            at = sizes.size() - 1;
            for (qsizetype i = shared; i < sizes.size(); ++i)
                if (label->fitsWhole(sizes[i])) {
                    at = i;
                    break;
                }
        }
        shared = std::max(shared, at);
    }
    for (FittingLabel* label : labels) {
        // A caption that fitted whole at a size at least the shared one fits there too: it is
        // shown there without being laid out again.
        const bool fits = !label->elided_ && label->designed_ == designed &&
                          label->fittedRoom_ == label->room() &&
                          label->font().pointSizeF() >= sizes[shared].pointSizeF();
        label->designed_ = sizes[shared];
        label->refit(fits);
    }
}

bool FittingLabel::event(QEvent* event) {
    // The whole of a caption held by its start is made for the tooltip when it is asked for.
    if (event->type() == QEvent::ToolTip && elided_ && !whole_ && toolTip().isEmpty())
        setToolTip(fitting::wholeTextTip(wholeSpoken()));
    return QLabel::event(event);
}

void FittingLabel::paintEvent(QPaintEvent* event) {
    if (!drawn_) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    const int m = margin();
    const QRect contents = contentsRect().adjusted(m, m, -m, -m);
    QPointF at = contents.topLeft();
    // One line kept to the right edge; wrapped lines are aligned in their layout.
    if (!wordWrap() && (alignment() & Qt::AlignRight))
        at.setX(contents.right() + 1 - drawn_->size().width());
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    painter.drawStaticText(at, *drawn_);
}

void FittingLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    if (sizing_ == Sizing::Fixed && room() != fittedRoom_)
        refit();
}

void FittingLabel::refit(bool fitsWhole) {
    // Resizing a self-sizing label comes back here.
    if (fitting_)
        return;
    fitting_ = true;
    const QSize box = room();
    fittedRoom_ = box;
    // A caption held by its start counts as long as it may be; the start grows as the
    // fitting asks for more of it.
    const qsizetype all = whole_ ? heldUnits_ : std::max(length_, heldUnits_ + 1);
    const auto measure = [&] {
        return fitting::fit(designed_, all, [&](const QFont& font, qsizetype kept) {
            reach(kept);
            const bool everything = whole_ && kept >= heldUnits_;
            return scale(everything ? caption_ : cut(caption_, kept), font, box);
        });
    };
    // A whole caption is fitted once for its font, room and screen: another label of the same
    // kind, a window made again, or one whose captions were fitted ahead, takes the fit known.
    const auto known = [&] {
        static QHash<QString, fitting::Fit> fits;
        const QString key = QString::number(typeid(*this).hash_code()) + u'|' + caption_ + u'|' +
                            designed_.key() + u'|' + QString::number(box.width()) + u'x' +
                            QString::number(box.height()) + u'|' + QString::number(logicalDpiY()) +
                            u'|' + QString::number(wordWrap()) + u'|' +
                            QString::number(int(alignment()));
        if (const auto found = fits.constFind(key); found != fits.constEnd())
            return *found;
        // The captions of the windows and the notes paged through: a few hundred at most.
        if (fits.size() >= 512)
            fits.clear();
        return *fits.insert(key, measure());
    };
    const fitting::Fit fit = fitsWhole && whole_ ? fitting::Fit{designed_, all}
                             : whole_            ? known()
                                                 : measure();
    const bool elided = !(whole_ && fit.kept >= heldUnits_);
    if (font() != fit.font)
        setFont(fit.font);
    const QString showing = elided ? cut(caption_, fit.kept) : caption_;
    const Qt::TextFormat format = formatOf(showing);
    if (textFormat() != format)
        setTextFormat(format);
    const QString text = shown(showing);
    setText(text);
    // A plain text is drawn from the layout that measured it, laid out once.
    drawn_.reset();
    if (format == Qt::PlainText) {
        plainScale(text, fit.font, box);
        drawn_ = measured_.laidOut;
    }

    // A screen reader and a mouse user both get the caption whole; a caption held by its
    // start is made whole only when they ask for it.
    const QString spokenHeld = spoken(caption_);
    if (accessibleName() != spokenHeld)
        setAccessibleName(spokenHeld);
    if (whole_) {
        describeOnDemand(this, nullptr);
        fitting::showWholeWhenElided(*this, spokenHeld, elided_, elided, description_);
    } else {
        if (!elided_)
            description_ = accessibleDescription();
        else if (accessibleDescription() != description_)
            setAccessibleDescription(description_);
        if (!toolTip().isEmpty())
            setToolTip(QString());
        describeOnDemand(this, [this] { return wholeSpoken(); });
    }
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
