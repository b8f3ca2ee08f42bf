#include "PdxJBIG2Bitmap.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "CheckedMath.h"
#include "Limits.h"
#include "PdxFaxTwoDRow.h"

namespace orv::pdx {
namespace {

// Where each template's pixels sit in the context: the current row's pixels
// left of x from bit 0 up, the row above from x + row1Lead leftwards at
// row1Shift, the row two above likewise, and the adaptive pixels.
struct TGenericLayout {
  int currentBits;
  int row1Bits, row1Lead, row1Shift;
  int row2Bits, row2Lead, row2Shift;
  int adaptiveCount;
  int adaptiveShift[4];
};
constexpr TGenericLayout kGenericLayouts[4] = {
    {4, 5, 2, 5, 3, 1, 12, 4, {4, 10, 11, 15}},
    {3, 5, 2, 4, 4, 2, 9, 1, {3}},
    {2, 4, 1, 3, 3, 1, 7, 1, {2}},
    {4, 5, 1, 5, 0, 0, 0, 1, {4}},
};

// The context of the typical-prediction bit of each template, in the context
// bit order above. Both refinement templates mark the centre reference pixel
// (T.88 figures 14 and 15); template 1's r(1,0) decodes conformance files as noise.
constexpr uint32_t kGenericSltp[] = {0x9B25, 0x0795, 0x00E5, 0x0195};
constexpr uint32_t kRefinementSltp[] = {0x0100, 0x0080};

uint8_t Combined(uint8_t page, uint8_t region, TCombinationOperator op) {
  switch (op) {
    case TCombinationOperator::Or: return page | region;
    case TCombinationOperator::And: return page & region;
    case TCombinationOperator::Xor: return page ^ region;
    case TCombinationOperator::Xnor: return page == region ? 1 : 0;
    case TCombinationOperator::Replace: return region;
  }
  return page;
}

// Changing elements of one MMR row: at most a change at every pixel, one
// before the first and the end element. The list grows with what the data
// holds, not with the claimed width.
struct TMMRLine {
  std::vector<int32_t> items;
  int32_t count = 0;
  size_t capacity;
  explicit TMMRLine(int32_t width) : capacity(static_cast<size_t>(width) + 3) {}
  bool Append(int64_t element) {
    const auto index = static_cast<size_t>(count);
    if (index >= capacity) return false;
    if (index < items.size())
      items[index] = static_cast<int32_t>(element);
    else
      items.push_back(static_cast<int32_t>(element));
    ++count;
    return true;
  }
};

// The MMR side of a two-dimensional row: an EOL, a mode an MMR bitmap has
// not or a full list ends the row, the rest of it white; black is set from
// the changes once the row is whole.
class TMMRRowSource final : public TFaxTwoDRowSource {
 public:
  TMMRRowSource(TMMRDecoder& mmr, TMMRLine& coding, int32_t width) : mmr_(mmr), coding_(coding), width_(width) {}

  TFaxMode ReadMode() override { return mmr_.GetModeCode(); }

  std::optional<int64_t> ReadRun(TFaxColour colour) override {
    int64_t run = 0;
    for (;;) {
      const int code = colour == TFaxColour::White ? mmr_.GetWhiteCode() : mmr_.GetBlackCode();
      if (code == TMMRDecoder::kEndOfLine) return std::nullopt;
      run = std::min<int64_t>(run + code, width_);
      if (!IsMakeUp(code)) return run;
    }
  }

  bool OtherMode(TFaxMode, int64_t&, TFaxColour&) override { return false; }
  bool Append(int64_t element) override { return coding_.Append(element); }
  void PaintBlack(int64_t, int64_t) override {}

