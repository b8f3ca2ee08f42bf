/*
 * Tests the GDI+ emulation in PdxGDIPlus. It covers encoder lookup by MIME type, BMP loading
 * through GdipLoadImageFromStream, the load and startup state, path point counts, pen dash checks,
 * and how clips are kept on a cairo-backed TGpGraphics compared with a recording one. It also
 * tests binding the cairo library. LoadStateFollowsLoadAndUnload changes process-wide state and
 * loads GDI+ again before it ends.
 */
#include "PdxGDIPlus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "Bitmap.h"
#include "GpPixels.h"
#include "Streams.h"
#include "TestPaths.h"

namespace orv::pdx {
namespace {

// The MIME type must match exactly, so different case or a mere prefix finds nothing, and a failed
// lookup leaves clsid as it was.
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

// A BMP file loads to the pixels the bitmap holds, in every format and on
// widths whose rows end in part of a byte or in padding; from a memory
// stream (read where it lies, whatever its position) as from a file.
TEST(PdxGDIPlus, LoadedBmpPixelsAreTheBitmapsInEveryFormat) {
  struct Case {
    TPixelFormat format;
    int width, height;
    const char* why;
  };
  const Case cases[] = {
      {TPixelFormat::pf1bit, 13, 3, "1 bit, row ends mid-byte"},
      {TPixelFormat::pf4bit, 7, 4, "4 bits, odd width"},
      {TPixelFormat::pf8bit, 5, 3, "8 bits, 3 padding bytes"},
      {TPixelFormat::pf24bit, 5, 4, "24 bits, 15-byte rows padded to 16"},
      {TPixelFormat::pf32bit, 3, 2, "32 bits, the fourth byte ignored"},
  };
  const auto file = orvtest::ProcessScratchDir() / "loaded.bmp";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TBitmap bitmap(c.width, c.height, c.format);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) bitmap.SetPixel(x, y, (x * 37 + y * 101) * 0x010307 & 0xFFFFFF);
    const std::vector<uint8_t> bytes = bitmap.SaveToBytes();
    TMemoryStream memory;
    memory.Assign({bytes.begin(), bytes.end()});
    // Only the memory stream is moved off its start, so the file stream checks the plain case and
    // the memory stream checks a shifted position.
    memory.SetPosition(7);
    orvtest::WriteFile(file, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    TFileStream disk(file.string(), TFileMode::OpenRead);
    for (TStream* stream : std::initializer_list<TStream*>{&memory, &disk}) {
      std::unique_ptr<TGpImage> image;
      ASSERT_EQ(GdipLoadImageFromStream(*stream, image), TGpStatus::Ok);
      ASSERT_EQ(image->Pixels.Width, c.width);
      ASSERT_EQ(image->Pixels.Height, c.height);
      // Argb holds width times height values row by row with no padding, unlike the padded rows of
      // the BMP file.
      ASSERT_EQ(image->Pixels.Argb.size(), size_t(c.width) * c.height);
      for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
          ASSERT_EQ(image->Pixels.Argb[size_t(y) * c.width + x], ArgbFromColor(bitmap.Pixel(x, y)))
              << "at " << x << "," << y;
    }
  }
}

TEST(PdxGDIPlus, LoadStateFollowsLoadAndUnload) {
  EXPECT_EQ(LoadGDIPlus(L""), TGdiPlusLoadState::Loaded);
  TGpToken token = 0;
  // A started GDI+ hands back a nonzero token, and once it is unloaded, startup reports WrongState
  // instead.
  EXPECT_EQ(GdiplusStartup(token), TGpStatus::Ok);
  EXPECT_NE(token, 0u);
  UnloadGDIPlus();
  EXPECT_EQ(GDIPlusLoadState(), TGdiPlusLoadState::NotLoaded);
  EXPECT_EQ(GdiplusStartup(token), TGpStatus::WrongState);
  // Loads GDI+ again so that later tests in the same process find it loaded.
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
         // The second line starts at the figure's end, so only its end point (5, 0) is added, even
         // though it has zero length.
         GdipAddPathLine(p, 5, 0, 5, 0);
       },
       3, "the zero-length padding line"},
      {[](TGpPath* p) {
         GdipAddPathLine(p, 0, 0, 5, 0);
         // A line that starts away from the figure's end adds both of its points, joining them to
         // the figure.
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
         // A Bézier that starts at the figure's end adds its two control points and its end point:
         // 2 + 3 = 5.
         GdipAddPathBezier(p, 5, 0, 6, 1, 7, 1, 8, 0);
       },
       5, "a Bézier from the figure's end adds three"},
      {[](TGpPath* p) { GdipAddPathLine(p, 0, NAN, 5, 0); }, 0, "non-finite points are refused"},
  };
  for (const auto& c : cases) {
    std::unique_ptr<TGpPath> path;
    GdipCreatePath(TGpFillMode::Winding, path);
    c.build(path.get());
    // Starting at -1 ensures that a call which never writes the count fails the check instead of
    // passing by chance.
    int32_t count = -1;
    ASSERT_EQ(GdipGetPointCount(path.get(), count), TGpStatus::Ok);
    EXPECT_EQ(count, c.points) << c.why;
  }
}

