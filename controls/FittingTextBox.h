#pragma once

#include "controls/TextFitting.h"

#include <QLineEdit>
#include <memory>

namespace velmora {

// A read-only text box that never shows a cut reading: a disabled box cannot be scrolled. The
// boxes of a window share one size (shareSize): the largest step of their designed fonts at
// which every short reading fits its box on one line, a short one being one that fits within a
// quarter below its designed size. A reading too long for that wraps to a second line in its
// box, then steps down in size (same family and weight), but not below three quarters of the
// shared size nor below the smallest legible size, and is elided in the middle only as the last
// resort, with the whole reading as the box's tooltip and accessible description. The box's text is
// always the whole reading. The box stays disabled, but its text is the palette's text colour, not
// the greyed one, at 7:1 contrast or more against the box's background in every palette.
class FittingTextBox : public QLineEdit {
public:
    FittingTextBox(const QFont& designed, QWidget* parent);
    ~FittingTextBox() override;

    // Makes the boxes one window's: they share one step of their designed fonts from then on.
    static void shareSize(const QList<FittingTextBox*>& boxes);

    void setFittedText(const QString& text);
    // While rehearsing, setFittedText only makes ready what showing the text would take (the
    // font of the size it fits at and the glyphs it is drawn with) and the box keeps what it
    // shows, so that showing the text later meets nothing for the first time.
    void setRehearsing(bool rehearsing) { rehearsing_ = rehearsing; }
    const QFont& designedFont() const { return designed_; }
    // The width in pixels that the text may take on one line.
    int roomForText() const;
    // The reading as the box draws it: whole, or elided.
    QString shownText() const { return shown_; }
    bool isElided() const { return elided_; }
    // Whether the reading is drawn on two lines.
    bool isWrapped() const { return wrapped_; }
    // The designed font at the size the window's readings share.
    QFont sharedFont() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Group;
    // The first step of the designed font (0: the designed size, each next one half a point
    // smaller) at which the reading fits on one line; -1 when none does. Measured once for
    // each reading.
    int oneLineStep();
    // Shows the reading at the window's shared size, or as near it as the reading allows.
    void showAt(double shared);
    bool fitsTwoLines(const QFont& font) const;
    double widthAt(int step) const;
    QRect textRect() const;
    void makeLegible();

    QFont designed_;
    QList<QFont> steps_;
    // The reading, and what of it the box draws.
    QString reading_;
    QString shown_;
    QString description_;
    std::shared_ptr<Group> group_;
    // The one-line step of the reading held, once measured (see oneLineStep).
    int lineStep_ = 0;
    bool measured_ = true;
    bool elided_ = false;
    bool wrapped_ = false;
    bool rehearsing_ = false;
};

} // namespace velmora
