/*
 * Checks the RTF that TovRTFShapes writes for each shape kind. A 96 dpi screen makes each pixel 15
 * twips, and a fixed random source makes the shape id predictable. Lines, rectangles, ellipses and
 * polygons are written twice: once as a \shpinst shape and once as a \shprslt drawing object. Arcs
 * become a positioned JPEG picture, while chords, pies and Béziers give no text. Write builds one
 * shape per call and gives filled shapes a solid red brush.
 */
#include "ovRTFShapes.h"

#include <gtest/gtest.h>

#include "Bitmap.h"
#include "FixedRandom.h"
#include "JpegImage.h"
#include "RtfStructureCheck.h"
#include "ScreenGuard.h"

namespace orv {
namespace {

const std::string kBlackSolidLine =
    "{\\sp{\\sn lineType}{\\sv 0}}\r\n{\\sp{\\sn lineStyle}{\\sv 0}}\r\n{\\sp{\\sn lineDashing}{\\sv 0}}\r\n"
    "{\\sp{\\sn lineColor}{\\sv 0}}\r\n";

class RTFShapesTest : public ::testing::Test {
 protected:
  orvtest::ScreenGuard screen_{96};
  orvtest::FixedRandom random_{42};

  std::string Write(TovShapeKind kind, std::vector<TovPoint> points, bool filled = false, TPen pen = {}) {
    TovRTFShapes shape(filled, false, kind, random_);
    shape.SetPoints(points);
    shape.SetPen(pen);
    if (filled) shape.SetBrush(TBrush{clRed, TBrushStyle::bsSolid});
    return shape.WriteTo();
  }

