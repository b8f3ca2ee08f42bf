#include "ovInLinePlace.h"

namespace orv {
namespace {

bool HasInk(const TovFormatterRect& box) { return box.Right > box.Left; }

double Centre(const TovFormatterRect& box) { return (box.Left + box.Right) / 2; }

// Kerned neighbours' ink may overlap a little; a glyph drawn again or an
// accent over a letter overlaps far more.
constexpr double kOverlapShare = 0.25;

}  // namespace

std::optional<TovInLinePlace> FindInLinePlace(const TovFormatterTextLine& line, double left, double right,
                                              uint64_t& budget) {
  if (!(right > left)) return std::nullopt;
  const double centre = (left + right) / 2;
  const double slack = kOverlapShare * (right - left);
  TovInLinePlace place;
  const TovFormatterRect* leftInk = nullptr;
  // Only spaces since the character left of the glyph.
  bool clearGap = false;
  for (TovFormatterText* run : line.Runs) {
    if (run->CharBoxes.size() != run->Text.size()) return std::nullopt;
    for (size_t i = 0; i < run->Text.size(); ++i) {
      if (budget == 0) return std::nullopt;
      --budget;
      const TovFormatterRect& ink = run->CharBoxes[i];
      if (run->Text[i] == u' ') continue;
      if (!HasInk(ink)) {
        clearGap = false;
        continue;
      }
      if (Centre(ink) > centre) {
        if (leftInk == nullptr || !clearGap || left < leftInk->Right - slack || right > ink.Left + slack)
          return std::nullopt;
        place.after = run;
        place.afterIndex = i;
        return place;
      }
      leftInk = &ink;
      place.before = run;
      place.beforeIndex = i;
      clearGap = true;
    }
  }
  return std::nullopt;
}

}  // namespace orv
