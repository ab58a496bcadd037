#include "runtime/FittingTextBox.h"

#include "runtime/TextFitting.h"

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

FittingTextBox::FittingTextBox(const QFont& designed, QWidget* parent)
    : QLineEdit(parent), designed_(designed) {
    setFont(designed_);
    makeLegible();
}

int FittingTextBox::roomForText() const {
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()
                               ->subElementRect(QStyle::SE_LineEditContents, &option, this)
                               .marginsRemoved(textMargins());
    return contents.width() - 2 * InnerMargin - CursorRoom;
}

fitting::Fit FittingTextBox::fitOf(const QString& text) const {
    const double room = roomForText();
    return fitting::fit(designed_, text.size(), [&](const QFont& font, qsizetype kept) {
        const QString candidate = fitting::elided(text, kept, Qt::ElideMiddle);
        return fitting::scaleInBox(
            QSizeF(QFontMetricsF(font, this).horizontalAdvance(candidate), 0), QSizeF(room, 0),
            false);
    });
}

void FittingTextBox::setFittedText(const QString& text) {
    if (rehearsing_) {
        const fitting::Fit fit = fitOf(text);
        // Drawn once where no one sees it, as the box draws its text: on an opaque image.
        QImage image(1, 1, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.setFont(fit.font);
        painter.drawText(QPointF(0, 0), fitting::elided(text, fit.kept, Qt::ElideMiddle));
        return;
    }
    // A box shows the same reading again at the size it was already fitted to.
    if (text == this->text())
        return;
    const bool wasElided = isElided();
    const fitting::Fit fit = fitOf(text);
    // The font before the text, so that the box lays its text out once.
    if (fit.font != font())
        setFont(fit.font);
    setText(text);
    shown_ = fitting::elided(text, fit.kept, Qt::ElideMiddle);
    fitting::showWholeWhenElided(*this, text, wasElided, isElided(), description_);
    // The start of the text is what a reader needs; keep it in view.
    setCursorPosition(0);
    update();
}

void FittingTextBox::paintEvent(QPaintEvent* event) {
    if (!isElided()) {
        QLineEdit::paintEvent(event);
        return;
    }
    // The box's own frame and background, and the elided reading where its text would stand.
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    const QRect contents = style()
                               ->subElementRect(QStyle::SE_LineEditContents, &panel, this)
                               .marginsRemoved(textMargins())
                               .adjusted(InnerMargin, 0, -InnerMargin, 0);
    painter.setClipRect(contents);
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(contents, Qt::AlignLeft | Qt::AlignVCenter, shown_);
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
