#pragma once

#include "controls/TextFitting.h"

#include <QLineEdit>
#include <map>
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
    // While rehearsing, setFittedText only measures the reading and keeps the measure for the
    // press that shows it, and the box shows what it showed. endRehearsal then draws each
    // rehearsed reading once where no one sees it, in the font it will be shown in, so that the
    // press meets nothing for the first time.
    void setRehearsing(bool rehearsing) { rehearsing_ = rehearsing; }
    static void endRehearsal(const QList<FittingTextBox*>& boxes);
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
    struct Placement {
        int step;
        bool wrapped;
        QString shown;
    };
    // The first step of the designed font (0: the designed size, each next one half a point
    // smaller) at which a text fits on one line; -1 when none does.
    int oneLineStep(const QString& text) const;
    bool fitsOneLine(const QString& text, int step) const;
    bool fitsTwoLines(const QString& text, int step) const;
    // How a text is shown beside readings of the shared size: at that size, or as near it as
    // the text allows.
    Placement placementOf(const QString& text, double shared) const;
    static double sharedSize(const QList<FittingTextBox*>& boxes, QString FittingTextBox::*reading);
    void showAt(double shared);
    double widthAt(const QString& text, int step) const;
    QRect textRect() const;
    void drawOutline();
    void makeLegible();

    QFont designed_;
    QList<QFont> steps_;
    // The reading, and what of it the box draws.
    QString reading_;
    QString shown_;
    QString description_;
    std::shared_ptr<Group> group_;
    // The measures of the last text measured, kept until another is: a press shows the text
    // its rehearsal measured, and a fitting asks for the same measure more than once.
    struct Known {
        QString text;
        int room = -1;
        int line = -1;
        std::map<int, bool> oneLine;
        std::map<int, bool> twoLines;
    };
    mutable Known known_;
    // The reading the rehearsal measured, until the box shows one.
    QString rehearsed_;
    bool elided_ = false;
    bool wrapped_ = false;
    bool rehearsing_ = false;
};

} // namespace velmora