// A dash list passes only if it is non-empty, every entry is finite and not negative, and the
// total is above zero: {0, 2} passes while {0, 0} does not. A refused list leaves DashArray empty.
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
  // A width that is not a number is refused, and the pen is left null.
  EXPECT_EQ(GdipCreatePen1(0, NAN, TGpUnit::Pixel, pen), TGpStatus::InvalidParameter);
  EXPECT_EQ(pen, nullptr);
}

// Counts the clips a metafile would get.
class TClipCounter : public TGpRecorder {
 public:
  void FillPath(const TGpBrush&, const TGpPath&) override {}
  void DrawPath(const TGpPen&, const TGpPath&) override {}
  void SetClip(const TGpRegion& region, TGpCombineMode) override { Paths += region.Paths.size(); }
  void DrawImage(const TGpImage&, std::span<const TGpPointF>, double, double, double, double,
                 const TGpImageAttributes*) override {}
  size_t Paths = 0;
};

// The shift moves only the first point, so Triangle(0) and Triangle(3) are two different paths
// whose intersection is still inked.
std::unique_ptr<TGpPath> Triangle(float shift) {
  std::unique_ptr<TGpPath> path;
  GdipCreatePath(TGpFillMode::Winding, path);
  GdipAddPathLine(path.get(), 2 + shift, 2, 30, 5);
  GdipAddPathLine(path.get(), 30, 5, 10, 28);
  GdipClosePathFigure(path.get());
  return path;
}

// The pixels of a 32 x 32 surface filled black through the clip each
// call of clip sets, intersecting.
std::vector<uint8_t> FilledThrough(const std::function<void(TGpGraphics&)>& clip) {
  // The graphics object lives in an inner block, so it is destroyed before the surface is flushed
  // and read.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 32, 32);
  {
    TGpGraphics graphics(surface);
    clip(graphics);
    std::unique_ptr<TGpPath> all;
    GdipCreatePath(TGpFillMode::Winding, all);
    GdipAddPathLine(all.get(), 0, 0, 32, 0);
    GdipAddPathLine(all.get(), 32, 0, 32, 32);
    GdipAddPathLine(all.get(), 32, 32, 0, 32);
    GdipClosePathFigure(all.get());
    std::unique_ptr<TGpBrush> brush;
    // Pixels outside the clip keep the new surface's zero bytes, while those inside become 0xFF,
    // which the counts of 0xFF and 0 below rely on.
    GdipCreateSolidFill(0xFFFFFFFF, brush);
    GdipFillPath(&graphics, brush.get(), all.get());
  }
  cairo_surface_flush(surface);
  const uint8_t* data = cairo_image_surface_get_data(surface);
  // Copies stride times 32 bytes, so any row padding is compared as well.
  std::vector<uint8_t> pixels(data, data + cairo_image_surface_get_stride(surface) * 32);
  cairo_surface_destroy(surface);
  return pixels;
}

TEST(PdxGDIPlus, AClipSetAgainWithinItselfIsKeptOnce) {
  const auto once = FilledThrough([](TGpGraphics& g) {
    GdipSetClipPath(&g, Triangle(0).get(), TGpCombineMode::Intersect);
    GdipSetClipPath(&g, Triangle(3).get(), TGpCombineMode::Intersect);
    EXPECT_EQ(g.Clip.Paths.size(), 2u);
  });
  const auto again = FilledThrough([](TGpGraphics& g) {
    for (int i = 0; i < 500; ++i) {
      // A thousand intersecting sets that alternate between the same two paths must leave the same
      // two paths and the same pixels as setting each one once.
      GdipSetClipPath(&g, Triangle(0).get(), TGpCombineMode::Intersect);
      GdipSetClipPath(&g, Triangle(3).get(), TGpCombineMode::Intersect);
    }
    EXPECT_EQ(g.Clip.Paths.size(), 2u) << "the same two paths, kept once each";
    TGpRegion saved;
    GdipGetClip(&g, &saved);
    // Setting the saved region back with Replace must not add its paths a second time.
    GdipSetClipRegion(&g, &saved, TGpCombineMode::Replace);
    EXPECT_EQ(g.Clip.Paths.size(), 2u);
  });
  EXPECT_EQ(again, once);
  EXPECT_NE(std::count(once.begin(), once.end(), 0xFF), 0) << "something drawn";
  EXPECT_NE(std::count(once.begin(), once.end(), 0), 0) << "something clipped";

  // Ownership of the counter moves into the graphics object, but clips stays usable because
  // recording holds the counter for the rest of the test.
  auto counter = std::make_unique<TClipCounter>();
  TClipCounter* clips = counter.get();
  TGpGraphics recording(std::move(counter));
  for (int i = 0; i < 3; ++i) GdipSetClipPath(&recording, Triangle(0).get(), TGpCombineMode::Intersect);
  // On the recording graphics, each repeated clip is passed on and also kept, three times over,
  // unlike on the cairo surface.
  EXPECT_EQ(clips->Paths, 3u) << "a metafile still gets each clip as it came";
  EXPECT_EQ(recording.Clip.Paths.size(), 3u);
}

TEST(PdxGDIPlus, CairoBindingNeedsAPath) {
  TCairoDLL cairo;
  // An empty path fails to load and leaves move_to null; loading libcairo.so.2 then fills it in.
  EXPECT_FALSE(cairo.Load(L""));
  EXPECT_EQ(cairo.move_to, nullptr);
  EXPECT_TRUE(cairo.Load(L"libcairo.so.2"));
  EXPECT_NE(cairo.move_to, nullptr);
}

}  // namespace
}  // namespace orv::pdx
