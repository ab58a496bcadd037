#pragma once

#include <QLabel>

namespace velmora {

// A label whose caption marks access keys with ampersands, as window labels do: a single "&"
// is not shown and underlines the character after it, and "&&" shows one "&". Everything
// else, blanks and line breaks included, is shown as it stands; the text wraps at word
// boundaries inside the label's box and what does not fit is cut off.
class CaptionLabel : public QLabel {
public:
    explicit CaptionLabel(QWidget* parent = nullptr);

    QString caption() const { return caption_; }
    void setCaption(const QString& caption);

    // The rich text that shows a caption this way.
    static QString richText(QStringView caption);

private:
    QString caption_;
};

} // namespace velmora