 private:
  TMMRDecoder& mmr_;
  TMMRLine& coding_;
  int32_t width_;
};

}  // namespace

TJBIG2Bitmap::TJBIG2Bitmap(int32_t width, int32_t height, TJBIG2BitmapFactory& factory)
    : width_(width), height_(height),
      pixels_(static_cast<size_t>(width) * static_cast<size_t>(height), 0), factory_(factory) {}

void TJBIG2Bitmap::Clear(uint8_t value) { std::fill(pixels_.begin(), pixels_.end(), value); }

void TJBIG2Bitmap::CopyRow(int32_t to, int32_t from) {
  uint8_t* target = pixels_.data() + static_cast<size_t>(to) * static_cast<size_t>(width_);
  if (from < 0)
    std::fill_n(target, width_, 0);
  else
    std::copy_n(Row(from), width_, target);
}

void TJBIG2Bitmap::Combine(const TJBIG2Bitmap& other, int64_t x, int64_t y, TCombinationOperator op) {
  // Only the overlap: a region far outside the page costs nothing.
  const int64_t fromX = std::max<int64_t>(0, -x), toX = std::min<int64_t>(other.width_, width_ - x);
  const int64_t fromY = std::max<int64_t>(0, -y), toY = std::min<int64_t>(other.height_, height_ - y);
  for (int64_t sy = fromY; sy < toY; ++sy)
    for (int64_t sx = fromX; sx < toX; ++sx) {
      uint8_t& page = pixels_[static_cast<size_t>((sy + y) * width_ + sx + x)];
      page = Combined(page, other.GetPixel(sx, sy), op);
    }
}

TJBIG2Bitmap& TJBIG2Bitmap::Extract(int64_t x, int64_t y, int64_t height, int64_t width) const {
  TJBIG2Bitmap& part = factory_.Create(width, height);
  part.Combine(*this, -x, -y, TCombinationOperator::Replace);
  return part;
}

void TJBIG2Bitmap::ExtendHeight(int32_t newHeight, uint8_t value) {
  if (newHeight <= height_) return;
  factory_.Charge(width_, static_cast<int64_t>(newHeight) - height_);
  pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(newHeight), value);
  height_ = newHeight;
}

void TJBIG2Bitmap::ReadGenericRegion(const TGenericRegionParams& params, TArithmeticDecoder& arithmetic,
                                     TMMRDecoder& mmr) {
  if (params.mmr)
    ReadGenericMMR(params, mmr);
  else
    ReadGenericArithmetic(params, arithmetic);
}

void TJBIG2Bitmap::ReadGenericArithmetic(const TGenericRegionParams& params, TArithmeticDecoder& arithmetic) {
  const int templateNumber = params.templateNumber & 3;
  const TGenericLayout& layout = kGenericLayouts[templateNumber];
  TArithmeticDecoderStats& stats = arithmetic.GenericStats();
  bool typicalRow = false;
  for (int32_t y = 0; y < height_; ++y) {
    if (params.typicalPrediction) {
      typicalRow ^= arithmetic.DecodeBit(stats, kGenericSltp[templateNumber]) != 0;
      if (typicalRow) {
        CopyRow(y, y - 1);
        continue;
      }
    }
    // Shift registers of the rows two above, above and the current one: bit 0
    // of each is its rightmost template pixel.
    const auto above = [&](int rows, int64_t x) -> uint32_t { return GetPixel(x, y - rows); };
    uint32_t current = 0, row1 = 0, row2 = 0;
    for (int i = 0; i < layout.row1Bits; ++i) row1 |= above(1, layout.row1Lead - i) << i;
    for (int i = 0; i < layout.row2Bits; ++i) row2 |= above(2, layout.row2Lead - i) << i;
    for (int32_t x = 0; x < width_; ++x) {
      uint8_t pixel = 0;
      if (!(params.skip && params.skip->GetPixel(x, y))) {
        uint32_t context = current | row1 << layout.row1Shift | row2 << layout.row2Shift;
        for (int i = 0; i < layout.adaptiveCount; ++i)
          context |= static_cast<uint32_t>(GetPixel(x + params.at[static_cast<size_t>(i)].x,
                                                    y + params.at[static_cast<size_t>(i)].y))
                     << layout.adaptiveShift[i];
        pixel = static_cast<uint8_t>(arithmetic.DecodeBit(stats, context));
        if (pixel) SetPixel(x, y, 1);
      }
      current = (current << 1 | pixel) & ((1u << layout.currentBits) - 1);
      row1 = (row1 << 1 | above(1, x + 1 + layout.row1Lead)) & ((1u << layout.row1Bits) - 1);
      row2 = (row2 << 1 | above(2, x + 1 + layout.row2Lead)) & ((1u << layout.row2Bits) - 1);
    }
  }
}

