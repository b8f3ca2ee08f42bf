/*
 * Unit tests for the TrueType rasterizer, mostly on tiny fonts assembled in memory by the sfnt
 * builder helpers. Loaded parses such a font, and Draw renders one named glyph into a recording
 * canvas whose path calls ("M", "L", "Q", "Z" with coordinates) are compared to expected lists.
 * Other tests resolve names such as "GID:", "CID:", "U+", post names and glyph list names through
 * FindGlyphIndex. They also load installed faces through LoadSystemFont with a TPdxInstalledFaces
 * acting as one document's shared cache. TFontFolder points fontconfig at a single folder, so a
 * test sees only the fonts placed there.
 */
#include "PdxTrueTypeRasterizer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <tuple>

#include "Limits.h"
#include "RecordingCanvas.h"
#include "ScopedEnv.h"
#include "SfntBuilder.h"
#include "TestPaths.h"

namespace orv::pdx {
namespace {

using orvtest::TFixturePoint;

// With the identity matrix, recorded coordinates are font units plus the x offset passed to Draw.
const TPdxMatrix kIdentity{1, 0, 0, 1, 0, 0};

// y is always 0. A failed draw is reported but still returns its, possibly empty, call list.
std::vector<std::string> Draw(TPDFTrueTypeRasterizer2& r, const std::string& name, double x = 0) {
  orvtest::TRecordingCanvas canvas;
  EXPECT_TRUE(r.DrawGlyph(canvas, kIdentity, x, 0, name));
  return canvas.Calls;
}

// The rasterizer is returned by value, so it must be movable or copyable with its parsed font.
TPDFTrueTypeRasterizer2 Loaded(const std::string& font) {
  TPDFTrueTypeRasterizer2 r;
  r.Parser().LoadFromString(font);
  return r;
}

// One contour ending at point 3: four on-curve corners of a 100-unit square. It records six calls:
// "M 0 0", three "L"s, the closing "L 0 0" and "Z".
const std::string kSquare =
    orvtest::SimpleGlyph({3}, {{0, 0, true}, {100, 0, true}, {100, 100, true}, {0, 100, true}});

TEST(PdxTrueTypeRasterizer, ContourStartingOffTheCurveStartsAtTheImpliedPoint) {
  struct TCase {
    std::vector<TFixturePoint> points;
    std::vector<std::string> calls;
    const char* why;
  };
  // Case one: the only off point lies between the last point (100,100) and the first on point
  // (100,0), so the path opens at (100,100). Case two: the midpoint of (100,100) and (0,0) is
  // (50,50).
  const std::vector<TCase> cases{
      {{{0, 0, false}, {100, 0, true}, {100, 100, true}},
       {"M 100 100", "Q 0 0 100 0", "L 100 100", "Z"},
       "last point on the curve: the contour starts there"},
      {{{0, 0, false}, {100, 0, true}, {100, 100, false}},
       {"M 50 50", "Q 0 0 100 0", "Q 100 100 50 50", "Z"},
       "first and last off: their midpoint"},
  };
  for (const auto& c : cases) {
    auto r = Loaded(orvtest::FontOf({orvtest::SimpleGlyph({2}, c.points)}));
    EXPECT_EQ(Draw(r, "GID:0"), c.calls) << c.why;
  }
}

// Midpoints of the off points: (100,0) and (200,100) give (150,50); (200,100) and (300,0) give
// (250,50). The contour then closes with a line back to (0,0).
TEST(PdxTrueTypeRasterizer, ConsecutiveOffCurvePointsJoinAtMidpoints) {
  auto r = Loaded(orvtest::FontOf(
      {orvtest::SimpleGlyph({4}, {{0, 0, true}, {100, 0, false}, {200, 100, false}, {300, 0, false}, {400, 0, true}})}));
  EXPECT_EQ(Draw(r, "GID:0"), (std::vector<std::string>{"M 0 0", "Q 100 0 150 50", "Q 200 100 250 50",
                                                         "Q 300 0 400 0", "L 0 0", "Z"}));
}

// Components: glyph 1 as is, glyph 1 moved 100 right, glyph 1 scaled by 0.5. Glyph 2 is glyph 0
// moved 50 up.
TEST(PdxTrueTypeRasterizer, CompositesPlaceScaleAndNestTheirComponents) {
  const std::string composite =
      orvtest::CompositeGlyph({{1}, {1, 100, 0}, {1, 0, 0, 0.5}});
  const std::string nested = orvtest::CompositeGlyph({{0, 0, 50}});
  auto r = Loaded(orvtest::FontOf({composite, kSquare, nested}));
  const auto calls = Draw(r, "GID:0");
  // Three squares at six calls each: indices 0–5, 6–11 and 12–17. Index 14 is the second line of
  // the half-size square, to (50,50).
  ASSERT_EQ(calls.size(), 18u);
  EXPECT_EQ(calls[6], "M 100 0") << "second component 100 units right";
  EXPECT_EQ(calls[14], "L 50 50") << "third at half size";
  const auto nestedCalls = Draw(r, "GID:2");
  ASSERT_EQ(nestedCalls.size(), 18u) << "a composite of a composite draws";
  EXPECT_EQ(nestedCalls[0], "M 0 50");
}

TEST(PdxTrueTypeRasterizer, SelfReferencingCompositeEndsAtTheNestingCap) {
  // Glyph 0 contains itself and the square, so only the depth cap stops the recursion.
  auto r = Loaded(orvtest::FontOf({orvtest::CompositeGlyph({{0}, {1}}), kSquare}));
  // One square per level the cap allows.
  EXPECT_EQ(Draw(r, "GID:0").size(), 6u * limits::kMaxCompositeGlyphDepth);
}

TEST(PdxTrueTypeRasterizer, GlyphNamesFindTheirGlyphs) {
  // The (3,1) subtable maps 0x41 to glyph 2, and the (3,0) subtable maps 0xF041 to glyph 3;
  // 0xF041's low byte is 0x41, which is 65.
  const std::string cmaps =
      orvtest::CmapTable({{{3, 1}, {{0x41, 0x41, 2}}}, {{3, 0}, {{0xF041, 0xF041, 3}}}});
  // Eight glyphs; the "GID:65" case still expects 65 back although no such glyph exists.
  TPDFTrueTypeRasterizer2 r = Loaded(orvtest::FontOf({kSquare, kSquare, kSquare, kSquare, kSquare, kSquare, kSquare,
                                                     kSquare},
                                                    cmaps));
  struct TCase {
    std::string name;
    bool symbolic;
    int64_t glyph;
    const char* why;
  };
  const std::vector<TCase> cases{
      {"GID:7", false, 7, "a glyph number"},
      {"GID:x", false, 0, "not a number"},
      {"U+0041", false, 2, "through the (3,1) subtable"},
      {"U+0042", false, 0, "a code without a glyph"},
      {"CID:65", true, 3, "symbolic: the (3,0) code whose low byte is 65"},
      {"GID:5", true, 5, "symbolic fonts keep glyph numbers"},
      {"GID:65", true, 65, "even where a (3,0) code has that number as its low byte"},
      {"CID:65", false, 0, "not symbolic: no code lookup"},
  };
  for (const auto& c : cases) {
    // The symbolic flag persists on the rasterizer, so each case sets it.
    r.SetSymbolic(c.symbolic);
    EXPECT_EQ(r.FindGlyphIndex(c.name), c.glyph) << c.name << ": " << c.why;
  }
}

// Glyphs .notdef, A (a standard Macintosh name), alpha and minus (own names).
std::string PostNamesTable() {
  orvtest::TBigEndian t;
  // A version 2.0 post header of 32 bytes: version, italic angle, two 16-bit underline fields,
  // fixed pitch flag and four memory fields.
  t.U32(0x00020000).U32(0).U16(0).U16(0).U32(0).U32(0).U32(0).U32(0).U32(0);
  // Four glyph name indices: 0 is .notdef and 36 is A in the standard Macintosh list. Indices from
  // 258 on count into the length-prefixed strings that follow, so 258 is alpha and 259 is minus.
  t.U16(4).U16(0).U16(36).U16(258).U16(259).Raw("\5alpha\5minus");
  return t.Bytes();
}

// A Macintosh (1,0) subtable of format 0: code 0x80 (Adieresis) is glyph 3.
std::string MacRomanCmap() {
  orvtest::TBigEndian t;
  // cmap header with one subtable, platform 1 and encoding 1 0, at offset 12. Then a format 0
  // subtable of 262 bytes: a 6-byte header plus 256 one-byte glyph numbers.
  t.U16(0).U16(1).U16(1).U16(0).U32(12).U16(0).U16(262).U16(0);
  for (int code = 0; code < 256; ++code) t.U8(code == 0x80 ? 3 : 0);
  return t.Bytes();
}

std::string NamedFont(const std::string& cmap) {
  // Four glyphs, matching the four names of the post table.
  const auto [glyf, loca] = orvtest::GlyfAndLoca({kSquare, kSquare, kSquare, kSquare});
  return orvtest::BuildSfnt({{"head", orvtest::HeadTable(1000)}, {"maxp", orvtest::MaxpTable(4)}, {"loca", loca},
                             {"glyf", glyf}, {"cmap", cmap}, {"post", PostNamesTable()}});
}

TEST(PdxTrueTypeRasterizer, StandardGlyphTablesResolveNamesAndUnicodeValues) {
  struct TCase {
    std::string name;
    int64_t glyph;
    const char* why;
  };
  TPDFTrueTypeRasterizer2 mac = Loaded(NamedFont(MacRomanCmap()));
  const std::vector<TCase> macCases{
      {"U+0041", 1, "no (3,1): the Latin name A found in the post names"},
      {"U+2212", 3, "no (3,1): the Symbol table names U+2212 minus"},
      {"U+0391", 0, "Alpha is not among the names"},
      {"Adieresis", 3, "the MacRoman code 0x80 in the 256-entry (1,0) subtable"},
      {"alpha", 2, "not a Latin name: code 0 gives glyph 0, then the post name"},
      {"Euro", 0, "the Latin row has no Macintosh code and the font no such name"},
  };
  for (const auto& c : macCases) EXPECT_EQ(mac.FindGlyphIndex(c.name), c.glyph) << c.name << ": " << c.why;

  TPDFTrueTypeRasterizer2 unicode =
      Loaded(NamedFont(orvtest::CmapTable({{{3, 1}, {{0x20AC, 0x20AC, 2}, {0x2212, 0x2212, 3}}}})));
  const std::vector<TCase> unicodeCases{
      {"Euro", 2, "the glyph list gives U+20AC, found in the (3,1) subtable"},
      {"minus", 3, "the glyph list gives U+2212"},
      {"uni20AC", 2, "a uni name through its value"},
      {"u2212", 3, "a u name through its value"},
      {"uniXYZW", 0, "a uni name without hexadecimal digits finds nothing"},
      {"A", 1, "no Unicode entry: the post name"},
  };
  for (const auto& c : unicodeCases) EXPECT_EQ(unicode.FindGlyphIndex(c.name), c.glyph) << c.name << ": " << c.why;
}

// The outline stands where the glyph's left side bearing puts it, not where
// its bounding box says (the fixture's boxes all start at 0).
TEST(PdxTrueTypeRasterizer, OutlinesStartAtTheLeftSideBearing) {
  const auto [glyf, loca] = orvtest::GlyfAndLoca({kSquare, kSquare});
  auto r = Loaded(orvtest::BuildSfnt({{"head", orvtest::HeadTable(1000)}, {"maxp", orvtest::MaxpTable(2)},
                                      {"hhea", orvtest::HheaTable(800, 2)},
                                      {"hmtx", orvtest::TBigEndian().U16(500).U16(30).U16(500).U16(0).Bytes()},
                                      {"loca", loca}, {"glyf", glyf}}));
  // All the square's points start at x 0, so the 30 comes from the hmtx bearing alone.
  EXPECT_EQ(Draw(r, "GID:0")[0], "M 30 0") << "bearing 30";
  EXPECT_EQ(Draw(r, "GID:1")[0], "M 0 0") << "bearing 0";
}

TEST(PdxTrueTypeRasterizer, ShapesAreCachedByNameAndPlacedByTheCaller) {
  auto r = Loaded(orvtest::FontOf({kSquare}));
  // The outline's "L 100 0" plus x 10 gives 110; the second draw of the same name gets the new
  // offset.
  EXPECT_EQ(Draw(r, "GID:0", 10)[1], "L 110 0");
  EXPECT_EQ(Draw(r, "GID:0", 20)[1], "L 120 0");
  // Nothing was ever loaded, so DrawGlyph fails and records no calls.
  TPDFTrueTypeRasterizer2 empty;
  orvtest::TRecordingCanvas canvas;
  EXPECT_FALSE(empty.DrawGlyph(canvas, kIdentity, 0, 0, "GID:0")) << "no glyphs";
  EXPECT_TRUE(canvas.Calls.empty());
}

TEST(PdxTrueTypeRasterizer, SubstituteAnswersGlyphNumbersAndDrawsNothing) {
  TPDFSimpleTrueTypeRasterizer r;
  // "CID:1" and "GID:3" succeed, while "CID:0", a malformed number and a plain name fail. No case
  // records any drawing.
  for (const auto& [name, result] : {std::pair{"CID:1", true}, std::pair{"GID:3", true}, std::pair{"CID:0", false},
                                     std::pair{"GID:x", false}, std::pair{"A", false}}) {
    orvtest::TRecordingCanvas canvas;
    EXPECT_EQ(r.DrawGlyph(canvas, kIdentity, 0, 0, name), result) << name;
    EXPECT_TRUE(canvas.Calls.empty());
  }
}

TEST(PdxTrueTypeRasterizer, InstalledFontsAreReadWithTheirKind) {
  TPdxInstalledFaces faces;
  TPDFTrueTypeRasterizer2 trueType;
  // The face is chosen by the font's name, which must be set before LoadSystemFont.
  trueType.GetFont().Name = "DejaVu Sans";
  trueType.LoadSystemFont(faces);
  // More than 100 glyphs only shows that a real installed font was read.
  EXPECT_GT(trueType.Reader().GetGlyphCount(), 100u);
  EXPECT_FALSE(trueType.IsCFF());
  TPDFTrueTypeRasterizer2 cff;
  cff.GetFont().Name = "Nimbus Sans";
  cff.LoadSystemFont(faces);
  if (cff.Reader().GetCFFOffset() == 0) GTEST_SKIP() << "no OpenType font with PostScript outlines installed";
  EXPECT_TRUE(cff.IsCFF());
  EXPECT_FALSE(cff.FontData().empty());
}

// The fonts of a document that fall back on one face share its tables,
// whatever their names; another document reads the face for itself.
TEST(PdxTrueTypeRasterizer, InstalledFacesAreReadOncePerFamilyAndStyle) {
  // Each TPdxInstalledFaces stands for one document's set of loaded faces.
  TPdxInstalledFaces document, other;
  const auto load = [](TPdxInstalledFaces& faces, const char* family, TFontStyles style) {
    auto r = std::make_unique<TPDFTrueTypeRasterizer2>();
    r->GetFont().Name = family;
    r->GetFont().Style = style;
    r->LoadSystemFont(faces);
    return r;
  };
  const auto first = load(document, "DejaVu Sans", 0);
  const struct {
    std::unique_ptr<TPDFTrueTypeRasterizer2> rasterizer;
    bool shared;
    const char* why;
  } rows[] = {
      {load(document, "DejaVu Sans", 0), true, "the same family and style in the same document"},
      {load(document, "DejaVu Sans", fsBold), false, "another style"},
      {load(other, "DejaVu Sans", 0), false, "another document"},
  };
  for (const auto& row : rows) {
    // Sharing is checked by the address of the reader each rasterizer returns.
    EXPECT_EQ(&row.rasterizer->Reader() == &first->Reader(), row.shared) << row.why;
    EXPECT_GT(row.rasterizer->Reader().GetGlyphCount(), 100u) << row.why;
  }
}

// Points fontconfig at one folder of fonts for the test's lifetime; its
// configuration and cache go into the test's scratch folder.
class TFontFolder {
 public:
  // conf_ is declared before env_, so it is initialized first and its path already exists when the
  // environment variable is set.
  TFontFolder(const std::filesystem::path& dir, const std::filesystem::path& scratch)
      : conf_(WriteConf(dir, scratch)), env_("FONTCONFIG_FILE", conf_.string()) {}

