#pragma once

#include "controls/FittingLabel.h"

namespace velmora {

// A label whose caption marks access keys with ampersands, as window labels do: a single "&"
// is not shown and underlines the character after it, and "&&" shows one "&". Everything
// else, blanks and line breaks included, is shown as it stands; the text wraps at word
// boundaries inside the part of the label's box that its container shows, and a caption that
// does not fit there is made to fit as every label's is (smaller, then cut with "…").
class CaptionLabel : public FittingLabel {
public:
    CaptionLabel(const QFont& designed, QWidget* parent);

    // The rich text that shows a caption this way.
    static QString richText(QStringView caption);

protected:
    qsizetype units(const QString& caption) const override;
    QString cut(const QString& caption, qsizetype kept) const override;
    QString shown(const QString& caption) const override;
    QString spoken(const QString& caption) const override;
    Qt::TextFormat formatOf(const QString& caption) const override;
    double scale(const QString& caption, const QFont& font, const QSize& box) const override;
};

} // namespace velmora
