#include "controls/FittingTextBox.h"

#include "controls/Contrast.h"
#include "controls/TextFitting.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// QLineEdit keeps this margin on each side of its text, and room for the cursor.
constexpr int InnerMargin = 2;
constexpr int CursorRoom = 1;
// WCAG 2 AAA contrast for normal text: the readings are what the window is for.
constexpr double ReadingContrast = 7.0;
// The smallest size a short reading takes, of its designed size: the readings of a window stay
// of one size to the eye.
constexpr double MinimumRatio = 0.75;

// The palette's own text colour, not its greyed one, against the box's disabled background;
// where a palette's text does not stand out from it by 7:1, black or white, whichever does.
QColor readingText(const QPalette& window) {
    const QColor background = window.color(QPalette::Disabled, QPalette::Base);
    const QColor text = window.color(QPalette::Active, QPalette::Text);
    if (contrast::ratio(text, background) >= ReadingContrast)
        return text;
    const QColor black(0, 0, 0);
    const QColor white(255, 255, 255);
    return contrast::ratio(black, background) >= contrast::ratio(white, background) ? black : white;
}

} // namespace

struct FittingTextBox::Group {
    QList<FittingTextBox*> boxes;
    // The readings' one size, in points; 0 before any reading.
    double shared = 0;
};

namespace {

// The first of the steps at or below `points`, the last when none is.
int stepAtOrBelow(const QList<QFont>& steps, double points) {
    for (int i = 0; i < steps.size(); ++i)
        if (steps[i].pointSizeF() <= points + 1e-9)
            return i;
    return int(steps.size()) - 1;
}

} // namespace

FittingTextBox::FittingTextBox(const QFont& designed, QWidget* parent)
    : QLineEdit(parent), designed_(designed), steps_(fitting::sizesOf(designed)) {
    setFont(designed_);
    makeLegible();
}

FittingTextBox::~FittingTextBox() {
    if (group_)
        group_->boxes.removeOne(this);
}

void FittingTextBox::shareSize(const QList<FittingTextBox*>& boxes) {
    auto group = std::make_shared<Group>();
    group->boxes = boxes;
    for (FittingTextBox* box : boxes)
        box->group_ = group;
}

QFont FittingTextBox::sharedFont() const {
    return steps_[stepAtOrBelow(steps_, group_ && group_->shared > 0 ? group_->shared
                                                                     : designed_.pointSizeF())];
}

int FittingTextBox::roomForText() const {
    return textRect().width();
}

QRect FittingTextBox::textRect() const {
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()
                               ->subElementRect(QStyle::SE_LineEditContents, &option, this)
                               .marginsRemoved(textMargins());
    return contents.adjusted(InnerMargin, 0, -InnerMargin - CursorRoom, 0);
}

double FittingTextBox::widthAt(const QString& text, int step) const {
    return QFontMetricsF(steps_[step], this).horizontalAdvance(text);
}

int FittingTextBox::oneLineStep(const QString& text) const {
    if (known_.text == text && known_.room == roomForText())
        return known_.line;
    known_ = Known{text, roomForText(), -1, {}, {}};
    const double room = known_.room + fitting::Tolerance;
    // Measured once, in the font the window's readings are designed in, whose engine the
    // window has set up already; a text's width goes with its size, so the other sizes are
    // reckoned from it, and one is measured only where hinting (a few per cent at most) could
    // decide it. Every size measured is a font the system matches and loads.
    double least = designed_.pointSizeF();
    if (group_)
        for (const FittingTextBox* box : group_->boxes)
            least = std::min(least, box->designed_.pointSizeF());
    const int reference = stepAtOrBelow(steps_, least);
    const double width = widthAt(text, reference);
    known_.oneLine[reference] = width <= room;
    const double points = steps_[reference].pointSizeF();
    for (int step = 0; step < steps_.size(); ++step) {
        const double likely = width * steps_[step].pointSizeF() / points;
        const bool fits = step == reference       ? width <= room
                          : likely <= room * 0.97 ? true
                          : likely <= room * 1.03 ? fitsOneLine(text, step)
                                                  : false;
        if (fits)
            return known_.line = step;
    }
    return known_.line = -1;
}

