#include "controls/Contrast.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora::contrast {

double luminance(const QColor& colour) {
    const auto linear = [](double channel) {
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

double ratio(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor standingOut(const QColor& preferred, std::initializer_list<QColor> grounds, double least) {
    const auto weakest = [&](const QColor& colour) {
        double lowest = std::numeric_limits<double>::infinity();
        for (const QColor& ground : grounds)
            lowest = std::min(lowest, ratio(colour, ground));
        return lowest;
    };
    if (weakest(preferred) >= least)
        return preferred;
    const QColor hsl = preferred.toHsl();
    const int own = hsl.lightness();
    QColor best = preferred;
    double bestWeakest = weakest(preferred);
    // Out from the colour's own lightness, a step at a time either way: the first that stands
    // out from every ground is the nearest to it.
    for (int distance = 1; distance <= 255; ++distance) {
        for (const int lightness : {own - distance, own + distance}) {
            if (lightness < 0 || lightness > 255)
                continue;
            const QColor candidate =
                QColor::fromHsl(hsl.hslHue(), hsl.hslSaturation(), lightness).toRgb();
            const double candidateWeakest = weakest(candidate);
            if (candidateWeakest >= least)
                return candidate;
            if (candidateWeakest > bestWeakest) {
                best = candidate;
                bestWeakest = candidateWeakest;
            }
        }
    }
    return best;
}

} // namespace velmora::contrast
