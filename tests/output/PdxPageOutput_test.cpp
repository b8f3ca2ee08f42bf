#include "PdxPageOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ByteOrder.h"
#include "EmfPlusRecords.h"
#include "EmfRecords.h"
#include "Metafile.h"
#include "PageFixture.h"
#include "PdxPageTree.h"
#include "Streams.h"

namespace {

using orv::pdx::PageOutputOption;
using orv::pdx::TPDFOutputKind;

struct TDrawn {
  int32_t result = 0;
  std::string bytes;
  std::string errorText;
};

// The first page of the document in the option's output at 72 dpi.
TDrawn Draw(orv::pdx::TPDFDocument& document, int32_t option) {
  orv::pdx::TPdxPageOutputRequest request;
  request.Options = option;
  request.DPI = 72;
  orv::TMemoryStream stream;
  TDrawn drawn;
  drawn.result = orv::pdx::DrawPageToStream(document.GetPageTree(), request, stream, drawn.errorText);
  drawn.bytes = stream.ToString();
  return drawn;
}

std::span<const uint8_t> Bytes(const std::string& bytes) {
  return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
}

// The left and right ends of each polygon of a placeable Windows metafile,
// in its logical units.
std::vector<std::pair<int, int>> PolygonsAcross(std::span<const uint8_t> wmf) {
  constexpr uint16_t kPolyPolygon = 0x0538;
  constexpr size_t kFirstRecord = 22 + 18;  // after the placeable and the standard header
  std::vector<std::pair<int, int>> polygons;
  for (size_t at = kFirstRecord; at + 6 <= wmf.size();) {
    const uint32_t words = orv::GetLE32(wmf, at);
    if (words < 3 || at + 2 * size_t{words} > wmf.size()) break;
    if (orv::GetLE16(wmf, at + 4) == kPolyPolygon) {
      const size_t points = at + 8 + 2 * size_t{orv::GetLE16(wmf, at + 6)};
      int left = INT_MAX, right = INT_MIN;
      for (size_t i = 0; i < orv::GetLE16(wmf, at + 8); ++i) {
        const int x = static_cast<int16_t>(orv::GetLE16(wmf, points + 4 * i));
        left = std::min(left, x), right = std::max(right, x);
      }
      polygons.emplace_back(left, right);
    }
    at += 2 * size_t{words};
  }
  return polygons;
}

// A page wider than 16 bits of pixels is written in both forms, the Windows
// one with coarser logical units: the frame is the page's 555.6 by 0.14
// inches, and the rectangle drawn at its right end lands there, 39000 to
// 39990 pixels across and 2 to 8 down, over the white page.
TEST(PdxPageOutput, MetafilesBeyondSixteenBitsAreWritten) {
  orv::pdx::TPDFDocument document;
  ASSERT_EQ(document.OpenFromText(orvtest::PagePdf("/MediaBox [0 0 40000 10]", "0 0 1 rg 39000 2 990 6 re f"), ""),
            orv::pdx::TPDFOpenResult::Opened);
  const TDrawn emf = Draw(document, PageOutputOption(TPDFOutputKind::EnhancedMetafile));
  const TDrawn wmf = Draw(document, PageOutputOption(TPDFOutputKind::Metafile));
  for (const TDrawn* drawn : {&emf, &wmf}) {
    EXPECT_EQ(drawn->result, 1);
    EXPECT_EQ(drawn->errorText, "");
  }
  ASSERT_GE(emf.bytes.size(), 88u);
  const auto header = Bytes(emf.bytes);
  EXPECT_EQ(orv::GetLE32(header, 16), 39999u) << "bounds: the last pixel across";
  EXPECT_EQ(orv::GetLE32(header, 20), 9u);
  EXPECT_EQ(orv::GetLE32(header, 32), 1411111u) << "frame: 40000 / 72 inches in 1/100 mm";
  EXPECT_EQ(orv::GetLE32(header, 36), 353u);
  orv::TMetafile read;
  read.LoadFromBytes(header);
  EXPECT_EQ(read.Width(), 40000);
  EXPECT_EQ(read.Height(), 10);
  std::vector<int32_t> fill;
  for (const auto& record : orv::emf::ReadRecords(read.Records(), 0, orv::emf::TEnd::DataEnd))
    if (record.Type == static_cast<uint32_t>(orv::emf::TRecordType::FillPath))
      fill = {record.I32(8), record.I32(12), record.I32(16), record.I32(20)};
  EXPECT_EQ(fill, (std::vector<int32_t>{39000, 2, 39990, 8})) << "the fill's device pixels";

  ASSERT_GE(wmf.bytes.size(), 40u);
  const auto placeable = Bytes(wmf.bytes);
  EXPECT_EQ(orv::GetLE32(placeable, 0), 0x9AC6CDD7u);
  const double right = orv::GetLE16(placeable, 10), bottom = orv::GetLE16(placeable, 12);
  const double inch = orv::GetLE16(placeable, 14);
  ASSERT_LE(right, INT16_MAX) << "the picture fits 16-bit fields";
  EXPECT_DOUBLE_EQ(right / inch * 72, 40000) << "the page's width in inches";
  EXPECT_DOUBLE_EQ(bottom / inch * 72, 10);
  const auto polygons = PolygonsAcross(placeable);
  ASSERT_EQ(polygons.size(), 2u) << "the white page, then the rectangle";
  EXPECT_EQ(polygons[0], std::make_pair(0, static_cast<int>(right))) << "the page across the whole frame";
  const auto [left, end] = polygons[1];
  EXPECT_DOUBLE_EQ(left / right * 40000, 39000) << "the rectangle in pixels";
  EXPECT_DOUBLE_EQ(end / right * 40000, 39990);
}

// The pens a vector output records, in output pixels, stroke by stroke.
std::vector<double> EmfPens(const std::string& emf) {
  constexpr double kLogicalPerPixel = 16;  // the metafile canvas's units
  std::vector<double> pens;
  for (const auto& record : orv::emf::ReadRecords(Bytes(emf), orv::GetLE32(Bytes(emf), 4)))
    if (record.Type == static_cast<uint32_t>(orv::emf::TRecordType::ExtCreatePen))
      pens.push_back(record.U32(32) / kLogicalPerPixel);  // after the handle, the pattern bitmap and the style
  return pens;
}

std::vector<double> EmfPlusPens(const std::string& emf) {
  constexpr uint16_t kObject = 0x4008;
  constexpr int kPenObject = 2;
  std::vector<double> pens;
  for (const auto& record : orvtest::EmfPlusRecords(emf)) {
    if (record.Type != kObject || (record.Flags >> 8 & 0x7F) != kPenObject) continue;
    float width = 0;
    std::memcpy(&width, record.Data.data() + 16, sizeof width);  // after version, type, flags and unit
    pens.push_back(width);
  }
  return pens;
}

std::vector<double> HtmlPens(const std::string& html) {
  constexpr std::string_view kSetting = "ctx.lineWidth = ";
  std::vector<double> pens;
  for (size_t at = html.find(kSetting); at != std::string::npos; at = html.find(kSetting, at + 1))
    pens.push_back(std::atof(html.c_str() + at + kSetting.size()));
  return pens;
}

// The pen is measured from the whole matrix and is never thinner than one
// output pixel, in every output that records pens: a line of width 0 and
// one of 1 w under a matrix that shrinks x ten and y fifty times are one
// pixel wide, and 4 w under one that doubles x and halves y is as wide as
// the pen is across its segment, which runs from (20, 50) to (200, 150):
// 4 · |(-2 · 100, 0.5 · 180)| / |(-100, 180)|.
TEST(PdxPageOutput, EveryOutputTakesThePenOfTheWholeMatrix) {
  orv::pdx::TPDFDocument document;
  ASSERT_EQ(document.OpenFromText(orvtest::PagePdf("/MediaBox [0 0 300 200]",
                                                   "q 0.1 0 0 0.02 0 0 cm 0 w 1 0 0 RG 100 5000 m 2000 5000 l S "
                                                   "1 w 0 1 0 RG 100 4000 m 2000 6000 l S Q "
                                                   "q 2 0 0 0.5 0 0 cm 4 w 0 0 1 RG 10 100 m 100 300 l S Q"),
                                  ""),
            orv::pdx::TPDFOpenResult::Opened);
  const struct {
    TPDFOutputKind kind;
    std::vector<double> (*pens)(const std::string&);
    bool wholePixels;  // GDI's pens
  } outputs[] = {
      {TPDFOutputKind::EnhancedMetafile, EmfPens, true},
      {TPDFOutputKind::GDIPlusMetafile, EmfPlusPens, false},
      {TPDFOutputKind::HTML5, HtmlPens, false},
  };
  const double across = 4 * std::hypot(2 * 100, 0.5 * 180) / std::hypot(100, 180);
  for (const auto& output : outputs) {
    const TDrawn drawn = Draw(document, PageOutputOption(output.kind));
    const std::vector<double> pens = output.pens(drawn.bytes);
    const std::vector<double> expected{1, 1, output.wholePixels ? std::round(across) : across};
    ASSERT_EQ(pens.size(), expected.size()) << static_cast<int>(output.kind);
    // HTML writes two decimals.
    for (size_t i = 0; i < pens.size(); ++i) EXPECT_NEAR(pens[i], expected[i], 0.005) << static_cast<int>(output.kind);
  }
}

// Numbers beside the option table, the first past either end included, draw
// the page and write nothing; the error text names the number asked for.
TEST(PdxPageOutput, OptionsOutsideTheTableWriteNothingAndSaySo) {
  orv::pdx::TPDFDocument document;
  ASSERT_EQ(document.OpenFromText(orvtest::PagePdf("/MediaBox [0 0 20 10]", ""), ""),
            orv::pdx::TPDFOpenResult::Opened);
  struct Row {
    int32_t option;
    const char* errorText;
  };
  const Row rows[] = {
      {-1, "No writer for page output -1"},
      {10, "No writer for page output 10"},
      {42, "No writer for page output 42"},
      {INT32_MIN, "No writer for page output -2147483648"},
      {INT32_MAX, "No writer for page output 2147483647"},
  };
  for (const Row& row : rows) {
    const TDrawn drawn = Draw(document, row.option);
    EXPECT_EQ(drawn.result, 1) << row.option;
    EXPECT_EQ(drawn.bytes, "") << row.option;
    EXPECT_EQ(drawn.errorText, row.errorText);
  }
}

// Unknown numbers draw the bitmap as the picture options do: a page above
// the pixel budget raises for them, not for the EPS text.
TEST(PdxPageOutput, OptionsOutsideTheTableDrawTheBitmap) {
  orv::pdx::TPDFDocument document;
  ASSERT_EQ(document.OpenFromText(orvtest::PagePdf("/MediaBox [0 0 200000 200000]", ""), ""),
            orv::pdx::TPDFOpenResult::Opened);
  constexpr char kBudget[] = "Page size above the pixel budget";
  struct Row {
    int32_t option;
    const char* raised;  // the exception's message, empty for none
  };
  const Row rows[] = {
      {PageOutputOption(TPDFOutputKind::Bitmap, orv::pdx::TPdxPictureFormat::Png), kBudget},
      {PageOutputOption(TPDFOutputKind::EPS), ""},
      {-1, kBudget},
      {10, kBudget},
  };
  for (const Row& row : rows) {
    std::string raised;
    try {
      Draw(document, row.option);
    } catch (const std::exception& error) {
      raised = error.what();
    }
    EXPECT_EQ(raised, row.raised) << row.option;
  }
}

}  // namespace
