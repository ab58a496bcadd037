#include "controls/FittingTextBox.h"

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

// Relative luminance after WCAG 2.
double luminance(const QColor& colour) {
    const auto linear = [](double channel) {
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The palette's own text colour, not its greyed one, against the box's disabled background;
// where a palette's text does not stand out from it by 7:1, black or white, whichever does.
QColor readingText(const QPalette& window) {
    const QColor background = window.color(QPalette::Disabled, QPalette::Base);
    const QColor text = window.color(QPalette::Active, QPalette::Text);
    if (contrast(text, background) >= ReadingContrast)
        return text;
    const QColor black(0, 0, 0);
    const QColor white(255, 255, 255);
    return contrast(black, background) >= contrast(white, background) ? black : white;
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

double FittingTextBox::widthAt(int step) const {
    return QFontMetricsF(steps_[step], this).horizontalAdvance(reading_);
}

int FittingTextBox::oneLineStep() {
    if (measured_)
        return lineStep_;
    measured_ = true;
    const double room = roomForText() + fitting::Tolerance;
    const int last = int(steps_.size()) - 1;
    const double designedWidth = widthAt(0);
    if (designedWidth <= room)
        return lineStep_ = 0;
    // A text's width goes with its size: the one measure points to the step that fits, and
    // its neighbours settle it, so that each step measured is a font set up for it.
    const double wanted = designed_.pointSizeF() * room / designedWidth;
    int step = last;
    for (int i = 1; i < last; ++i)
        if (steps_[i].pointSizeF() <= wanted) {
            step = i;
            break;
        }
    if (widthAt(step) <= room) {
        while (step > 1 && widthAt(step - 1) <= room)
            --step;
        return lineStep_ = step;
    }
    while (++step <= last)
        if (widthAt(step) <= room)
            return lineStep_ = step;
    return lineStep_ = -1;
}

bool FittingTextBox::fitsTwoLines(const QFont& font) const {
    const QRect box = textRect();
    const QFontMetricsF metrics(font, this);
    const QRectF used = metrics.boundingRect(QRectF(0, 0, box.width(), 1e6),
                                             Qt::AlignLeft | Qt::TextWordWrap, reading_);
    return used.width() <= box.width() + fitting::Tolerance &&
           used.height() <=
               std::min<double>(box.height(), 2 * metrics.lineSpacing()) + fitting::Tolerance;
}

void FittingTextBox::showAt(double shared) {
    const bool wasElided = isElided();
    if (shared <= 0)
        shared = designed_.pointSizeF();
    int step = stepAtOrBelow(steps_, shared);
    // A long reading shrinks no further than the readings stay of one size to the eye.
    const int last = stepAtOrBelow(steps_, std::max(fitting::FloorPoints, MinimumRatio * shared));
    bool wrapped = false;
    QString shown = reading_;
    const int line = oneLineStep();
    // Short readings fit at the shared size; a longer one takes a second line, then smaller
    // sizes, and is cut only at the smallest.
    if (line < 0 || line > step) {
        for (; step <= last; ++step) {
            if (line >= 0 && line <= step)
                break;
            if (fitsTwoLines(steps_[step])) {
                wrapped = true;
                break;
            }
        }
        if (step > last) {
            step = last;
            // As many characters kept as fit at that size: more never take less room.
            const QFontMetricsF metrics(steps_[last], this);
            const double room = roomForText() + fitting::Tolerance;
            qsizetype kept = 0;
            qsizetype tooMany = reading_.size();
            while (tooMany - kept > 1) {
                const qsizetype middle = kept + (tooMany - kept) / 2;
                const bool fits = metrics.horizontalAdvance(
                                      fitting::elided(reading_, middle, Qt::ElideMiddle)) <= room;
                (fits ? kept : tooMany) = middle;
            }
            shown = fitting::elided(reading_, kept, Qt::ElideMiddle);
        }
    }
    // The font before the text, so that the box lays its text out once.
    if (font() != steps_[step])
        setFont(steps_[step]);
    if (text() != reading_) {
        setText(reading_);
        // The start of the text is what a reader needs; keep it in view.
        setCursorPosition(0);
    }
    wrapped_ = wrapped;
    shown_ = shown;
    elided_ = shown_ != reading_;
    fitting::showWholeWhenElided(*this, reading_, wasElided, elided_, description_);
    update();
}

void FittingTextBox::setFittedText(const QString& text) {
    // A box shows the same reading again as it was already fitted.
    if (text == reading_ && !rehearsing_)
        return;
    const QString before = reading_;
    const int beforeStep = lineStep_;
    reading_ = text;
    measured_ = false;
    // The shared size: the largest at which every short reading of the window fits on one
    // line, a short one being one that fits within a quarter below its designed size.
    const QList<FittingTextBox*> boxes = group_ ? group_->boxes : QList<FittingTextBox*>{this};
    double shared = 0;
    for (FittingTextBox* box : boxes) {
        if (box->reading_.isEmpty())
            continue;
        const QFont& designed = box->designed_;
        const int line = box->oneLineStep();
        const double points = line >= 0 ? box->steps_[line].pointSizeF() : 0;
        const double fits =
            points >= MinimumRatio * designed.pointSizeF() ? points : designed.pointSizeF();
        shared = shared == 0 ? fits : std::min(shared, fits);
    }
    if (rehearsing_) {
        // What showing it would set up, drawn once where no one sees it; the box keeps what it
        // shows.
        QImage image(1, 1, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.setFont(steps_[stepAtOrBelow(steps_, shared)]);
        painter.drawText(QPointF(0, 0), text);
        painter.end();
        reading_ = before;
        lineStep_ = beforeStep;
        measured_ = true;
        return;
    }
    const bool changed = group_ && shared != group_->shared;
    if (group_)
        group_->shared = shared;
    for (FittingTextBox* box : boxes)
        if (box == this || changed)
            box->showAt(shared);
}

void FittingTextBox::paintEvent(QPaintEvent* event) {
    if (!isElided() && !wrapped_) {
        QLineEdit::paintEvent(event);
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
}

void FittingTextBox::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        makeLegible();
}

void FittingTextBox::makeLegible() {
    const QPalette window = this->window()->palette();
    const QColor text = readingText(window);
    if (palette().color(QPalette::Disabled, QPalette::Text) == text)
        return;
    QPalette own = palette();
    own.setColor(QPalette::Disabled, QPalette::Text, text);
    setPalette(own);
}

} // namespace velmora
