#pragma once

#include <QLineEdit>

namespace velmora {

// A read-only text box that never shows a cut reading: a disabled box cannot be scrolled, so a
// text too wide for it is shown in a smaller size of the box's designed font (same family and
// weight) until it fits. Texts that fit keep the designed size.
class FittingTextBox : public QLineEdit {
public:
    FittingTextBox(const QFont& designed, QWidget* parent);

    void setFittedText(const QString& text);
    const QFont& designedFont() const { return designed_; }
    // The width in pixels that the text may take.
    int roomForText() const;

private:
    QFont designed_;
};

} // namespace velmora
