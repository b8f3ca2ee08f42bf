#include "MetafileCanvas.h"

#include <gtest/gtest.h>

#include <vector>

#include "Bitmap.h"
#include "ByteOrder.h"
#include "EmfRecords.h"
#include "Graphic.h"
#include "Limits.h"
#include "Metafile.h"
#include "Screen.h"

namespace orv {
namespace {

using emf::TRecord;
using emf::TRecordType;

constexpr int kUnits = TMetafileCanvas::kUnitsPerPixel;

// The saved file read back: the records after the header, the end record
// left out.
struct TReadBack {
  std::vector<uint8_t> File;
  std::vector<TRecord> Records;
  explicit TReadBack(const TMetafile& metafile) : File(metafile.SaveToBytes()) {
    Records = emf::ReadRecords(File, GetLE32(File, 4));
    EXPECT_EQ(Records.back().Type, static_cast<uint32_t>(TRecordType::Eof));
    Records.pop_back();
  }
  std::vector<uint32_t> Types(size_t from) const {
    std::vector<uint32_t> types;
    for (size_t i = from; i < Records.size(); ++i) types.push_back(Records[i].Type);
    return types;
  }
  const TRecord& Last(TRecordType type) const {
    for (size_t i = Records.size(); i-- > 0;)
      if (Records[i].Type == static_cast<uint32_t>(type)) return Records[i];
    ADD_FAILURE() << "no record " << static_cast<uint32_t>(type);
    return Records.front();
  }
};

uint32_t T(TRecordType type) { return static_cast<uint32_t>(type); }

// The set-up every recording starts with: sixteenths of a pixel, gaps
// left transparent, and the state a clip reset goes back to.
constexpr size_t kSetUpRecords = 5;

TEST(MetafileCanvas, PathOfEveryOperationIsRecordedInSixteenthsAndFilledByItsRule) {
  TMetafile metafile(100, 50);
  {
    TMetafileCanvas dc(metafile);
    dc.SetFillMode(TMetafileFillMode::Winding);
    dc.SetNullPen();
    dc.SetBrush(0x0000FF);
    dc.BeginPath();
    dc.MoveTo(1.5, 2);
    dc.LineTo(10, 2.25);
    dc.PolyBezierTo(12, 4, 14, 6, 16, 20);
    dc.CloseFigure();
    dc.EndPath();
    dc.FillPath();
  }
  const TReadBack back(metafile);
  ASSERT_GE(back.Records.size(), kSetUpRecords);
  EXPECT_EQ(back.Types(0), (std::vector<uint32_t>{
                               T(TRecordType::SetMapMode), T(TRecordType::SetWindowExtEx),
                               T(TRecordType::SetViewportExtEx), T(TRecordType::SetBkMode), T(TRecordType::SaveDC),
                               T(TRecordType::SetPolyFillMode), T(TRecordType::SelectObject),
                               T(TRecordType::CreateBrushIndirect), T(TRecordType::SelectObject),
                               T(TRecordType::BeginPath), T(TRecordType::MoveToEx), T(TRecordType::LineTo),
                               T(TRecordType::PolyBezierTo), T(TRecordType::CloseFigure), T(TRecordType::EndPath),
                               T(TRecordType::FillPath)}));
  EXPECT_EQ(back.Records[1].I32(8), 100 * kUnits);
  EXPECT_EQ(back.Records[2].I32(8), 100);
  EXPECT_EQ(back.Last(TRecordType::SetPolyFillMode).U32(8), emf::kFillWinding);
  EXPECT_EQ(back.Records[6].U32(8), emf::kNullPen);
  EXPECT_EQ(back.Last(TRecordType::CreateBrushIndirect).U32(16), 0x0000FFu) << "red";
  EXPECT_EQ(back.Last(TRecordType::MoveToEx).I32(8), 24);
  EXPECT_EQ(back.Last(TRecordType::LineTo).I32(12), 36);
  const TRecord& bezier = back.Last(TRecordType::PolyBezierTo);
  EXPECT_EQ(bezier.U32(24), 3u);
  EXPECT_EQ(bezier.I32(28 + 8 * 2), 16 * kUnits) << "end point";
  EXPECT_EQ(bezier.I32(32 + 8 * 2), 20 * kUnits);
  const TRecord& fill = back.Last(TRecordType::FillPath);
  EXPECT_EQ(fill.I32(8), 1) << "device bounds";
  EXPECT_EQ(fill.I32(20), 20);
  EXPECT_EQ(GetLE16(back.File, 56), 2u) << "handles: the reserved one and the brush";
}

TEST(MetafileCanvas, DashedPenCarriesWidthDashesEndsJoinAndMiterLimit) {
  TMetafile metafile(10, 10);
  TMetafilePen pen{0x00FF00, 2.5, {3, 1.5}, TMetafileLineCap::Flat, TMetafileLineJoin::Miter, 4};
  {
    TMetafileCanvas dc(metafile);
    dc.SetPen(pen);
    dc.SetPen(pen);  // the same pen records nothing
    dc.SetNullBrush();
    dc.BeginPath();
    dc.MoveTo(0, 0);
    dc.LineTo(5, 5);
    dc.EndPath();
    dc.StrokePath();
  }
  const TReadBack back(metafile);
  EXPECT_EQ(back.Types(kSetUpRecords),
            (std::vector<uint32_t>{T(TRecordType::SetMiterLimit), T(TRecordType::ExtCreatePen),
                                   T(TRecordType::SelectObject), T(TRecordType::SelectObject),
                                   T(TRecordType::BeginPath), T(TRecordType::MoveToEx), T(TRecordType::LineTo),
                                   T(TRecordType::EndPath), T(TRecordType::StrokePath)}));
  EXPECT_EQ(back.Last(TRecordType::SetMiterLimit).U32(8), 4u);
  const TRecord& created = back.Last(TRecordType::ExtCreatePen);
  EXPECT_EQ(created.U32(28), emf::kPenGeometric | emf::kPenUserStyle | emf::kPenEndCapFlat | emf::kPenJoinMiter);
  EXPECT_EQ(created.U32(32), 40u) << "2.5 pixels in sixteenths";
  EXPECT_EQ(created.U32(40), 0x00FF00u);
  EXPECT_EQ(created.U32(48), 2u);
  EXPECT_EQ(created.U32(52), 48u);
  EXPECT_EQ(created.U32(56), 24u);
  EXPECT_EQ(back.Records[kSetUpRecords + 3].U32(8), emf::kNullBrush);
}

// A clip intersects the clip with the path; a reset goes back to the saved
// state without clip, after which the pen is selected again.
TEST(MetafileCanvas, ClipPathAndItsResetAreRecorded) {
  TMetafile metafile(10, 10);
  const TMetafilePen pen;
  {
    TMetafileCanvas dc(metafile);
    dc.SetPen(pen);
    dc.BeginPath();
    dc.MoveTo(1, 1);
    dc.LineTo(8, 1);
    dc.LineTo(8, 8);
    dc.CloseFigure();
    dc.EndPath();
    dc.SelectClipPath();
    dc.ResetClip();
    dc.SetPen(pen);
  }
  const TReadBack back(metafile);
  const std::vector<uint32_t> types = back.Types(kSetUpRecords + 2);
  EXPECT_EQ(types, (std::vector<uint32_t>{T(TRecordType::BeginPath), T(TRecordType::MoveToEx),
                                          T(TRecordType::LineTo), T(TRecordType::LineTo),
                                          T(TRecordType::CloseFigure), T(TRecordType::EndPath),
                                          T(TRecordType::SelectClipPath), T(TRecordType::RestoreDC),
                                          T(TRecordType::SaveDC), T(TRecordType::SelectObject)}));
  EXPECT_EQ(back.Last(TRecordType::SelectClipPath).U32(8), emf::kRegionAnd);
  EXPECT_EQ(back.Last(TRecordType::RestoreDC).I32(8), -1);
}

TEST(MetafileCanvas, PictureIsAStretchedBitmapThatPlaysBackInPlace) {
  TMetafile metafile(20, 10);
  TBitmap tile(2, 1);
  tile.SetPixel(0, 0, clRed);
  tile.SetPixel(1, 0, clBlue);
  {
    TMetafileCanvas dc(metafile);
    dc.StretchDraw(4, 2, 8, 4, tile);
  }
  const TReadBack back(metafile);
  const TRecord& picture = back.Last(TRecordType::StretchDIBits);
  EXPECT_EQ(picture.I32(24), 4 * kUnits);
  EXPECT_EQ(picture.I32(72), 8 * kUnits);
  EXPECT_EQ(picture.I32(40), 2) << "source width";
  const emf::TRecordDib dib = emf::StretchDibParts(picture);
  EXPECT_EQ(GetLE32(dib.Info, 4), 2u);
  const auto pixels = metafile.Rasterize();
  EXPECT_EQ(pixels->Pixel(5, 3), clRed);
  EXPECT_EQ(pixels->Pixel(10, 3), clBlue);
  EXPECT_EQ(pixels->Pixel(13, 3), clWhite);
}

// A picture that is not a rectangle (a turned one, in its upright box)
// over a drawing: where its mask is white the drawing shows through, in
// playback and in both file forms.
TEST(MetafileCanvas, MaskedPictureLeavesTheDrawingAroundIt) {
  TMetafile metafile(20, 10);
  TBitmap ground(1, 1), mask(2, 1), picture(2, 1, TPixelFormat::pf24bit, TBitmapFill::Zero);
  ground.SetPixel(0, 0, clBlue);
  mask.SetPixel(0, 0, clBlack);
  picture.SetPixel(0, 0, clRed);
  {
    TMetafileCanvas dc(metafile);
    dc.StretchDraw(0, 0, 20, 10, ground);
    dc.StretchDrawMasked(4, 2, 8, 4, mask, picture);
  }
  const auto pixels = metafile.Rasterize();
  EXPECT_EQ(pixels->Pixel(5, 3), clRed);
  EXPECT_EQ(pixels->Pixel(10, 3), clBlue) << "left as it was";
  EXPECT_EQ(pixels->Pixel(2, 3), clBlue);

  const TReadBack back(metafile);
  std::vector<uint32_t> operations;
  for (const TRecord& record : back.Records)
    if (record.Type == static_cast<uint32_t>(TRecordType::StretchDIBits)) operations.push_back(record.U32(68));
  const std::vector<uint32_t> expected = {0x00CC0020, 0x008800C6, 0x00EE0086};  // copy, AND, OR
  EXPECT_EQ(operations, expected);
  metafile.SetEnhanced(false);
  const std::vector<uint8_t> wmf = metafile.SaveToBytes();
  std::vector<uint32_t> windowsOperations;
  for (size_t at = 22 + 18; at + 10 <= wmf.size() && GetLE32(wmf, at) >= 3; at += 2 * size_t{GetLE32(wmf, at)})
    if (GetLE16(wmf, at + 4) == 0x0F43) windowsOperations.push_back(GetLE32(wmf, at + 6));
  EXPECT_EQ(windowsOperations, expected);
}

// The header's frame is the picture's size at its resolution in 1/100 mm,
// the bounds its pixels; the reference device's pixels and millimetres
// give that resolution exactly, as readers scale by them.
TEST(MetafileCanvas, HeaderFrameAndBoundsGiveThePageAtTheResolution) {
  TMetafile metafile(300, 150);
  metafile.SetPixelsPerInch(150);
  { TMetafileCanvas dc(metafile); }
  const std::vector<uint8_t> file = metafile.SaveToBytes();
  EXPECT_EQ(GetLE32(file, 16), 299u);
  EXPECT_EQ(GetLE32(file, 20), 149u);
  EXPECT_EQ(GetLE32(file, 32), 5080u) << "2 inches";
  EXPECT_EQ(GetLE32(file, 36), 2540u);
  const double pixelsPerMm = 150 / 25.4;
  EXPECT_DOUBLE_EQ(GetLE32(file, 72) / double(GetLE32(file, 80)), pixelsPerMm) << "device across";
  EXPECT_DOUBLE_EQ(GetLE32(file, 76) / double(GetLE32(file, 84)), pixelsPerMm) << "device down";
  EXPECT_DOUBLE_EQ(GetLE32(file, 72) / (GetLE32(file, 100) / 1000.0), pixelsPerMm) << "in micrometres";
  TMetafile loaded;
  loaded.LoadFromBytes(file);
  EXPECT_EQ(loaded.Width(), 300);
  EXPECT_EQ(loaded.PixelsPerInch(), 150);
  EXPECT_EQ(loaded.RecordCount(), metafile.RecordCount());
}

// The records of a placeable Windows metafile: function and offset.
struct TWmfRecord {
  uint16_t Function;
  size_t At;
};

std::vector<TWmfRecord> WmfRecords(const std::vector<uint8_t>& wmf) {
  std::vector<TWmfRecord> records;
  for (size_t at = 22 + 18; at + 6 <= wmf.size();) {
    const uint32_t words = GetLE32(wmf, at);
    EXPECT_GE(words, 3u);
    if (words < 3) break;
    records.push_back({GetLE16(wmf, at + 4), at});
    at += words * 2;
  }
  return records;
}

// The Windows form of a filled and stroked path: the fill a polygon under
// a null pen, the stroke a polyline under a null brush, the curve
// flattened, the clip the rectangle around its path.
TEST(MetafileCanvas, WindowsFormTurnsPathsIntoPolygonsAndClipsIntoRectangles) {
  TMetafile metafile(100, 50);
  {
    TMetafileCanvas dc(metafile);
    dc.SetBrush(0x123456);
    dc.SetPen({});
    for (const bool clip : {true, false}) {
      dc.BeginPath();
      dc.MoveTo(10, 10);
      dc.LineTo(90, 10);
      dc.PolyBezierTo(90, 30, 50, 40, 10, 40);
      dc.CloseFigure();
      dc.EndPath();
      if (clip) dc.SelectClipPath();
      else dc.StrokeAndFillPath();
    }
    dc.BeginPath();
    dc.MoveTo(0, 0);
    dc.LineTo(20, 0);
    dc.EndPath();
    dc.StrokePath();
  }
  metafile.SetEnhanced(false);
  const std::vector<uint8_t> wmf = metafile.SaveToBytes();
  ASSERT_EQ(GetLE32(wmf, 0), 0x9AC6CDD7u);
  EXPECT_EQ(GetLE16(wmf, 10), 1600u) << "the window in sixteenths";
  EXPECT_EQ(GetLE16(wmf, 14), static_cast<uint32_t>(ScreenPixelsPerInch() * kUnits));
  std::vector<uint16_t> functions;
  size_t polygonPoints = 0, clipLeft = 0;
  for (const auto [function, at] : WmfRecords(wmf)) {
    functions.push_back(function);
    if (function == 0x0538) polygonPoints = GetLE16(wmf, at + 8);
    if (function == 0x0416) clipLeft = GetLE16(wmf, at + 12);
  }
  EXPECT_EQ(polygonPoints, 2u + 8u) << "start, line, eight steps of the curve";
  EXPECT_EQ(clipLeft, 10u * kUnits);
  const std::vector<uint16_t> painting(functions.end() - 8, functions.end());
  EXPECT_EQ(painting, (std::vector<uint16_t>{0x0416, 0x0538, 0x02FA, 0x02FC, 0x012D, 0x0325, 0x012D, 0x0000}))
      << "clip rectangle, polygon, null pen and brush made, null brush, polyline, brush again, end";
}

// The Windows metafile has no pen of the user's own dashes, and draws its
// stock dashes solid on a wide pen: a dashed stroke is written as its
// dashes, each a polyline under a solid pen, a dash round a corner keeping
// the corner. Stroked and filled, the fill goes under a null pen first.
TEST(MetafileCanvas, WindowsFormWritesEachDashOfADashedStroke) {
  for (const bool filled : {false, true}) {
    SCOPED_TRACE(filled ? "stroked and filled" : "stroked");
    TMetafile metafile(40, 20);
    {
      TMetafileCanvas dc(metafile);
      TMetafilePen pen;
      pen.Width = 2;
      pen.Dashes = {4, 2};
      dc.SetPen(pen);
      dc.SetBrush(0x00FF00);
      dc.BeginPath();
      dc.MoveTo(0, 0);
      dc.LineTo(20, 0);
      dc.LineTo(20, 9);
      dc.EndPath();
      if (filled) dc.StrokeAndFillPath();
      else dc.StrokePath();
    }
    metafile.SetEnhanced(false);
    const std::vector<uint8_t> wmf = metafile.SaveToBytes();
    std::vector<std::vector<std::pair<int, int>>> dashes;
    std::vector<uint16_t> penStyles;
    int polygons = 0;
    for (const auto [function, at] : WmfRecords(wmf)) {
      if (function == 0x02FA) penStyles.push_back(GetLE16(wmf, at + 6) & 0xF);
      polygons += function == 0x0538;
      if (function != 0x0325) continue;
      dashes.emplace_back();
      for (size_t i = 0; i < GetLE16(wmf, at + 6); ++i)
        dashes.back().emplace_back(int16_t(GetLE16(wmf, at + 8 + 4 * i)) / kUnits,
                                   int16_t(GetLE16(wmf, at + 10 + 4 * i)) / kUnits);
    }
    const std::vector<std::vector<std::pair<int, int>>> expected = {
        {{0, 0}, {4, 0}}, {{6, 0}, {10, 0}}, {{12, 0}, {16, 0}}, {{18, 0}, {20, 0}, {20, 2}}, {{20, 4}, {20, 8}}};
    EXPECT_EQ(dashes, expected);
    EXPECT_EQ(penStyles.front(), 0) << "the dashed pen made solid";
    EXPECT_EQ(polygons, filled ? 1 : 0);
  }
}

// Dashes of one logical unit along a path of few points: the dashes share
// the path's point budget, so a stroke of more of them than a path may
// have points raises, and one of fewer is written.
TEST(MetafileCanvas, WindowsFormDashesStopAtThePathPointLimit) {
  constexpr double kUnit = 1.0 / kUnits, kLength = 2000;  // within the form's 16 bits
  const size_t dashEndsPerLength = static_cast<size_t>(kLength * kUnits);
  for (const bool over : {false, true}) {
    const size_t lengths = limits::kMaxMetafilePathPoints / dashEndsPerLength + (over ? 1 : -1);
    TMetafile metafile(2010, 10);
    {
      TMetafileCanvas dc(metafile);
      TMetafilePen pen;
      pen.Dashes = {kUnit, kUnit};
      dc.SetPen(pen);
      dc.BeginPath();
      dc.MoveTo(0, 5);
      for (size_t i = 1; i <= lengths; ++i) dc.LineTo(i % 2 == 1 ? kLength : 0, 5);
      dc.EndPath();
      dc.StrokePath();
    }
    metafile.SetEnhanced(false);
    if (over) EXPECT_THROW(metafile.SaveToBytes(), EInvalidGraphic);
    else EXPECT_GT(metafile.SaveToBytes().size(), limits::kMaxMetafilePathPoints);
  }
}

}  // namespace
}  // namespace orv
