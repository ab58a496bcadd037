#include "runtime/TextFitting.h"

#include "runtime/Characters.h"

#include <QFontMetricsF>
#include <QTextDocument>
#include <QWidget>
#include <algorithm>

namespace velmora::fitting {

namespace {

// Layouts are measured in fractions of a pixel; a text that ends exactly on the box's edge fits.
constexpr double Tolerance = 0.01;

// The first number of units tried when a text is cut: about what a small box holds.
constexpr qsizetype FirstProbe = 16;

// More units than any reading or caption of this program's boxes holds.
constexpr qsizetype LongText = 4096;

} // namespace

Fit fit(const QFont& designed, qsizetype units, const Fits& fits) {
    const double points = designed.pointSizeF();
    const double floor = std::min(FloorPoints, points);
    QFont smallest = designed;
    if (points > floor)
        smallest.setPointSizeF(floor);
    // The most units that fit at the floor lie between `kept`, which fits (none kept: the
    // mark alone is always shown), and `tooMany`, which does not: more units never take less
    // room, nor does a text at a larger size.
    qsizetype kept = 0;
    qsizetype tooMany = units;
    // Doubling from a few units keeps every measure within twice what fits, however long the
    // text.
    const auto doubleUp = [&](qsizetype from, qsizetype below) {
        for (qsizetype probe = from; probe < below; probe *= 2) {
            if (!fits(smallest, probe)) {
                tooMany = probe;
                return;
            }
            kept = probe;
        }
    };
    // A text far longer than any box holds (a long note) is not laid out whole: a start of it
    // that does not fit at the floor shows that no size holds it all.
    if (units > LongText)
        doubleUp(FirstProbe, units / 2 + 1);
    if (tooMany == units) {
        if (fits(designed, units))
            return {designed, units};
        // A text too long for the smallest size is not laid out at every step.
        if (points > floor && fits(smallest, units)) {
            // Between the designed size, which does not fit, and the floor, which does: a text
            // never takes more room at a smaller size, so the largest step that fits is found
            // by halving, each measure a layout of the whole text.
            const QList<QFont> sizes = sizesOf(designed);
            qsizetype tooLarge = 0;              // sizes[0] is the designed size
            qsizetype fitsAt = sizes.size() - 1; // the floor
            while (fitsAt - tooLarge > 1) {
                const qsizetype middle = tooLarge + (fitsAt - tooLarge) / 2;
                if (fits(sizes[middle], units))
                    fitsAt = middle;
                else
                    tooLarge = middle;
            }
            return {sizes[fitsAt], units};
        }
        doubleUp(kept > 0 ? 2 * kept : FirstProbe, units);
    }
    while (tooMany - kept > 1) {
        const qsizetype middle = kept + (tooMany - kept) / 2;
        if (fits(smallest, middle))
            kept = middle;
        else
            tooMany = middle;
    }
    return {smallest, kept};
}

QList<QFont> sizesOf(const QFont& designed) {
    QList<QFont> fonts{designed};
    const double points = designed.pointSizeF();
    const double floor = std::min(FloorPoints, points);
    if (points <= floor)
        return fonts;
    // As fit() makes them, so that each is the same request.
    for (double size = points - StepPoints; size > floor; size -= StepPoints) {
        QFont step = designed;
        step.setPointSizeF(size);
        fonts.append(step);
    }
    QFont smallest = designed;
    smallest.setPointSizeF(floor);
    fonts.append(smallest);
    return fonts;
}

QString elided(const QString& text, qsizetype kept, Qt::TextElideMode mode) {
    if (kept >= text.size())
        return text;
    kept = std::max<qsizetype>(kept, 0);
    if (mode == Qt::ElideMiddle) {
        const qsizetype head = (kept + 1) / 2;
        const qsizetype tail = text.size() - kept / 2;
        return text.first(head - (splitsPair(text, head) ? 1 : 0)) + Ellipsis +
               text.sliced(tail + (splitsPair(text, tail) ? 1 : 0));
    }
    QString head = text.first(kept - (splitsPair(text, kept) ? 1 : 0));
    while (!head.isEmpty() && head.back().isSpace())
        head.chop(1);
    return head + Ellipsis;
}

bool fitsBox(const QString& text, const QFont& font, const QPaintDevice* device, const QSizeF& box,
             int flags) {
    const QFontMetricsF metrics(font, device);
    // As tall as any text can be laid out, so that the height measured is the text's own.
    const QRectF room(QPointF(0, 0), QSizeF(box.width(), 1e6));
    const QRectF used = metrics.boundingRect(room, flags, text);
    return used.width() <= box.width() + Tolerance && used.height() <= box.height() + Tolerance;
}

QString wholeTextTip(const QString& text) {
    // Rich text wraps in a tooltip; plain text would run on in one line past the screen.
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

void showWholeWhenElided(QWidget& control, const QString& whole, bool wasElided, bool elided,
                         QString& description) {
    if (elided) {
        if (!wasElided)
            description = control.accessibleDescription();
        const QString tip = wholeTextTip(whole);
        if (control.toolTip() != tip)
            control.setToolTip(tip);
        if (control.accessibleDescription() != whole)
            control.setAccessibleDescription(whole);
    } else if (wasElided) {
        control.setToolTip(QString());
        control.setAccessibleDescription(description);
    }
}

} // namespace velmora::fitting
