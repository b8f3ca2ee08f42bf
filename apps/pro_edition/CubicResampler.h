#pragma once

#include <QImage>

namespace orv {

// Scales a picture with the cubic convolution kernel (coefficient -0.5),
// widened by the shrink factor when it shrinks so that every source pixel
// counts: the preview's downscaler. The result is 32-bit RGB of the given
// size; an empty source or size gives an empty picture.
QImage CubicResample(const QImage& source, int width, int height);

}  // namespace orv
