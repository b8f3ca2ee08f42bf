#include "ovPicturePlacement.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "Bitmap.h"
#include "Limits.h"
#include "PDMatrix.h"

namespace orv {
namespace {

// A term of the matrix that moves a corner by less than a device pixel is
// taken as none: producers write a quarter turn as cos 90° = 6e-17, or round
// it in the fifth decimal.
constexpr double kNegligible = 1.0;
constexpr uint8_t kClear = 0;
// A box that passes a whole pixel by less than this does so by the
// rounding of its matrix: it takes no further row or column.
constexpr double kRounding = 1e-6;

// Copies the pixel (fromX, fromY) of a bitmap to (toX, toY) of one of the
// same format.
void CopyPixel(const TBitmap& from, int fromX, int fromY, TBitmap& to, int toX, int toY) {
  const int bytes = from.BitsPerPixel() / 8;
  if (bytes == 0) {
    to.SetPixelIndex(toX, toY, from.PixelIndex(fromX, fromY));
    return;
  }
  std::copy_n(from.ScanLine(fromY).begin() + static_cast<std::ptrdiff_t>(fromX) * bytes, bytes,
              to.ScanLine(toY).begin() + static_cast<std::ptrdiff_t>(toX) * bytes);
}

// Writes the pixel (x, y) of a bitmap as blue, green, red and, where pixel
// has room for it, its opacity.
void PutPixel(const TBitmap& from, int x, int y, std::span<uint8_t> pixel) {
  const int bits = from.BitsPerPixel();
  if (bits <= 8) {
    const TColor color = from.Pixel(x, y);
    pixel[0] = static_cast<uint8_t>(color >> 16), pixel[1] = static_cast<uint8_t>(color >> 8);
    pixel[2] = static_cast<uint8_t>(color);
  } else {
    std::copy_n(from.ScanLine(y).begin() + static_cast<std::ptrdiff_t>(x) * (bits / 8), 3, pixel.begin());
  }
  if (pixel.size() == 4) pixel[3] = from.Alpha(x, y);
}

// A bitmap for a picture drawn anew: its palette with white added for what
// lies around it where there is room for one more entry, else true colour,
// with alpha where the picture has it.
std::unique_ptr<TBitmap> SampledBitmap(const TBitmap& source, int width, int height) {
  const bool indexed = source.BitsPerPixel() <= 8 && source.Palette().size() < 256;
  const TPixelFormat format = indexed             ? TPixelFormat::pf8bit
                              : source.HasAlpha() ? TPixelFormat::pf32bit
                                                  : TPixelFormat::pf24bit;
  auto bitmap = std::make_unique<TBitmap>(width, height, format, TBitmapFill::Unset);
  if (indexed) {
    std::vector<TColor> palette = source.Palette();
    palette.push_back(clWhite);
    bitmap->SetPalette(std::move(palette));
  }
  bitmap->SetHasAlpha(source.HasAlpha());
  return bitmap;
}

void PutClear(std::span<uint8_t> pixel) {
  std::fill_n(pixel.begin(), 3, uint8_t{255});
  if (pixel.size() == 4) pixel[3] = kClear;
}

}  // namespace

TovPicturePlacement::TovPicturePlacement(const TovPDMatrix& m, double pageHeight)
    : TovPicturePlacement(TPointD{m.c + m.e, pageHeight - m.d - m.f}, TPointD{m.a, -m.b}, TPointD{-m.c, m.d}) {}

TovPicturePlacement TovPicturePlacement::Filling(const TovRect& box) {
  return {TPointD{box.Left, box.Top}, TPointD{box.Right - box.Left, 0}, TPointD{0, box.Bottom - box.Top}};
}

TovPicturePlacement TovPicturePlacement::Through(const TAffineMatrix& map) const {
  const TPointD origin = map.Apply(origin_.X, origin_.Y);
  const TPointD zero = map.Apply(0, 0);
  const auto vector = [&](TPointD v) {
    const TPointD moved = map.Apply(v.X, v.Y);
    return TPointD{moved.X - zero.X, moved.Y - zero.Y};
  };
  return {origin, vector(across_), vector(down_)};
}

TovPicturePlacement::TovPicturePlacement(TPointD origin, TPointD across, TPointD down)
    : origin_(origin), across_(across), down_(down) {
  if (std::abs(across_.Y) < kNegligible && std::abs(down_.X) < kNegligible) {
    columnsReversed_ = across_.X < 0;
    rowsReversed_ = down_.Y < 0;
    facing_ = columnsReversed_ || rowsReversed_ ? TFacing::Turned : TFacing::Upright;
  } else if (std::abs(across_.X) < kNegligible && std::abs(down_.Y) < kNegligible) {
    // The picture's rows run down the page, its columns across it.
    swapsAxes_ = true;
    columnsReversed_ = down_.X < 0;
    rowsReversed_ = across_.Y < 0;
    facing_ = TFacing::Turned;
  } else {
    facing_ = TFacing::Skewed;
  }
}

TovRect TovPicturePlacement::Box(double pixelsPerPoint) const {
  const double xs[] = {origin_.X, origin_.X + across_.X, origin_.X + down_.X, origin_.X + across_.X + down_.X};
  const double ys[] = {origin_.Y, origin_.Y + across_.Y, origin_.Y + down_.Y, origin_.Y + across_.Y + down_.Y};
  const auto [left, right] = std::minmax_element(std::begin(xs), std::end(xs));
  const auto [top, bottom] = std::minmax_element(std::begin(ys), std::end(ys));
  return {*left / pixelsPerPoint, *top / pixelsPerPoint, *right / pixelsPerPoint, *bottom / pixelsPerPoint};
}

std::unique_ptr<TGraphic> TovPicturePlacement::Shown(std::unique_ptr<TGraphic> picture, uint64_t& pixelsLeft) const {
  if (!picture || picture->Empty() || facing_ == TFacing::Upright) return picture;
  // A JPEG passed on has no pixels to move until it is decoded.
  std::unique_ptr<TBitmap> decoded;
  const auto* bitmap = dynamic_cast<const TBitmap*>(picture.get());
  if (!bitmap) bitmap = (decoded = picture->Rasterize()).get();
  std::unique_ptr<TBitmap> shown = facing_ == TFacing::Turned ? Turned(*bitmap) : Skewed(*bitmap, pixelsLeft);
  if (!shown) return picture;
  return shown;
}

std::unique_ptr<TBitmap> TovPicturePlacement::Turned(const TBitmap& source) const {
  const int width = source.Width(), height = source.Height();
  auto turned = std::make_unique<TBitmap>(swapsAxes_ ? height : width, swapsAxes_ ? width : height,
                                          source.PixelFormat(), TBitmapFill::Zero);
  if (source.BitsPerPixel() <= 8) turned->SetPalette(source.Palette());
  turned->SetHasAlpha(source.HasAlpha());
  for (int row = 0; row < turned->Height(); ++row) {
    const int alongRows = rowsReversed_ ? turned->Height() - 1 - row : row;
    for (int column = 0; column < turned->Width(); ++column) {
      const int alongColumns = columnsReversed_ ? turned->Width() - 1 - column : column;
      if (swapsAxes_)
        CopyPixel(source, alongRows, alongColumns, *turned, column, row);
      else
        CopyPixel(source, alongColumns, alongRows, *turned, column, row);
    }
  }
  return turned;
}

std::unique_ptr<TBitmap> TovPicturePlacement::Skewed(const TBitmap& source, uint64_t& pixelsLeft) const {
  const double det = across_.X * down_.Y - across_.Y * down_.X;
  const TovRect box = Box(1);
  const double boxWidth = box.Right - box.Left, boxHeight = box.Bottom - box.Top;
  if (!std::isfinite(det) || det == 0 || !std::isfinite(boxWidth) || !std::isfinite(boxHeight)) return nullptr;
  // As fine as the picture's rows or columns lie, the coarser of the two,
  // so that a turned photo keeps its resolution and a sheared one its rows
  // (they lie closer than its slanted edge is long), though never finer
  // than its pixels lie along its finer edge; or as its own pixels spread
  // over its box, where that is finer (a picture squeezed along one edge);
  // never finer than its own density (its pixels over the area they cover),
  // and no coarser than the device's, so that a small picture turned large
  // keeps its edges. A sliver's thin edge packs its pixels finer than any
  // page shows them: filling its box at that density would take billions.
  const double own = double(source.Width()) * source.Height();
  const double acrossLength = std::hypot(across_.X, across_.Y), downLength = std::hypot(down_.X, down_.Y);
  const double rows = source.Height() * acrossLength / std::abs(det);
  const double columns = source.Width() * downLength / std::abs(det);
  const double finerEdge = std::max(source.Width() / acrossLength, source.Height() / downLength);
  const double coarserLines = std::min({rows, columns, finerEdge});
  const double overBox = std::sqrt(own / (boxWidth * boxHeight));
  const double scale = std::max(1.0, std::min(std::sqrt(own / std::abs(det)), std::max(coarserLines, overBox)));
  const auto pixels = [&](double side) { return std::max(1.0, std::ceil(side * scale - kRounding)); };
  double width = pixels(boxWidth), height = pixels(boxHeight);
  const double most = double(pixelsLeft);
  const double side = limits::kMaxImageSide;
  const double fit = std::min({1.0, std::sqrt(most / (width * height)), side / width, side / height});
  width = std::floor(width * fit), height = std::floor(height * fit);
  if (width < 1 || height < 1) return nullptr;
  pixelsLeft -= static_cast<uint64_t>(width * height);
  std::unique_ptr<TBitmap> shown = SampledBitmap(source, static_cast<int>(width), static_cast<int>(height));
  Resample(source, *shown, det);
  return shown;
}

void TovPicturePlacement::Resample(const TBitmap& source, TBitmap& shown, double det) const {
  const TovRect box = Box(1);
  const double stepX = (box.Right - box.Left) / shown.Width(), stepY = (box.Bottom - box.Top) / shown.Height();
  const bool indexed = shown.BitsPerPixel() == 8;
  const size_t bytes = static_cast<size_t>(shown.BitsPerPixel()) / 8;
  // The white entry SampledBitmap adds after the picture's own.
  const uint8_t clear = indexed ? static_cast<uint8_t>(shown.Palette().size() - 1) : 0;
  for (int row = 0; row < shown.Height(); ++row) {
    std::span<uint8_t> line = shown.ScanLine(row);
    for (int column = 0; column < shown.Width(); ++column) {
      // The middle of the pixel, in the picture's own pixels.
      const double dx = box.Left + (column + 0.5) * stepX - origin_.X, dy = box.Top + (row + 0.5) * stepY - origin_.Y;
      const double x = std::floor((dx * down_.Y - dy * down_.X) / det * source.Width());
      const double y = std::floor((across_.X * dy - across_.Y * dx) / det * source.Height());
      const bool inside = x >= 0 && y >= 0 && x < source.Width() && y < source.Height();
      if (indexed) {
        line[static_cast<size_t>(column)] =
            inside ? source.PixelIndex(static_cast<int>(x), static_cast<int>(y)) : clear;
        continue;
      }
      std::span<uint8_t> pixel = line.subspan(static_cast<size_t>(column) * bytes, bytes);
      if (inside)
        PutPixel(source, static_cast<int>(x), static_cast<int>(y), pixel);
      else
        PutClear(pixel);
    }
  }
}

}  // namespace orv
