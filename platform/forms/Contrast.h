#pragma once
// How well one colour stands out from another, as contrast ratios are
// defined for the screen: relative luminance, ratios 1 to 21.

#include <QColor>

namespace platform {

double Luminance(const QColor& colour);
double Contrast(const QColor& first, const QColor& second);

}  // namespace platform
