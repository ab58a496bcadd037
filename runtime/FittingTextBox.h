#pragma once

#include <QLineEdit>

namespace velmora {

// A read-only text box that never shows a cut reading: a disabled box cannot be scrolled, so a
// reading too wide for it is shown in a smaller size of the box's designed font (same family
// and weight), down to the smallest legible size, and is then elided in the middle, with the
// whole reading as the box's tooltip and accessible description. Readings that fit keep the
// designed size. The box's text is always the whole reading. Its text is drawn with at least
// 4.5:1 contrast against its background in the window's palette, in the palette's greyed
// style, so that it still reads as not editable.
class FittingTextBox : public QLineEdit {
public:
    FittingTextBox(const QFont& designed, QWidget* parent);

    void setFittedText(const QString& text);
    const QFont& designedFont() const { return designed_; }
    // The width in pixels that the text may take.
    int roomForText() const;
    // The reading as the box draws it: whole, or elided.
    QString shownText() const { return shown_; }
    bool isElided() const { return shown_ != text(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void makeLegible();

    QFont designed_;
    QString shown_;
    QString description_;
};

} // namespace velmora
