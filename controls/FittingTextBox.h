#pragma once

#include "controls/TextFitting.h"

#include <QLineEdit>

namespace velmora {

// A read-only text box that never shows a cut reading: a disabled box cannot be scrolled, so a
// reading too wide for it is shown in a smaller size of the box's designed font (same family
// and weight), down to the smallest legible size, and is then elided in the middle, with the
// whole reading as the box's tooltip and accessible description. Readings that fit keep the
// designed size. The box's text is always the whole reading. The box stays disabled, but its
// text is the palette's text colour, not the greyed one, at 7:1 contrast or more against the
// box's background in every palette.
class FittingTextBox : public QLineEdit {
public:
    FittingTextBox(const QFont& designed, QWidget* parent);

    void setFittedText(const QString& text);
    // While rehearsing, setFittedText only makes ready what showing the text would take (the
    // font of the size it fits at and the glyphs it is drawn with) and the box keeps what it
    // shows, so that showing the text later meets nothing for the first time.
    void setRehearsing(bool rehearsing) { rehearsing_ = rehearsing; }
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
    fitting::Fit fitOf(const QString& text) const;

    QFont designed_;
    QString shown_;
    QString description_;
    bool rehearsing_ = false;
};

} // namespace velmora
