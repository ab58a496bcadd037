#pragma once

#include <QLabel>
#include <QStaticText>
#include <functional>
#include <optional>

namespace velmora {

// A label that never shows a clipped caption. A fixed-size label wraps its caption at word
// boundaries inside its box (the part of it its container shows); a self-sizing label keeps
// its caption on one line and takes the caption's size, keeping the edge its alignment names
// (left or right) and never reaching past its container's contents. A caption that does not
// fit steps its font down and is then elided at the end, as TextFitting.h sets out. A mark of
// punctuation standing alone after a blank (" :") stays on the line of the word before it.
class FittingLabel : public QLabel {
public:
    enum class Sizing { Fixed, ToText };

    FittingLabel(const QFont& designed, Sizing sizing, QWidget* parent);

    // The caption, or as much of its start as the label has taken (see below).
    QString caption() const { return caption_; }
    void setCaption(const QString& caption);
    // A caption handed over by its start, for one that may be far longer than any box shows
    // (a note of a file): `start(most, whole)` gives its first `most` characters (one fewer
    // rather than split a pair of surrogates), all of it when `most` is negative or the
    // caption shorter, and sets `*whole` (when given) to whether that is all of it. `length`
    // is at least the caption's length. The label takes longer starts as its fitting asks;
    // the whole caption is made only when a tooltip or a screen reader asks for it.
    using Start = std::function<QString(qsizetype most, bool* whole)>;
    void setCaption(qsizetype length, Start start);
    const QFont& designedFont() const { return designed_; }
    Sizing sizing() const { return sizing_; }
    bool isElided() const { return elided_; }
    // Gives the labels one designed size: the largest step of their designed font at which
    // every caption fits whole, not below the floor. A caption that does not fit even there
    // is elided on its own.
    static void shareSize(const QList<FittingLabel*>& labels);
    // Whether the caption fits whole in its room when drawn in `font`.
    bool fitsWhole(const QFont& font) const;
    // The room the caption may take: the visible part of a fixed label's contents, or the
    // room from a self-sizing label's anchored edge to its container's far edge.
    QSize room() const;

protected:
    // How a caption is measured, cut and shown; a label whose captions carry markup (access
    // keys) replaces these. The defaults take the caption as plain text.
    virtual qsizetype units(const QString& caption) const;
    virtual QString cut(const QString& caption, qsizetype kept) const;
    virtual QString shown(const QString& caption) const;
    virtual QString spoken(const QString& caption) const;
    // The format the label shows a caption in, as shown() makes it: plain text, so that
    // markup in a caption (a user's name) is shown as it stands.
    virtual Qt::TextFormat formatOf(const QString& caption) const;
    // How the caption stands in `box` when drawn in `font`, as fitting::Scale says.
    virtual double scale(const QString& caption, const QFont& font, const QSize& box) const;

    // How a plain text shown as it stands (shown() already applied) stands in `box` when
    // drawn in `font`; the layout measured is kept, and drawn if it is the one shown.
    double plainScale(const QString& text, const QFont& font, const QSize& box) const;

    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Fits the caption to the room; `fitsWhole` when it is known to fit whole at the designed
    // size, so that it need not be measured.
    void refit(bool fitsWhole = false);
    // Takes longer starts of a caption handed over by its start until the one held has more
    // than `kept` units or is the whole caption.
    void reach(qsizetype kept);
    QString wholeSpoken() const;

    QFont designed_;
    Sizing sizing_;
    QString caption_;
    Start start_;
    qsizetype length_ = 0;
    // Whether caption_ is the whole caption, and its units.
    bool whole_ = true;
    qsizetype heldUnits_ = 0;
    QString description_;
    // The plain text laid out as it is drawn: measured once, drawn from the same layout.
    struct Layout {
        QString text;
        QFont font;
        QSize box;
        QStaticText laidOut;
    };
    mutable Layout measured_;
    std::optional<QStaticText> drawn_;
    QSize fittedRoom_;
    bool elided_ = false;
    bool fitting_ = false;
};

} // namespace velmora
