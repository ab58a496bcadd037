#pragma once

#include <QFont>
#include <QList>
#include <QSizeF>
#include <QString>
#include <functional>

class QPaintDevice;
class QWidget;

// How a text is made to fit the box it is drawn in, for text boxes and labels alike: a text
// that does not fit is drawn in smaller sizes of its designed font (same family and weight),
// half a point at a time, but not below the smallest legible size; a text that still does not
// fit is elided with "…", and the control gives the whole text as its tooltip and accessible
// description. Texts that fit keep the designed size.
namespace velmora::fitting {

inline constexpr double StepPoints = 0.5;
inline constexpr double FloorPoints = 7.0;
inline constexpr QChar Ellipsis = QChar(0x2026);
// Layouts are measured in fractions of a pixel; a text that ends exactly on the box's edge fits.
inline constexpr double Tolerance = 0.01;

// How the text, cut to `kept` of its units (all of them: the whole text, unmarked), stands in
// its box when drawn in `font`: 1 or more when it fits; below 1, about the factor its font
// would have to shrink by to fit. The factor only guides the search: every size chosen has
// been measured to fit.
using Scale = std::function<double(const QFont& font, qsizetype kept)>;

struct Fit {
    QFont font;
    qsizetype kept = 0;
};

// The designed font when the whole text fits; otherwise the largest step down that fits;
// otherwise the floor size with as many units kept as fit (none: the mark alone).
Fit fit(const QFont& designed, qsizetype units, const Scale& scale);

// Every font fit() can give a text designed in `designed`, largest first: the designed size,
// each step down and the floor. Asking for them ahead of a fitting makes it cheap.
QList<QFont> sizesOf(const QFont& designed);

// A plain text cut to `kept` characters and marked: its start (Qt::ElideRight) or its start
// and its end (Qt::ElideMiddle). A pair of surrogates is never split.
QString elided(const QString& text, qsizetype kept, Qt::TextElideMode mode);

// How a text laid out at `used` stands in a box of `box` (see Scale); `wraps` when its lines
// wrap, so that a smaller font takes fewer lines as well as narrower ones.
double scaleInBox(const QSizeF& used, const QSizeF& box, bool wraps);

// How a plain text drawn with `flags` (alignment, Qt::TextWordWrap) in a box of `box` stands
// in it (see Scale), as a label or a painter lays it out on `device`.
double scaleOfText(const QString& text, const QFont& font, const QPaintDevice* device,
                   const QSizeF& box, int flags);

// The tooltip that shows a whole text, wrapped to a readable width however long it is.
QString wholeTextTip(const QString& text);

// While a control's text is elided, the whole text (`whole`, as a reader speaks it) is its
// tooltip and accessible description; once it shows whole again, the description it had
// before comes back. `wasElided` and `elided` are the states before and after the fitting;
// `description` keeps the control's own description in between. Nothing is set that already
// holds, so a refitting that changes nothing sends a reader no event.
void showWholeWhenElided(QWidget& control, const QString& whole, bool wasElided, bool elided,
                         QString& description);

} // namespace velmora::fitting
