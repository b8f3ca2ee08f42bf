/*
 * Keeps the screen's pixels per inch in one function-local static that both getters read and only
 * the checked setter changes.
 */
#include "Screen.h"

#include "Exception.h"

namespace orv {
namespace {

int& PixelsPerInchSetting() {
  static int pixelsPerInch = 96;
  return pixelsPerInch;
}

}  // namespace

int ScreenPixelsPerInch() { return PixelsPerInchSetting(); }

// At the starting 96 pixels per inch this gives 96 / 72, about 1.333 pixels per point.
double PixelsPerPoint() { return PixelsPerInchSetting() / 72.0; }

void SetScreenPixelsPerInch(int pixelsPerInch) {
  if (pixelsPerInch <= 0) throw TException("Screen resolution must be positive");
  PixelsPerInchSetting() = pixelsPerInch;
}

}  // namespace orv
