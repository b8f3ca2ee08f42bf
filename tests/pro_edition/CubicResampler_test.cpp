/*
 * Exercises CubicResample from outside only. A one-colour image must keep its exact colour at the
 * same size, at smaller and larger sizes, and at 1 x 1. Shrinking one-pixel stripes must blend
 * them to mid grey. A null source or a zero target size must give a null image.
 */
#include "CubicResampler.h"

#include <gtest/gtest.h>

#include <QColor>

namespace {

// Format_RGB32 stores each pixel with full alpha, so pixel() compares equal to qRgb of the fill
// colour.
QImage Filled(int width, int height, QColor colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

TEST(CubicResampler, AFlatPictureStaysFlatAtEverySize) {
  const QImage flat = Filled(37, 53, QColor(200, 100, 50));
  for (QSize size : {QSize(37, 53), QSize(18, 26), QSize(5, 3), QSize(1, 1), QSize(80, 90)}) {
    const QImage scaled = orv::CubicResample(flat, size.width(), size.height());
    ASSERT_EQ(scaled.size(), size);
    for (int y = 0; y < size.height(); ++y)
      for (int x = 0; x < size.width(); ++x)
        ASSERT_EQ(scaled.pixel(x, y), qRgb(200, 100, 50)) << size.width() << "x" << size.height();
  }
}

TEST(CubicResampler, ShrinkingAveragesFineDetailInsteadOfDroppingIt) {
  // One-pixel black and white columns: every kept sample would be pure
  // black or white; a resampler that weighs all of them gives grey.
  QImage stripes(64, 8, QImage::Format_RGB32);
  for (int x = 0; x < 64; ++x)
    for (int y = 0; y < 8; ++y) stripes.setPixel(x, y, x % 2 == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
  const QImage scaled = orv::CubicResample(stripes, 16, 2);
  // Only columns 2 to 13 are checked, away from the edges. Each output column covers four source
  // columns, two black and two white, so an even weighting lands near 128.
  for (int x = 2; x < 14; ++x) EXPECT_NEAR(qGray(scaled.pixel(x, 1)), 128, 12) << x;
}

TEST(CubicResampler, EmptySourceOrSizeGivesNothing) {
  EXPECT_TRUE(orv::CubicResample(QImage(), 10, 10).isNull());
  EXPECT_TRUE(orv::CubicResample(Filled(4, 4, Qt::red), 0, 10).isNull());
}

}  // namespace