 private:
  static std::filesystem::path WriteConf(const std::filesystem::path& dir, const std::filesystem::path& scratch) {
    // The file is named after the folder, e.g. "cap0.conf", so several folders can share one
    // scratch folder.
    const auto conf = scratch / (dir.filename().string() + ".conf");
    // A minimal fontconfig file listing only the given folder, with its cache in the scratch
    // folder.
    orvtest::WriteFile(conf, "<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"fonts.dtd\"><fontconfig><dir>" +
                                 dir.string() + "</dir><cachedir>" + (scratch / "fontconfig").string() +
                                 "</cachedir></fontconfig>");
    return conf;
  }

  std::filesystem::path conf_;
  orvtest::TScopedEnv env_;
};

// A font file at the size cap is not read; one byte more and the font is
// replaced by Arial. The files are sparse: a small font, then zeros.
TEST(PdxTrueTypeRasterizer, InstalledFontsAtTheSizeCapAreNotRead) {
  const auto scratch = orvtest::ScratchDir();
  // extra 0 makes the file exactly kMaxInstalledFontSize bytes; extra 1 makes it one byte longer.
  for (const auto& [extra, arial, why] : {std::tuple{0, false, "exactly the cap"}, std::tuple{1, true, "past it"}}) {
    const auto dir = scratch / ("cap" + std::to_string(extra));
    std::filesystem::create_directories(dir);
    const auto file = dir / "large.ttf";
    std::filesystem::copy_file(orvtest::SourceDir() / "fuzz/seeds/PdxTrueTypeParser/seed-short-loca.ttf", file);
    // Growing the file appends zeros after the copied seed font.
    std::filesystem::resize_file(file, limits::kMaxInstalledFontSize + extra);
    // Each iteration gets its own folder and configuration, so the other size's file is never
    // seen.
    const TFontFolder folder(dir, scratch);
    TPdxInstalledFaces faces;
    TPDFTrueTypeRasterizer2 r;
    r.GetFont().Name = "OrvSeed";
    r.LoadSystemFont(faces);
    EXPECT_EQ(r.GetFont().Name == "Arial", arial) << why;
    EXPECT_EQ(r.Reader().GetGlyphCount(), 0u) << why << ": the only font is too large";
    std::filesystem::remove(file);
  }
}

// The second face of a collection: its bytes start at its own table
// directory, whose offsets count from the start of the file.
TEST(PdxTrueTypeRasterizer, CollectionFaceIsReadFromItsOwnDirectory) {
  const TFontFolder folder(orvtest::SourceDir() / "tests/fonts/fixtures", orvtest::ScratchDir());
  TPdxInstalledFaces faces;
  TPDFTrueTypeRasterizer2 r;
  // This family name belongs to the collection's second face.
  r.GetFont().Name = "OrvCollection Two";
  r.LoadSystemFont(faces);
  EXPECT_EQ(r.Reader().GetGlyphCount(), 3u);
  // "U+0042" resolves to that face's third glyph, whose second call is its first edge.
  EXPECT_EQ(Draw(r, "U+0042")[1], "L 300 0") << "the third glyph, a square of 300 units";
}

}  // namespace
}  // namespace orv::pdx
