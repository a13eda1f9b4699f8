/*
 * Converts each sRGB channel to linear light, weights the three into one luminance, and compares
 * two luminances as a ratio.
 */
#include "platform/forms/Contrast.h"

#include <algorithm>
#include <cmath>

namespace platform {

double Luminance(const QColor& colour)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.red()) + 0.7152 * channel(colour.green()) + 0.0722 * channel(colour.blue());
}

double Contrast(const QColor& first, const QColor& second)
{
    const double a = Luminance(first);
    const double b = Luminance(second);
    // Adding 0.05 keeps black finite: white on black gives 1.05 / 0.05 = 21, and equal colours
    // give 1.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

}  // namespace platform
