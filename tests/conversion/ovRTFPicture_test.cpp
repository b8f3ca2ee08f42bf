/*
 * Checks the picture writer, which places a graphic in a pixel rectangle, sizes it for display and
 * writes an RTF shape whose pib property holds the picture as hex data. The image settings choose
 * the output format, sizing and layering. Rendering goes through a bitmap or a metafile, and a
 * graphic that cannot be drawn still yields a complete shape. CopyGraphic duplicates the graphic
 * classes the writer accepts and rejects the rest.
 */
#include "ovRTFPicture.h"

#include <gtest/gtest.h>

#include "Bitmap.h"
#include "JpegImage.h"
#include "Metafile.h"
#include "RtfStructureCheck.h"
#include "ScreenGuard.h"
#include "ovPngPicture.h"

namespace orv {
namespace {

// A graphic whose pixels cannot be produced, as a damaged file would be.
class TUndrawable : public TGraphic {
 public:
  int Width() const override { return 4; }
  int Height() const override { return 4; }
  std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TUndrawable>(); }
  // Rasterizing always throws, standing for a graphic whose pixels cannot be produced.
  std::unique_ptr<TBitmap> Rasterize() const override { throw EInvalidGraphic("damaged"); }
  std::vector<uint8_t> SaveToBytes() const override { return {}; }
  void LoadFromBytes(std::span<const uint8_t>) override {}
};

// Native size is on by default, so pictures are written at their own pixel size unless a test says
// otherwise.
TovImageSettings WriterSettings(TovOutputImageFormat format = TovOutputImageFormat::ifPNG) {
  TovImageSettings settings;
  settings.OutputImageFormat = format;
  settings.NativeSize = true;
  return settings;
}

std::string Placed(const TGraphic& graphic, const TovImageSettings& settings, const TovRect& rect) {
  TovRTFPicture picture(graphic);
  picture.SetImageSettings(settings);
  picture.PlaceIn(rect);
  return picture.WriteTo();
}

TEST(RTFPicture, BoxAndGoalSizesComeFromTheRectangle) {
  orvtest::ScreenGuard screen(96);
  TBitmap bitmap(96, 48);
  std::string rtf = Placed(bitmap, WriterSettings(), {10, 20, 106, 68});
  // At 96 dpi the rectangle 10, 20, 106, 68 becomes shape bounds 150, 300, 1590, 1020 twips, and
  // the 96 × 48-pixel picture becomes 1440 × 720 twips for both size and goal.
  EXPECT_NE(rtf.find("{\\shp{\\*\\shpinst\\shpleft150\\shptop300\\shpright1590\\shpbottom1020"
                     "\\shpfhdr0\\shpbxcolumn\\shpbxignore\\shpbypara\\shpbyignore\\shpwr3\\shpwrk0\\shpfblwtxt0\\shpz0"
                     "{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn fFlipH}{\\sv 0}}{\\sp{\\sn fFlipV}{\\sv 0}}"
                     "{\\sp{\\sn pib}{\\sv{\\pict\\picw1440\\pich720\\picwgoal1440\\pichgoal720\\pngblip\\picbmp\\picbpp4 89504E47"),
            std::string::npos)
      << rtf.substr(0, 400);
  EXPECT_TRUE(rtf.ends_with("030000000000}}}{\\sp{\\sn pibFlags}{\\sv 2}}{\\sp{\\sn fRecolorFillAsPicture}{\\sv 0}}"
                            "{\\sp{\\sn fUseShapeAnchor}{\\sv 0}}{\\sp{\\sn fLine}{\\sv 0}}"
                            "{\\sp{\\sn fBehindDocument}{\\sv 0}}{\\sp{\\sn fLayoutInCell}{\\sv 1}}}}"));
  // The shape is written as one line with no line breaks.
  EXPECT_EQ(rtf.find('\n'), std::string::npos);
  // Wrapping the shape in an \rtf1 group lets the structure check read it as a document.
  EXPECT_RTF_SOUND("{\\rtf1" + rtf + "}");
}

TEST(RTFPicture, EveryFormatHasItsWordAndEndsWithTheEndRecord) {
  struct Case {
    TovOutputImageFormat format;
    std::string start;
    const char* why;
  };
  const Case cases[] = {
      {TovOutputImageFormat::ifPNG, "\\pngblip\\picbmp\\picbpp4 89504E470D0A1A0A", "PNG signature"},
      {TovOutputImageFormat::ifJPEG, "\\jpegblip\\picbmp\\picbpp4 FFD8FF", "JPEG start marker"},
      {TovOutputImageFormat::ifMetafile, "\\emfblip\\picbmp\\picbpp4 01000000", "EMF header record"},
      {TovOutputImageFormat::ifBMP, "\\wmetafile8\\picbmp\\picbpp4 010009000003", "WMF header"},
      {TovOutputImageFormat::ifGIF, "\\wmetafile8\\picbmp\\picbpp4 010009000003", "formats without a writer"},
  };
  TBitmap bitmap(8, 4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TovRTFPicture picture(bitmap);
    picture.SetImageSettings(WriterSettings(c.format));
    picture.PlaceIn({0, 0, 8, 4});
    // PictureData is the format's blip word followed by the hex-encoded picture.
    std::string data = picture.PictureData();
    EXPECT_TRUE(data.starts_with(c.start)) << data.substr(0, 60);
    EXPECT_TRUE(data.ends_with("030000000000"));
  }
}

TEST(RTFPicture, UndrawableGraphicLeavesOnlyThePngWord) {
  orvtest::ScreenGuard screen(96);
  TUndrawable graphic;
  TovRTFPicture picture(graphic);
  picture.SetImageSettings(WriterSettings());
  picture.PlaceIn({0, 0, 4, 4});
  // When rasterizing fails there is no rendered bitmap and no hex data, yet WriteTo still closes
  // every group, with goal size 4 × 15 = 60 twips.
  EXPECT_EQ(picture.RenderBitmap(), nullptr);
  EXPECT_EQ(picture.PictureData(), "\\pngblip");
  EXPECT_NE(picture.WriteTo().find("\\pichgoal60\\pngblip}}}"), std::string::npos);
}

TEST(RTFPicture, DisplaySizeFitsKeepingTheAspectOnlyWhenAsked) {
  struct Case {
    int width, height;
    TovRect rect;
    bool keepAspect, nativeSize;
    double displayWidth, displayHeight;
    const char* why;
  };
  // Trace: 100 × 50 into 200 × 40 first fits the width, 200 × 100, which is too high, so it fits
  // the height, 80 × 40. Without native size a graphic smaller than the box takes the box, while
  // 90 × 10 into 60 × 30 scales to 60 × 6.67, rounded to 7. The rectangle itself is never changed.
  const Case cases[] = {
      {100, 50, {0, 0, 60, 60}, false, true, 60, 60, "aspect not kept: the box"},
      {100, 50, {0, 0, 60, 60}, true, true, 60, 30, "wide graphic fits the box width"},
      {50, 100, {0, 0, 60, 60}, true, true, 30, 60, "tall graphic fits the box height"},
      {100, 50, {0, 0, 200, 40}, true, true, 80, 40, "too high after fitting the width: fit the height"},
      {10, 10, {0, 0, 60, 30}, true, false, 60, 30, "small graphic without native size: the box"},
      {90, 10, {0, 0, 60, 30}, true, false, 60, 7, "larger than the box: fitted, rounded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TBitmap bitmap(c.width, c.height);
    TovImageSettings settings = WriterSettings();
    settings.KeepAspect = c.keepAspect;
    settings.NativeSize = c.nativeSize;
    TovRTFPicture picture(bitmap);
    picture.SetImageSettings(settings);
    picture.PlaceIn(c.rect);
    EXPECT_EQ(picture.DisplayWidth(), c.displayWidth);
    EXPECT_EQ(picture.DisplayHeight(), c.displayHeight);
    EXPECT_EQ(picture.Rect(), c.rect);
  }
}

TEST(RTFPicture, SourceResolutionSizesThePictureOnTheScreen) {
  orvtest::ScreenGuard screen(96);
  TBitmap bitmap(300, 150);
  TovImageSettings settings = WriterSettings();
  settings.SizeFromSourceDPI = true;
  settings.SourceDPI = 300;
  TovRTFPicture picture(bitmap);
  picture.SetImageSettings(settings);
  // 300 × 150 pixels at 300 dpi is 1 × 0.5 inches, or 96 × 48 pixels at 96 dpi; the rectangle is
  // replaced by one of that size at the origin, and the bitmap is rendered at that width.
  picture.PlaceIn({50, 50, 500, 500});
  EXPECT_EQ(picture.DisplayWidth(), 96);
  EXPECT_EQ(picture.DisplayHeight(), 48);
  EXPECT_EQ(picture.Rect(), (TovRect{0, 0, 96, 48}));
  EXPECT_EQ(picture.RenderBitmap()->Width(), 96);
}

TEST(RTFPicture, RenderedBitmapHasTheBrushBehindTheGraphic) {
  // A 1-bit bitmap with one black pixel; every other pixel stays white.
  TBitmap bitmap(3, 2, TPixelFormat::pf1bit);
  bitmap.SetPixel(1, 1, clBlack);
  TovRTFPicture picture(bitmap);
  TovImageSettings settings = WriterSettings();
  settings.Transparent = true;
  picture.SetImageSettings(settings);
  picture.SetBrush(TBrush{0x00FF00FF, TBrushStyle::bsSolid});
  picture.PlaceIn({0, 0, 3, 2});
  std::unique_ptr<TBitmap> rendered = picture.RenderBitmap();
  ASSERT_NE(rendered, nullptr);
  EXPECT_EQ(rendered->PixelFormat(), TPixelFormat::pf24bit);
  // The white pixel combined with the magenta brush by AND shows magenta; the result is 24-bit and
  // marks the brush colour as transparent.
  EXPECT_EQ(rendered->Pixel(0, 0), 0x00FF00FF);  // white AND magenta
  EXPECT_EQ(rendered->Pixel(1, 1), clBlack);
  EXPECT_TRUE(rendered->Transparent());
  EXPECT_EQ(rendered->TransparentColor(), 0x00FF00FF);
}

TEST(RTFPicture, MetafileCentresOrStretchesTheGraphic) {
  TBitmap bitmap(2, 2);
  bitmap.FillRect(0, 0, 2, 2, clBlack);
  struct Case {
    bool nativeSize, center;
    int blackX, blackY, whiteX, whiteY;
    const char* why;
  };
  // A 2 × 2 black square in a 10 × 10 frame: native size stretches it to the far corner (9, 9),
  // centring puts it around (5, 5), and otherwise it stays at the origin, leaving (5, 5) white.
  const Case cases[] = {{true, false, 9, 9, 0, 0, "native size: stretched over all"},
                        {false, true, 5, 5, 0, 0, "centred unscaled"},
                        {false, false, 1, 1, 5, 5, "unscaled at the origin"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TovImageSettings settings = WriterSettings(TovOutputImageFormat::ifMetafile);
    settings.NativeSize = c.nativeSize;
    settings.Center = c.center;
    TovRTFPicture picture(bitmap);
    picture.SetImageSettings(settings);
    picture.PlaceIn({0, 0, 10, 10});
    std::unique_ptr<TBitmap> played = picture.RenderMetafile()->Rasterize();
    EXPECT_EQ(played->Width(), 10);
    EXPECT_EQ(played->Pixel(c.blackX, c.blackY), clBlack);
    if (c.nativeSize) continue;
    EXPECT_EQ(played->Pixel(c.whiteX, c.whiteY), clWhite);
  }
}

TEST(RTFPicture, BehindTextSetsBothFlags) {
  TBitmap bitmap(2, 2);
  TovImageSettings settings = WriterSettings();
  settings.BehindText = true;
  std::string rtf = Placed(bitmap, settings, {0, 0, 2, 2});
  // Behind-text sets both the \shpfblwtxt word and the fBehindDocument property.
  EXPECT_NE(rtf.find("\\shpfblwtxt1\\shpz0"), std::string::npos);
  EXPECT_NE(rtf.find("{\\sp{\\sn fBehindDocument}{\\sv 1}}"), std::string::npos);
}

TEST(RTFPicture, JpegGraphicIsDecodedForPng) {
  TBitmap source(16, 16);
  source.FillRect(0, 0, 16, 16, clBlack);
  TJPEGImage jpeg;
  jpeg.Assign(source);
  TovRTFPicture picture(jpeg);
  picture.SetImageSettings(WriterSettings());
  picture.PlaceIn({0, 0, 16, 16});
  std::unique_ptr<TBitmap> rendered = picture.RenderBitmap();
  ASSERT_NE(rendered, nullptr);
  // The JPEG is decoded before writing PNG; lossy coding lets black come back slightly off, so
  // only a red channel below 0x10 is required.
  EXPECT_LT(rendered->Pixel(8, 8) & 0xFF, 0x10);
}

TEST(RTFPicture, APackedBitmapIsWrittenAsTheBitmapInEveryFormat) {
  orvtest::ScreenGuard screen(96);
  TBitmap bitmap(6, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) bitmap.SetPixel(x, y, static_cast<TColor>(0x102030 * (x + 1) + 0x050505 * y));
  const TovPngPicture packed(bitmap);
  for (TovOutputImageFormat format : {TovOutputImageFormat::ifPNG, TovOutputImageFormat::ifJPEG,
                                      TovOutputImageFormat::ifMetafile, TovOutputImageFormat::ifBMP}) {
    TovImageSettings settings = WriterSettings(format);
    // The packed PNG picture must write exactly the same RTF as the bitmap it holds, in every
    // format and also when sized from a 48-dpi source.
    EXPECT_EQ(Placed(packed, settings, {0, 0, 6, 5}), Placed(bitmap, settings, {0, 0, 6, 5}))
        << "format " << static_cast<int>(format);
    settings.SizeFromSourceDPI = true;
    settings.SourceDPI = 48;
    EXPECT_EQ(Placed(packed, settings, {0, 0, 6, 5}), Placed(bitmap, settings, {0, 0, 6, 5})) << "scaled";
  }
  // A copy of the packed picture keeps its bytes unchanged.
  std::unique_ptr<TGraphic> copy = CopyGraphic(packed);
  EXPECT_EQ(copy->SaveToBytes(), packed.SaveToBytes());
}

// Formats without transparency show what a picture's alpha channel leaves
// clear over the brush (white); a PNG keeps the channel.
TEST(RTFPicture, WhatAnAlphaChannelLeavesClearShowsTheBrushWhereTheFormatHasNoAlpha) {
  // Zero fill makes every pixel start as transparent black; only pixel 0 is then made red.
  TBitmap bitmap(3, 1, TPixelFormat::pf32bit, TBitmapFill::Zero);
  bitmap.SetHasAlpha(true);
  const uint8_t alphas[] = {255, 0, 128};
  bitmap.SetPixel(0, 0, clRed);
  for (int x = 0; x < 3; ++x) bitmap.ScanLine(0)[4 * static_cast<size_t>(x) + 3] = alphas[x];
  TovRTFPicture picture(bitmap);
  picture.SetImageSettings(WriterSettings(TovOutputImageFormat::ifBMP));
  picture.SetBrush(TBrush{clWhite, TBrushStyle::bsSolid});
  picture.PlaceIn({0, 0, 3, 1});
  const std::unique_ptr<TBitmap> rendered = picture.RenderBitmap();
  ASSERT_NE(rendered, nullptr);
  const std::unique_ptr<TBitmap> played = picture.RenderMetafile()->Rasterize();
  for (const TBitmap* shown : {rendered.get(), played.get()}) {
    EXPECT_EQ(shown->Pixel(0, 0), clRed);
    EXPECT_EQ(shown->Pixel(1, 0), clWhite) << "clear: the brush";
    // Alpha 128 over the white brush gives 255 × (1 − 128/255) = 127 per channel, 0x7F7F7F; alpha
    // 0 shows the brush alone.
    EXPECT_EQ(shown->Pixel(2, 0), 0x007F7F7Fu) << "half clear black over white";
  }
  // PNG keeps the alpha channel, so both colours and alpha bytes come back as stored.
  const std::unique_ptr<TBitmap> png = TovPngPicture(bitmap).Rasterize();
  ASSERT_TRUE(png->HasAlpha());
  for (int x = 0; x < 3; ++x) {
    EXPECT_EQ(png->Pixel(x, 0), bitmap.Pixel(x, 0));
    EXPECT_EQ(png->ScanLine(0)[4 * static_cast<size_t>(x) + 3], alphas[x]);
  }
}

TEST(RTFPicture, WriterKeepsCopiesOfTheThreeGraphicClassesOnly) {
  TBitmap bitmap(3, 2);
  TJPEGImage jpeg;
  jpeg.Assign(bitmap);
  TMetafile metafile(5, 4);
  for (const TGraphic* graphic : std::initializer_list<const TGraphic*>{&bitmap, &jpeg, &metafile}) {
    // Each copy is a new object of the same dynamic type, with equal width and bytes.
    std::unique_ptr<TGraphic> copy = CopyGraphic(*graphic);
    EXPECT_NE(copy.get(), graphic);
    EXPECT_EQ(typeid(*copy), typeid(*graphic));
    EXPECT_EQ(copy->Width(), graphic->Width());
    EXPECT_EQ(copy->SaveToBytes(), graphic->SaveToBytes());
  }
  // Any other graphic class throws EUnsupportedGraphics.
  EXPECT_THROW(CopyGraphic(TUndrawable()), EUnsupportedGraphics);
}

}  // namespace
}  // namespace orv
