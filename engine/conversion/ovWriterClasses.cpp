/*
 * Fills in page settings from a table of paper sizes in inches, swapping the sides for landscape
 * and for text that runs down in columns, and copies settings records while each record keeps its
 * own native factor. A paper size is stored in screen pixels, at 72 points an inch times the
 * screen's pixels per point.
 */
#include "ovWriterClasses.h"

#include <array>
#include <utility>

#include "Screen.h"

namespace orv {
namespace {

struct TPaperInches {
  double width;
  double height;
};

// Width × height in inches, in the order of TovPaperSize (Custom has none).
constexpr std::array<TPaperInches, 40> kPaperInches{{
    {8.5, 11},         {8.5, 11},         {11, 17},          {17, 11},          {8.5, 14},
    {5.5, 8.5},        {7.25, 10.5},      {11.6929, 16.5354}, {8.2677, 11.6929}, {8.2677, 11.6929},
    {5.8267, 8.2677},  {9.8425, 13.8976}, {6.9291, 9.8425},  {8.5, 13},         {8.4645, 10.8267},
    {10, 14},          {11, 17},          {8.5, 11},         {4.125, 9.5},      {4.5, 10.375},
    {4.75, 11},        {5, 11.5},         {17, 22},          {22, 34},          {34, 44},
    {4.3307, 8.6614},  {6.3779, 9.0157},  {12.7559, 18.0314}, {9.0157, 12.7559}, {4.4881, 6.3779},
    {4.4881, 9.0157},  {9.8425, 13.8976}, {6.9291, 9.8425},  {6.9291, 4.9212},  {4.3307, 9.0551},
    {3.875, 7.5},      {3.625, 6.5},      {14.875, 11},      {8.5, 12},         {9.8425, 13.8976},
}};

}  // namespace

TovPageSettings::TovPageSettings() { SetPaperSize(TovPaperSize::A4); }

void TovPageSettings::Assign(const TovPageSettings& source) {
  // Plain assignment would also copy the source's native factor, so it is saved first and put
  // back; the stored lengths are copied as they stand and read through this record's own factor.
  double factor = nativeFactor_;
  *this = source;
  nativeFactor_ = factor;
}

void TovPageSettings::SetPaperSize(TovPaperSize value) {
  paperSize_ = value;
  size_t index = static_cast<size_t>(value);
  // Custom comes after the table's 40 entries, so it keeps the current width and height.
  if (index >= kPaperInches.size()) return;
  double pixelsPerInch = 72 * PixelsPerPoint();
  width_ = kPaperInches[index].width * pixelsPerInch;
  height_ = kPaperInches[index].height * pixelsPerInch;
  // The table holds portrait sizes, so in landscape Letter becomes 11 × 8.5 inches.
  if (orientation_ == TPrinterOrientation::poLandscape) std::swap(width_, height_);
}

void TovPageSettings::SetOrientation(TPrinterOrientation value) {
  if (value != orientation_) std::swap(width_, height_);
  orientation_ = value;
}

TovPageSettings TovPageSettings::Sheet() const {
  TovPageSettings sheet = *this;
  // Down in columns, the margins turn a quarter: the sheet's left margin is the page's bottom one
  // and its top margin the page's left one.
  if (textFlow_ != TovTextFlow::DownInColumns) return sheet;
  sheet.width_ = height_;
  sheet.height_ = width_;
  sheet.leftMargin_ = bottomMargin_;
  sheet.rightMargin_ = topMargin_;
  sheet.topMargin_ = leftMargin_;
  sheet.bottomMargin_ = rightMargin_;
  return sheet;
}

TovImageSettings::TovImageSettings() : SourceDPI(ScreenPixelsPerInch()) {}

void TovTextFormatting::Assign(const TovTextFormatting& source) {
  double factor = nativeFactor_;
  *this = source;
  nativeFactor_ = factor;
}

}  // namespace orv