void TJBIG2Bitmap::ReadGenericMMR(const TGenericRegionParams& params, TMMRDecoder& mmr) {
  mmr.Reset();
  TMMRLine reference(width_), coding(width_);
  coding.Append(width_);
  coding.Append(width_);  // the first row's reference is all white
  for (int32_t y = 0; y < height_; ++y) {
    std::swap(reference, coding);
    coding.count = 0;
    TMMRRowSource source(mmr, coding, width_);
    DecodeFaxTwoDRow({reference.items.data(), static_cast<size_t>(reference.count)}, width_, source);
    // Pairs of changes from an even entry are the black runs.
    if (coding.count == 0 || coding.items[static_cast<size_t>(coding.count) - 1] != width_) coding.Append(width_);
    for (int32_t i = 0; i + 1 < coding.count; i += 2) {
      const int32_t from = coding.items[static_cast<size_t>(i)];
      const int32_t to = std::min(coding.items[static_cast<size_t>(i) + 1], width_);
      for (int32_t x = from; x < to; ++x) SetPixel(x, y, 1);
    }
  }
  if (params.mmrDataLength < 0)
    mmr.FillTo24Bits();
  else
    mmr.SkipTo(params.mmrDataLength);
}

void TJBIG2Bitmap::ReadRefinementRegion(const TRefinementRegionParams& params, const TJBIG2Bitmap& reference,
                                        TArithmeticDecoder& arithmetic) {
  const int templateNumber = params.templateNumber & 1;
  TArithmeticDecoderStats& stats = arithmetic.RefinementStats();
  bool typical = false;
  for (int32_t y = 0; y < height_; ++y) {
    if (params.typicalPrediction)
      typical ^= arithmetic.DecodeBit(stats, kRefinementSltp[templateNumber]) != 0;
    const int64_t yr = static_cast<int64_t>(y) - params.dy;
    for (int32_t x = 0; x < width_; ++x) {
      const int64_t xr = static_cast<int64_t>(x) - params.dx;
      const auto r = [&](int64_t dx, int64_t dy) -> uint32_t { return reference.GetPixel(xr + dx, yr + dy); };
      if (typical) {
        // A pixel whose reference neighbourhood is uniform takes its value.
        uint32_t sum = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) sum += r(dx, dy);
        if (sum == 0 || sum == 9) {
          SetPixel(x, y, sum == 9 ? 1 : 0);
          continue;
        }
      }
      const auto p = [&](int64_t dx, int64_t dy) -> uint32_t { return GetPixel(x + dx, y + dy); };
      uint32_t context;
      if (templateNumber == 0)
        context = p(-1, 0) | p(1, -1) << 1 | p(0, -1) << 2 | p(params.at[0].x, params.at[0].y) << 3 |
                  r(1, 1) << 4 | r(0, 1) << 5 | r(-1, 1) << 6 | r(1, 0) << 7 | r(0, 0) << 8 | r(-1, 0) << 9 |
                  r(1, -1) << 10 | r(0, -1) << 11 | r(params.at[1].x, params.at[1].y) << 12;
      else
        context = p(-1, 0) | p(1, -1) << 1 | p(0, -1) << 2 | p(-1, -1) << 3 | r(1, 1) << 4 | r(0, 1) << 5 |
                  r(1, 0) << 6 | r(0, 0) << 7 | r(-1, 0) << 8 | r(0, -1) << 9;
      if (arithmetic.DecodeBit(stats, context)) SetPixel(x, y, 1);
    }
  }
}

TJBIG2Bitmap& TJBIG2BitmapFactory::Create(int64_t width, int64_t height) {
  Charge(width, height);
  bitmaps_.push_back(
      std::make_unique<TJBIG2Bitmap>(static_cast<int32_t>(width), static_cast<int32_t>(height), *this));
  return *bitmaps_.back();
}

void TJBIG2BitmapFactory::Charge(int64_t width, int64_t height) {
  // Rows and columns cost time even where the other side is 0.
  const auto pixels = CheckedMul(std::max<int64_t>(width, 1), std::max<int64_t>(height, 1));
  const bool fits = pixels && width >= 0 && height >= 0 && width <= INT32_MAX && height <= INT32_MAX &&
                    *pixels <= budget_ - std::min(budget_, pixels_);
  if (!fits) throw EDecodeLimit("bitmap too large");
  pixels_ += *pixels;
}

void TJBIG2BitmapFactory::ChargePlacement(int64_t pixels) {
  ChargeWork(std::max(pixels, limits::kJbig2WorkPerPlacement));
}

void TJBIG2BitmapFactory::ChargeWork(int64_t pixels) {
  const uint64_t cost = static_cast<uint64_t>(std::max<int64_t>(pixels, 1));
  const uint64_t budget = budget_ * limits::kJbig2WorkPerPixel;
  if (cost > budget - std::min(budget, work_)) throw EDecodeLimit("too many placements");
  work_ += cost;
}

}  // namespace orv::pdx
