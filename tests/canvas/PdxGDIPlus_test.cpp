#include "PdxGDIPlus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace orv::pdx {
namespace {

TEST(PdxGDIPlus, FindsEncodersByExactMimeType) {
  TGpClsid clsid{};
  ASSERT_TRUE(FindImageEncoder(L"image/png", clsid));
  EXPECT_EQ(clsid, (TGpClsid{0x06, 0xF4, 0x7C, 0x55, 0x04, 0x1A, 0xD3, 0x11, 0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E,
                             0xF3, 0x2E}));
  const TGpClsid before = clsid;
  EXPECT_FALSE(FindImageEncoder(L"image/x-unknown", clsid));
  EXPECT_FALSE(FindImageEncoder(L"IMAGE/PNG", clsid)) << "case-sensitive";
  EXPECT_FALSE(FindImageEncoder(L"image/pn", clsid)) << "a prefix is no match";
  EXPECT_EQ(clsid, before);
  EXPECT_TRUE(FindImageEncoder(L"image/tiff", clsid));
}

TEST(PdxGDIPlus, LoadStateFollowsLoadAndUnload) {
  EXPECT_EQ(LoadGDIPlus(L""), TGdiPlusLoadState::Loaded);
  TGpToken token = 0;
  EXPECT_EQ(GdiplusStartup(token), TGpStatus::Ok);
  EXPECT_NE(token, 0u);
  UnloadGDIPlus();
  EXPECT_EQ(GDIPlusLoadState(), TGdiPlusLoadState::NotLoaded);
  EXPECT_EQ(GdiplusStartup(token), TGpStatus::WrongState);
  LoadGDIPlus(L"gdiplus.dll");
}

TEST(PdxGDIPlus, PathsKeepGdiPlusPointCounts) {
  struct TCase {
    std::function<void(TGpPath*)> build;
    int32_t points;
    const char* why;
  };
  const std::vector<TCase> cases{
      {[](TGpPath* p) { GdipAddPathLine(p, 0, 0, 5, 0); }, 2, "one line"},
      {[](TGpPath* p) {
         GdipAddPathLine(p, 0, 0, 5, 0);
         GdipAddPathLine(p, 5, 0, 5, 5);
       },
       3, "a line from where the figure stands adds its end only"},
      {[](TGpPath* p) {
         GdipAddPathLine(p, 0, 0, 5, 0);
         GdipAddPathLine(p, 5, 0, 5, 0);
       },
       3, "the zero-length padding line"},
      {[](TGpPath* p) {
         GdipAddPathLine(p, 0, 0, 5, 0);
         GdipAddPathLine(p, 7, 0, 9, 0);
       },
       4, "a line elsewhere is joined to the figure"},
      {[](TGpPath* p) {
         GdipAddPathLine(p, 0, 0, 5, 0);
         GdipStartPathFigure(p);
         GdipAddPathLine(p, 5, 0, 9, 0);
       },
       4, "a new figure starts with its own point"},
      {[](TGpPath* p) {
         GdipAddPathLine(p, 0, 0, 5, 0);
         GdipAddPathBezier(p, 5, 0, 6, 1, 7, 1, 8, 0);
       },
       5, "a Bézier from the figure's end adds three"},
      {[](TGpPath* p) { GdipAddPathLine(p, 0, NAN, 5, 0); }, 0, "non-finite points are refused"},
  };
  for (const auto& c : cases) {
    std::unique_ptr<TGpPath> path;
    GdipCreatePath(TGpFillMode::Winding, path);
    c.build(path.get());
    int32_t count = -1;
    ASSERT_EQ(GdipGetPointCount(path.get(), count), TGpStatus::Ok);
    EXPECT_EQ(count, c.points) << c.why;
  }
}

TEST(PdxGDIPlus, PensRefuseDashesCairoWouldRefuse) {
  const std::vector<std::pair<std::vector<float>, TGpStatus>> cases{
      {{3, 2}, TGpStatus::Ok},
      {{0, 2}, TGpStatus::Ok},
      {{}, TGpStatus::InvalidParameter},
      {{0, 0}, TGpStatus::InvalidParameter},
      {{-1, 3}, TGpStatus::InvalidParameter},
      {{NAN, 3}, TGpStatus::InvalidParameter},
      {{INFINITY, 3}, TGpStatus::InvalidParameter},
  };
  for (const auto& [dashes, status] : cases) {
    std::unique_ptr<TGpPen> pen;
    ASSERT_EQ(GdipCreatePen1(0xFF000000u, 2, TGpUnit::Pixel, pen), TGpStatus::Ok);
    EXPECT_EQ(GdipSetPenDashArray(pen.get(), dashes), status) << dashes.size();
    EXPECT_EQ(pen->DashArray.empty(), status != TGpStatus::Ok);
  }
  std::unique_ptr<TGpPen> pen;
  EXPECT_EQ(GdipCreatePen1(0, NAN, TGpUnit::Pixel, pen), TGpStatus::InvalidParameter);
  EXPECT_EQ(pen, nullptr);
}

TEST(PdxGDIPlus, CairoBindingNeedsAPath) {
  TCairoDLL cairo;
  EXPECT_FALSE(cairo.Load(L""));
  EXPECT_EQ(cairo.move_to, nullptr);
  EXPECT_TRUE(cairo.Load(L"libcairo.so.2"));
  EXPECT_NE(cairo.move_to, nullptr);
}

}  // namespace
}  // namespace orv::pdx