bool FittingTextBox::fitsOneLine(const QString& text, int step) const {
    oneLineStep(text);
    if (const auto known = known_.oneLine.find(step); known != known_.oneLine.end())
        return known->second;
    return known_.oneLine[step] = widthAt(text, step) <= roomForText() + fitting::Tolerance;
}

bool FittingTextBox::fitsTwoLines(const QString& text, int step) const {
    oneLineStep(text);
    if (const auto known = known_.twoLines.find(step); known != known_.twoLines.end())
        return known->second;
    const QRect box = textRect();
    const QFontMetricsF metrics(steps_[step], this);
    const QRectF used = metrics.boundingRect(QRectF(0, 0, box.width(), 1e6),
                                             Qt::AlignLeft | Qt::TextWordWrap, text);
    return known_.twoLines[step] =
               used.width() <= box.width() + fitting::Tolerance &&
               used.height() <=
                   std::min<double>(box.height(), 2 * metrics.lineSpacing()) + fitting::Tolerance;
}

FittingTextBox::Placement FittingTextBox::placementOf(const QString& text, double shared) const {
    if (shared <= 0)
        shared = designed_.pointSizeF();
    Placement placed{stepAtOrBelow(steps_, shared), false, text};
    // A long reading shrinks no further than the readings stay of one size to the eye.
    const int last = stepAtOrBelow(steps_, std::max(fitting::FloorPoints, MinimumRatio * shared));
    const int line = text.isEmpty() ? 0 : oneLineStep(text);
    // Where a size was reckoned, not measured, the size shown is measured: hinting (Windows
    // rounds each glyph's advance to whole pixels) may take a reckoned fit away.
    const auto oneLine = [&](int step) {
        return text.isEmpty() || (line >= 0 && line <= step && fitsOneLine(text, step));
    };
    // Short readings fit at the shared size; a longer one takes a second line, then smaller
    // sizes, and is cut only at the smallest.
    if (oneLine(placed.step))
        return placed;
    for (; placed.step <= last; ++placed.step) {
        if (oneLine(placed.step))
            return placed;
        if (fitsTwoLines(text, placed.step)) {
            placed.wrapped = true;
            return placed;
        }
    }
    placed.step = last;
    // As many characters kept as fit at that size: more never take less room.
    const QFontMetricsF metrics(steps_[last], this);
    const double room = roomForText() + fitting::Tolerance;
    qsizetype kept = 0;
    qsizetype tooMany = text.size();
    while (tooMany - kept > 1) {
        const qsizetype middle = kept + (tooMany - kept) / 2;
        const bool fits =
            metrics.horizontalAdvance(fitting::elided(text, middle, Qt::ElideMiddle)) <= room;
        (fits ? kept : tooMany) = middle;
    }
    placed.shown = fitting::elided(text, kept, Qt::ElideMiddle);
    return placed;
}

double FittingTextBox::sharedSize(const QList<FittingTextBox*>& boxes,
                                  QString FittingTextBox::*reading) {
    // The largest size at which every short reading of the window fits on one line, a short
    // one being one that fits within a quarter below its designed size.
    double shared = 0;
    for (const FittingTextBox* box : boxes) {
        // A box not filled yet counts with the reading its rehearsal measured, so that a
        // press that fills the boxes one by one does not show the first ones at a size the
        // later ones then take away.
        const QString& text = (box->*reading).isEmpty() ? box->rehearsed_ : box->*reading;
        if (text.isEmpty())
            continue;
        const double designed = box->designed_.pointSizeF();
        const int line = box->oneLineStep(text);
        const double points = line >= 0 ? box->steps_[line].pointSizeF() : 0;
        const double fits = points >= MinimumRatio * designed ? points : designed;
        shared = shared == 0 ? fits : std::min(shared, fits);
    }
    return shared;
}