  static size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    // Each new search starts at at + 1, so overlapping matches are counted too.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
  }
};

TEST_F(RTFShapesTest, HorizontalLine) {
  // From (10,20) to (110,20) the edges are the pixel values times 15, so left is 150 and right is
  // 1650. The extent geoRight is 1500, and the vertices are relative to the top-left, (0,0) then
  // (1500,0). shplid42 comes from the random source built with 42.
  EXPECT_EQ(Write(TovShapeKind::skLine, {{10, 20}, {110, 20}}),
            "\r\n{\\shp{\\*\\shpinst \\shpleft150\\shptop300\\shpright1650\\shpbottom300\r\n"
            "\\shpfhdr0\\shplid42\\shpwr3\\shpwrk0\\shpfblwtxt1\\shpz0\\shpbxpage\\shpbypage"
            "{\\sp{\\sn shapeType}{\\sv 20}}\r\n{\\sp{\\sn geoRight}{\\sv 1500}}\r\n{\\sp{\\sn geoBottom}{\\sv 0}}\r\n"
            "{\\sp{\\sn pVerticies}{\\sv 8;2;(0,0);(1500,0);}}\r\n" +
                kBlackSolidLine +
                "{\\shprslt{\\*\\do\\dobxpage\\dobypage\\dpline\\dpx150\\dpy300\\dpxsize1500\\dpysize0" +
                kBlackSolidLine + "}}}}");
}

TEST_F(RTFShapesTest, ShapeAtThePageEdgeKeepsItsExtent) {
  std::string rtf = Write(TovShapeKind::skRectangle, {{0, 0}, {100, 50}});
  // A corner at (0,0) still gives the full 1500 by 750 twip box.
  EXPECT_NE(rtf.find("\\shpleft0\\shptop0\\shpright1500\\shpbottom750"), std::string::npos);
  EXPECT_NE(rtf.find("8;2;(0,0);(1500,750);"), std::string::npos);
  // Only the line carries the geoRight extent in its shape properties.
  EXPECT_EQ(rtf.find("geoRight"), std::string::npos);  // rectangles carry no extent
}

TEST_F(RTFShapesTest, FillGroupsOnlyForFilledShapesInBothParts) {
  for (TovShapeKind kind : {TovShapeKind::skRectangle, TovShapeKind::skEllipse, TovShapeKind::skRoundRect}) {
    std::string filled = Write(kind, {{10, 10}, {50, 50}, {5, 5}}, true);
    std::string empty = Write(kind, {{10, 10}, {50, 50}, {5, 5}}, false);
    // The red brush shows as fillColor 255. It is found twice because both the shape instance and
    // the drawing result carry the fill, and the unfilled shape never mentions fill.
    EXPECT_EQ(Count(filled, "{\\sp{\\sn fillColor}{\\sv 255}}\r\n{\\sp{\\sn fillType}{\\sv 0}}\r\n"), 2u);
    EXPECT_EQ(Count(empty, "fill"), 0u);
    EXPECT_TRUE(filled.starts_with("{\\lang1024 \r\n{\\shp{\\*\\shpinst "));
    // Filled shapes are wrapped in an extra {\lang1024 group, hence five closing braces where the
    // line has four.
    EXPECT_TRUE(filled.ends_with("}}}}}"));
    EXPECT_RTF_SOUND("{\\rtf1" + filled + "}");
  }
}

TEST_F(RTFShapesTest, DrawingObjectWordsPerKind) {
  struct Case {
    TovShapeKind kind;
    std::vector<TovPoint> points;
    int shapeType;
    std::string drawing;
    const char* why;
  };
  const Case cases[] = {
      {TovShapeKind::skRectangle, {{10, 20}, {50, 40}}, 1,
       "{\\*\\do\\dobxpage\\dobypage\\dprect\\dpx150\\dpy300\\dpxsize600\\dpysize300", "rectangle"},
      {TovShapeKind::skRoundRect, {{10, 20}, {50, 40}, {4, 4}}, 2,
       "\\dprect\\dproundr\\dpx150\\dpy300\\dpxsize600\\dpysize300", "round rectangle: corner size left out"},
      {TovShapeKind::skEllipse, {{10, 20}, {50, 40}}, 3, "\\dpellipse\\dpx150\\dpy300\\dpxsize600\\dpysize300",
       "ellipse"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::string rtf = Write(c.kind, c.points);
    EXPECT_NE(rtf.find("{\\sp{\\sn shapeType}{\\sv " + std::to_string(c.shapeType) + "}}"), std::string::npos);
    EXPECT_NE(rtf.find(c.drawing), std::string::npos);
    // The corners (10,20) and (50,40) convert to 150,300 and 750,600, giving a 600 by 300 size for
    // every kind.
    EXPECT_NE(rtf.find("\\shpleft150\\shptop300\\shpright750\\shpbottom600"), std::string::npos);
  }
}

TEST_F(RTFShapesTest, PolylineListsEveryPointRelativeToTheSmallest) {
  std::string rtf = Write(TovShapeKind::skPolyline, {{20, 20}, {30, 10}, {40, 30}, {10, 40}, {20, 20}});
  // The smallest x and y are both 10, so points are written relative to (10,10): (20,20) becomes
  // (150,150) and (30,10) becomes (300,0). \dpx and \dpy hold that minimum in twips, and 450 is
  // the 30-pixel span.
  EXPECT_NE(rtf.find("\\dppolyline\\dppolycount5\\dpptx150\\dppty150\\dpptx300\\dppty0\\dpptx450\\dppty300"
                     "\\dpptx0\\dppty450\\dpptx150\\dppty150\\dpx150\\dpy150\\dpxsize450\\dpysize450"),
            std::string::npos);
  // The closing point equals the first but is kept, so five points are listed, not four.
  EXPECT_EQ(Count(rtf, "\\dpptx"), 5u);
  EXPECT_NE(rtf.find("8;5;(150,150);(300,0);(450,300);(0,450);(150,150);"), std::string::npos);
  EXPECT_NE(rtf.find("{\\sp{\\sn geoRight}{\\sv 450}}"), std::string::npos);
  EXPECT_RTF_SOUND("{\\rtf1" + rtf + "}");
  EXPECT_NE(Write(TovShapeKind::skPolygon, {{0, 0}, {10, 0}, {5, 5}}, true).find("\\dppolygon\\dppolycount3"),
            std::string::npos);
}

TEST_F(RTFShapesTest, DashingFollowsThePenStyle) {
  struct Case {
    TPenStyle style;
    int dashing;
  };
  const Case cases[] = {{TPenStyle::psSolid, 0}, {TPenStyle::psDash, 1},         {TPenStyle::psDot, 2},
                        {TPenStyle::psDashDot, 3}, {TPenStyle::psDashDotDot, 0}, {TPenStyle::psClear, 0},
                        {TPenStyle::psInsideFrame, 0}};
  // Only dash, dot and dash-dot get their own dashing value. Dash-dot-dot, clear and inside-frame
  // all fall back to 0, like solid.
  for (const Case& c : cases)
    EXPECT_NE(LineProperties(TPen{clBlue, 1, c.style}).find("{\\sp{\\sn lineDashing}{\\sv " + std::to_string(c.dashing) + "}}"),
              std::string::npos)
        << static_cast<int>(c.style);
  // The pen colour is written as its TColor number, here clBlue's.
  EXPECT_NE(LineProperties(TPen{clBlue, 1, TPenStyle::psSolid}).find("{\\sv 16711680}"), std::string::npos);
}

TEST_F(RTFShapesTest, ChordPieAndBezierWriteNothing) {
  for (TovShapeKind kind : {TovShapeKind::skChord, TovShapeKind::skPie, TovShapeKind::skPolyBezier})
    EXPECT_EQ(Write(kind, {{0, 0}, {10, 10}, {10, 5}, {5, 0}}, true), "");
}

TEST_F(RTFShapesTest, ArcBecomesAPositionedJpegOfTheArc) {
  // The first two points bound the arc at (10,20)-(110,60), and the arc runs from (110,40), the
  // right middle, to (60,20), the top middle. The picture is placed at 150,300 twips and is 100 by
  // 40 pixels, or 1500 by 600 twips.
  std::string rtf = Write(TovShapeKind::skArc, {{110, 60}, {10, 20}, {110, 40}, {60, 20}}, false,
                          TPen{clBlack, 3, TPenStyle::psSolid});
  const std::string head = "\r\n{\\pard\\pvpg\\phpg\\posx150\\posy300\\overlay{\\pict\\jpegblip\\picw1500\\pich600\\picbmp\\picbpp4 ";
  ASSERT_TRUE(rtf.starts_with(head)) << rtf.substr(0, 200);
  ASSERT_TRUE(rtf.ends_with("030000000000}\\par}"));
  // Everything between the picture words and the fixed trailing bytes is the JPEG, written as hex.
  std::string hex = rtf.substr(head.size(), rtf.size() - head.size() - std::string("030000000000}\\par}").size());
  std::vector<uint8_t> jpeg;
  // Each pair of hex digits makes one byte.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) jpeg.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  std::unique_ptr<TBitmap> pixels = DecodeJpeg(jpeg);
  ASSERT_EQ(pixels->Width(), 100);
  ASSERT_EQ(pixels->Height(), 40);
  // East to north: ink at the top middle and the right middle, none at the
  // bottom middle or the left middle.
  auto dark = [&](int x, int y) { return (pixels->Pixel(x, y) & 0xFF) < 0x80; };
  EXPECT_TRUE(dark(50, 1));
  EXPECT_TRUE(dark(98, 20));
  EXPECT_FALSE(dark(50, 38));
  EXPECT_FALSE(dark(1, 20));
  // A zero-width bounding rectangle gives no picture, only the leading line break.
  EXPECT_EQ(Write(TovShapeKind::skArc, {{10, 10}, {10, 50}, {0, 0}, {5, 5}}), "\r\n");  // no width: no picture
}

TEST_F(RTFShapesTest, IdentifierIsDrawnBelowTenThousand) {
  orvtest::FixedRandom big(12345);
  TovRTFShapes shape(false, true, TovShapeKind::skLine, big);
  // With the random source at 12345 the id comes out 0. The true second flag turns into \shpfhdr1.
  EXPECT_EQ(shape.ShapeId(), 0);
  shape.SetPoints(std::vector<TovPoint>{{1, 1}, {2, 2}});
  EXPECT_NE(shape.WriteTo().find("\\shpfhdr1\\shplid0"), std::string::npos);
}

}  // namespace
}  // namespace orv
