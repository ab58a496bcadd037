#pragma once

#include <QLabel>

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

    QString caption() const { return caption_; }
    void setCaption(const QString& caption);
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
    virtual bool fits(const QString& caption, const QFont& font, const QSize& box) const;

    void resizeEvent(QResizeEvent* event) override;

private:
    void refit();

    QFont designed_;
    Sizing sizing_;
    QString caption_;
    QString description_;
    QSize fittedRoom_;
    bool elided_ = false;
    bool fitting_ = false;
};

} // namespace velmora