void FittingTextBox::showAt(double shared) {
    const bool wasElided = isElided();
    const Placement placed = placementOf(reading_, shared);
    // The font before the text, so that the box lays its text out once.
    if (font() != steps_[placed.step])
        setFont(steps_[placed.step]);
    if (text() != reading_) {
        setText(reading_);
        // The start of the text is what a reader needs; keep it in view.
        setCursorPosition(0);
    }
    wrapped_ = placed.wrapped;
    shown_ = placed.shown;
    elided_ = shown_ != reading_;
    fitting::showWholeWhenElided(*this, reading_, wasElided, elided_, description_);
    update();
}

void FittingTextBox::setFittedText(const QString& text) {
    const QList<FittingTextBox*> boxes = group_ ? group_->boxes : QList<FittingTextBox*>{this};
    if (rehearsing_) {
        // Measured now, kept for the press that shows it.
        rehearsed_ = text;
        oneLineStep(text);
        return;
    }
    // A box shows the same reading again as it was already fitted.
    if (text == reading_)
        return;
    reading_ = text;
    const double shared = sharedSize(boxes, &FittingTextBox::reading_);
    const bool changed = group_ && shared != group_->shared;
    if (group_)
        group_->shared = shared;
    for (FittingTextBox* box : boxes)
        if (box == this || changed)
            box->showAt(shared);
}

void FittingTextBox::endRehearsal(const QList<FittingTextBox*>& boxes) {
    // Each rehearsed reading drawn once where no one sees it, in the font it will be shown in,
    // so that its size is set up and its glyphs are drawn; the measures are kept.
    const double shared = sharedSize(boxes, &FittingTextBox::rehearsed_);
    QImage image(1, 1, QImage::Format_RGB32);
    QPainter painter(&image);
    for (FittingTextBox* box : boxes) {
        box->rehearsing_ = false;
        if (box->rehearsed_.isEmpty())
            continue;
        const Placement placed = box->placementOf(box->rehearsed_, shared);
        painter.setFont(box->steps_[placed.step]);
        painter.drawText(QPointF(0, 0), placed.shown);
    }
}

void FittingTextBox::paintEvent(QPaintEvent* event) {
    if (!isElided() && !wrapped_) {
        QLineEdit::paintEvent(event);
        drawOutline();
        return;
    }
    // The box's own frame and background, and the reading where its text would stand: on two
    // lines, or elided on one.
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    const QRect contents = textRect();
    painter.setClipRect(contents);
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(contents, Qt::AlignLeft | Qt::AlignVCenter | (wrapped_ ? Qt::TextWordWrap : 0),
                     shown_);
    painter.end();
    drawOutline();
}

void FittingTextBox::drawOutline() {
    // The style's outline is a shade of the window's colour, which on a black or nearly black
    // window is black too: the box then gets an outline of its own that stands out by 3:1.
    const QColor window = this->window()->palette().color(QPalette::Window);
    if (contrast::ratio(window, window.darker(140)) >= 1.5)
        return;
    QPainter painter(this);
    const QColor line = contrast::standingOut(palette().color(QPalette::Mid), {window}, 3.0);
    painter.setPen(QPen(line, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void FittingTextBox::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        makeLegible();
}

void FittingTextBox::makeLegible() {
    const QPalette window = this->window()->palette();
    QPalette own = palette();
    own.setColor(QPalette::Disabled, QPalette::Text, readingText(window));
    // The background the text was chosen against is the one drawn, on every style: Windows'
    // own draws a box from its theme unless the box's palette names its Base.
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        own.setColor(group, QPalette::Base, window.color(group, QPalette::Base));
    if (own == palette() && own.resolveMask() == palette().resolveMask())
        return;
    setPalette(own);
}

} // namespace velmora
