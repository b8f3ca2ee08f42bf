#include "PdxFaxTwoDRow.h"

#include <algorithm>

namespace orv::pdx {

namespace {

// b1 and b2 of a two-dimensional row: the first change right of a0 to the
// colour other than a0's, and the one after it; the row's end when none.
class TReferenceChanges {
 public:
  TReferenceChanges(std::span<const int32_t> items, int32_t width) : items_(items), width_(width) {}

  void Find(int64_t a0, TFaxColour colour, int64_t& b1, int64_t& b2) {
    // a0 only moves right, so the search starts near the last b1.
    size_t i = last_ > 0 ? last_ - 1 : 0;
    i = colour == TFaxColour::White ? (i & ~size_t{1}) : (i | 1);
    for (; i < items_.size(); i += 2) {
      if (items_[i] > a0) {
        last_ = i;
        b1 = items_[i];
        b2 = i + 1 < items_.size() ? items_[i + 1] : width_;
        return;
      }
    }
    // No change left on the reference row: the imaginary one at its end.
    b1 = width_;
    b2 = width_;
  }

 private:
  std::span<const int32_t> items_;
  int32_t width_;
  size_t last_ = 0;
};

// Horizontal mode: a run of a0's colour and one of the other; false when
// the row ends.
bool DecodeHorizontal(TFaxTwoDRowSource& source, int32_t width, int64_t& a0, TFaxColour colour) {
  const std::optional<int64_t> first = source.ReadRun(colour);
  if (!first) return false;
  const std::optional<int64_t> second = source.ReadRun(Other(colour));
  if (!second) return false;
  const int64_t start = std::max<int64_t>(a0, 0);
  const int64_t end1 = std::min<int64_t>(start + *first, width);
  const int64_t end2 = std::min<int64_t>(end1 + *second, width);
  if (colour == TFaxColour::Black)
    source.PaintBlack(start, end1);
  else
    source.PaintBlack(end1, end2);
  if (!source.Append(end1) || !source.Append(end2)) return false;
  a0 = end2;
  return true;
}

}  // namespace

void DecodeFaxTwoDRow(std::span<const int32_t> reference, int32_t width, TFaxTwoDRowSource& source) {
  TReferenceChanges changes(reference, width);
  int64_t a0 = -1;  // left of the first pixel, so that b1 may be 0
  TFaxColour colour = TFaxColour::White;
  while (a0 < width) {
    int64_t b1 = width;
    int64_t b2 = width;
    changes.Find(a0, colour, b1, b2);
    const TFaxMode mode = source.ReadMode();
    switch (mode) {
      case TFaxMode::Pass:
        if (colour == TFaxColour::Black) source.PaintBlack(std::max<int64_t>(a0, 0), b2);
        a0 = std::max(a0, std::min<int64_t>(b2, width));
        break;
      case TFaxMode::Horizontal:
        if (!DecodeHorizontal(source, width, a0, colour)) return;
        break;
      case TFaxMode::Extension:
      case TFaxMode::EndOfBlock:
        if (!source.OtherMode(mode, a0, colour)) return;
        break;
      default: {
        // a1 never lands left of a0 or outside the row.
        const int64_t a1 = std::clamp<int64_t>(b1 + VerticalOffset(mode), std::max<int64_t>(a0, 0), width);
        if (!source.Append(a1)) return;
        if (colour == TFaxColour::Black) source.PaintBlack(std::max<int64_t>(a0, 0), a1);
        a0 = a1;
        colour = Other(colour);
      }
    }
  }
}

}  // namespace orv::pdx
