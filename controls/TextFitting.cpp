#include "controls/TextFitting.h"

#include "text/Characters.h"

#include <QFontMetricsF>
#include <QTextDocument>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora::fitting {

namespace {

// The first number of units tried when a text is cut: about what a small box holds.
constexpr qsizetype FirstProbe = 16;

// More units than any reading or caption of this program's boxes holds.
constexpr qsizetype LongText = 4096;

} // namespace

Fit fit(const QFont& designed, qsizetype units, const Scale& scale) {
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
    // How each end stands in the box at the floor, once measured.
    double atKept = std::numeric_limits<double>::quiet_NaN();
    double atTooMany = std::numeric_limits<double>::quiet_NaN();
    const auto measure = [&](qsizetype probe) {
        const double factor = scale(smallest, probe);
        if (factor >= 1) {
            kept = probe;
            atKept = factor;
        } else {
            tooMany = probe;
            atTooMany = factor;
        }
        return factor >= 1;
    };
    // Doubling from a few units keeps every measure within twice what fits, however long the
    // text.
    const auto doubleUp = [&](qsizetype from, qsizetype below) {
        for (qsizetype probe = from; probe < below; probe *= 2)
            if (!measure(probe))
                return;
    };
    // A text far longer than any box holds (a long note) is not laid out whole: a start of it
    // that does not fit at the floor shows that no size holds it all.
    if (units > LongText)
        doubleUp(FirstProbe, units / 2 + 1);
    if (tooMany == units) {
        const double atDesigned = scale(designed, units);
        if (atDesigned >= 1)
            return {designed, units};
        if (points > floor) {
            // The largest step that fits lies below the designed size, which does not. Each
            // size measured is a font the system sets up and whose glyphs it loads, so the
            // search goes first to the step the last measure points to, then to its neighbour
            // that settles it, and halves only when those do not: a text never takes more room
            // at a smaller size.
            const QList<QFont> sizes = sizesOf(designed);
            const qsizetype last = sizes.size() - 1; // the floor
            qsizetype tooLarge = 0;
            qsizetype fitsAt = -1; // none measured yet
            qsizetype from = 0;
            double factor = atDesigned;
            for (int guided = 0; fitsAt < 0 || fitsAt - tooLarge > 1; ++guided) {
                const qsizetype lowest = fitsAt < 0 ? last : fitsAt - 1;
                qsizetype probe = tooLarge + (lowest + 1 - tooLarge) / 2;
                if (guided < 3) {
                    const double wanted = sizes[from].pointSizeF() * factor;
                    probe = last;
                    for (qsizetype i = 1; i < last; ++i)
                        if (sizes[i].pointSizeF() <= wanted) {
                            probe = i;
                            break;
                        }
                    probe = std::clamp(probe, tooLarge + 1, lowest);
                }
                factor = scale(sizes[probe], units);
                from = probe;
                if (factor >= 1) {
                    fitsAt = probe;
                } else {
                    tooLarge = probe;
                    if (probe == last) {
                        atTooMany = factor;
                        break;
                    }
                }
            }
            if (fitsAt >= 0)
                return {sizes[fitsAt], units};
        }
        // A text too long for the smallest size is cut at it.
        doubleUp(kept > 0 ? 2 * kept : FirstProbe, units);
    }
    // Between the two ends, the next measure goes where the ends' measures point: the room a
    // wrapped text takes goes with its units, as the inverse square of the factor does. It
    // halves when they point nowhere, and after a few guided measures.
    int guided = 0;
    while (tooMany - kept > 1) {
        qsizetype middle = kept + (tooMany - kept) / 2;
        const double low = kept == 0 ? 0.0 : 1.0 / (atKept * atKept);
        const double high = 1.0 / (atTooMany * atTooMany);
        if (guided++ < 3 && std::isfinite(low) && std::isfinite(high) && high > low) {
            const double at = double(kept) + double(tooMany - kept) * (1.0 - low) / (high - low);
            middle = std::clamp(static_cast<qsizetype>(at), kept + 1, tooMany - 1);
        }
        measure(middle);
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

double scaleInBox(const QSizeF& used, const QSizeF& box, bool wraps) {
    // At least 1 exactly when what is taken ends within the room.
    const auto ratio = [](double room, double taken) {
        return (room + Tolerance) / std::max(taken, 1e-9);
    };
    const double across = ratio(box.width(), used.width());
    const double down = ratio(box.height(), used.height());
    if (!wraps)
        return std::min(across, down);
    // Wrapped lines fill the width whatever the size: while they stay within it, the lines a
    // text takes tell how far off it is, and they go with the square of its size.
    return across >= 1 ? std::sqrt(down) : std::min(across, std::sqrt(down));
}

double scaleOfText(const QString& text, const QFont& font, const QPaintDevice* device,
                   const QSizeF& box, int flags) {
    const QFontMetricsF metrics(font, device);
    // As tall as any text can be laid out, so that the height measured is the text's own.
    const QRectF room(QPointF(0, 0), QSizeF(box.width(), 1e6));
    const QRectF used = metrics.boundingRect(room, flags, text);
    return scaleInBox(used.size(), box, (flags & Qt::TextWordWrap) != 0);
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
