#pragma once

#include <QFrame>

namespace velmora {

// A line across a window, drawn in the window's text colour: a style sheet that recolours the
// window's background recolours the text too, so the line never takes the colour of the
// ground it crosses. Announced to a screen reader as a separator.
class Separator : public QFrame {
public:
    explicit Separator(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace velmora
