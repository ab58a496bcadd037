#pragma once

#include <QColor>
#include <initializer_list>

// Contrast after WCAG 2: a text wants 4.5:1 or 7:1 against its ground, a mark of state (a focus
// ring, a control's outline) 3:1 against what is around it.
namespace velmora::contrast {

// Relative luminance.
double luminance(const QColor& colour);
// The contrast ratio of two colours, from 1 to 21.
double ratio(const QColor& a, const QColor& b);

// The colour of `preferred`'s hue and saturation, of the lightness nearest to its own, that
// stands out by `least` from every ground; where no lightness does, the one that stands out
// most from the ground it stands out least from.
QColor standingOut(const QColor& preferred, std::initializer_list<QColor> grounds, double least);

} // namespace velmora::contrast
