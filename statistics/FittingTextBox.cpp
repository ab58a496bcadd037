#include "FittingTextBox.h"

#include <QFontMetricsF>
#include <QStyle>
#include <QStyleOptionFrame>

namespace velmora {

namespace {
// Steps of the font size, and the size below which a text is no longer legible anyway.
constexpr double StepPoints = 0.5;
constexpr double SmallestPoints = 4.0;
// QLineEdit keeps this margin on each side of its text, and room for the cursor.
constexpr int InnerMargin = 2;
constexpr int CursorRoom = 1;
} // namespace

FittingTextBox::FittingTextBox(const QFont& designed, QWidget* parent)
    : QLineEdit(parent), designed_(designed) {
    setFont(designed_);
}

int FittingTextBox::roomForText() const {
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()
                               ->subElementRect(QStyle::SE_LineEditContents, &option, this)
                               .marginsRemoved(textMargins());
    return contents.width() - 2 * InnerMargin - CursorRoom;
}

void FittingTextBox::setFittedText(const QString& text) {
    // A box shows the same reading again at the size it was already fitted to.
    if (text == this->text())
        return;
    setText(text);
    const int room = roomForText();
    QFont font = designed_;
    while (QFontMetricsF(font).horizontalAdvance(text) > room &&
           font.pointSizeF() - StepPoints >= SmallestPoints)
        font.setPointSizeF(font.pointSizeF() - StepPoints);
    if (font != this->font())
        setFont(font);
    // The start of the text is what a reader needs; keep it in view.
    setCursorPosition(0);
}

} // namespace velmora
