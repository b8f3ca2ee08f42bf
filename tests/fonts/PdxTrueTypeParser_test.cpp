/*
 * Tests TPDFTrueTypeParser on sfnt files assembled in memory with the SfntBuilder helpers. The
 * tests cover refusing non-fonts, the CFF table offset, em scaling and its defaults, hmtx widths,
 * and glyf decoding of simple and composite glyphs. They also cover the bounds that leave a
 * damaged glyph empty without touching the next one, loca formats and counts, and collections
 * searched by PostScript name. The remaining ones cover post glyph names and cmap formats 4, 12
 * and 13 with their cap on codes. Parse loads a fresh parser per input and returns it by value.
 * The fuzz target is compiled in and its inputs replayed.
 */
#include "PdxTrueTypeParser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "FuzzReplay.h"
#include "Limits.h"
#include "SfntBuilder.h"

namespace orv::pdx {
namespace {

using orvtest::BuildSfnt;
using orvtest::TBigEndian;

// Loads the data and hands back the parser by value, so each check reads its own freshly loaded
// state.
TPDFTrueTypeParser Parse(const std::string& data) {
  TPDFTrueTypeParser parser;
  parser.LoadFromString(data);
  return parser;
}

// The parser's refusal shows only through these three readings: no glyphs, no table directory and
// a CFF offset of 0.
TEST(PdxTrueTypeParser, RefusesWhatIsNoFont) {
  for (const auto& [data, why] : {std::pair{std::string("ttcf\0\1\0\0", 8), "a collection header without faces"},
                                  std::pair{std::string("wOFF0000"), "another format"}, std::pair{std::string(), "nothing"}}) {
    const auto p = Parse(data);
    EXPECT_EQ(p.GetGlyphCount(), 0u) << why;
    EXPECT_TRUE(p.Directory().empty()) << why;
    EXPECT_EQ(p.GetCFFOffset(), 0) << why;
  }
}

// The offset is 12 + 3 × 16 = 60: the 12-byte header and three 16-byte directory records, after
// which the builder places the CFF table first.
TEST(PdxTrueTypeParser, OpenTypeWithPostScriptOutlinesHasACffTable) {
  const std::string font = BuildSfnt({{"CFF ", "cff data"}, {"head", orvtest::HeadTable(1000)},
                                      {"maxp", orvtest::MaxpTable(7)}},
                                     0x4F54544F);  // "OTTO"
  const auto p = Parse(font);
  EXPECT_EQ(p.GetCFFOffset(), 12 + 3 * 16);
  EXPECT_EQ(p.GetGlyphCount(), 7u) << "no glyf: the maxp count";
}

// The ascender is scaled to a 1000-unit em and truncated: 800 × 1000 / 2048 = 390.625, read as
// 390. A missing head and a zero units per em both fall back to 2048, so the parser never divides
// by zero.
TEST(PdxTrueTypeParser, MetricsScaleByTheEmWithDefaults) {
  struct TCase {
    std::string head;
    int ascender;
    const char* why;
  };
  const std::vector<TCase> cases{
      {orvtest::HeadTable(1000), 800, "1000 units"},
      {orvtest::HeadTable(2048), 390, "2048 units: 800 × 1000 div 2048"},
      {{}, 390, "no head: 2048 units"},
      {orvtest::HeadTable(0), 390, "0 units would divide by zero: 2048"},
  };
  for (const auto& c : cases) {
    std::vector<std::pair<std::string, std::string>> tables{{"maxp", orvtest::MaxpTable(2)},
                                                            {"hhea", orvtest::HheaTable(800, 2)},
                                                            {"hmtx", TBigEndian().U16(500).U16(0).U16(1000).U16(0).Bytes()}};
    // The head table goes in front when present, so the other tables keep their order.
    if (!c.head.empty()) tables.insert(tables.begin(), {"head", c.head});
    const auto p = Parse(BuildSfnt(tables));
    EXPECT_EQ(p.Ascender(), c.ascender) << c.why;
    EXPECT_EQ(p.GetHeader().UnitsPerEm == 0, false) << c.why;
  }
}

// With four glyphs and two full metrics, glyphs 2 and 3 reuse the last advance of 600 and take
// their bearings from the trailing array, 7 and 8. Without hmtx the advance falls back to 750.
TEST(PdxTrueTypeParser, AdvanceWidthsRepeatTheLastAndDefaultTo750) {
  const std::string withWidths =
      BuildSfnt({{"head", orvtest::HeadTable(1000)}, {"maxp", orvtest::MaxpTable(4)}, {"hhea", orvtest::HheaTable(0, 2)},
                 {"hmtx", TBigEndian().U16(500).U16(0).U16(600).U16(0).U16(7).U16(8).Bytes()}});
  const auto p = Parse(withWidths);
  EXPECT_EQ(p.GetAdvanceWidth(0), 500);
  EXPECT_EQ(p.GetAdvanceWidth(3), 600) << "past numberOfHMetrics";
  EXPECT_EQ(p.GetLeftSideBearing(3), 8);
  EXPECT_EQ(Parse(BuildSfnt({{"head", orvtest::HeadTable(1000)}})).GetAdvanceWidth(0), 750);
  // The count is unsigned: large CJK faces hold more than 32,767 metrics.
  constexpr uint32_t kManyMetrics = 40000;
  TBigEndian many;
  // For glyph 39999 the advance is 100 + 39999 % 900 = 499 and the bearing is 39999 % 50 = 49,
  // values that differ from those of earlier glyphs.
  for (uint32_t i = 0; i < kManyMetrics; ++i) many.U16(100 + i % 900).U16(i % 50);
  const auto large = Parse(BuildSfnt({{"head", orvtest::HeadTable(1000)}, {"maxp", orvtest::MaxpTable(kManyMetrics)},
                                      {"hhea", orvtest::HheaTable(0, kManyMetrics)}, {"hmtx", many.Bytes()}}));
  EXPECT_EQ(large.NumberOfHMetrics(), 40000);
  EXPECT_EQ(large.GetLeftSideBearing(39999), 39999 % 50);
  EXPECT_EQ(large.GetAdvanceWidth(39999), 100 + 39999 % 900);
}

// glyf stores coordinates as deltas. The parser sums them back, so point 2 reads (300, -400) as
// given, and point 1's on-curve flag bit is clear.
TEST(PdxTrueTypeParser, SimpleGlyphPointsAreAbsolute) {
  const std::string font = orvtest::FontOf(
      {orvtest::SimpleGlyph({2}, {{10, 20, true}, {-5, 20, false}, {300, -400, true}})});
  const auto g = Parse(font).GetGlyph(0);
  ASSERT_EQ(g.ContourCount, 1);
  ASSERT_EQ(g.Points.size(), 3u);
  EXPECT_EQ(g.Points[1].X, -5);
  EXPECT_EQ(g.Points[2].Y, -400);
  EXPECT_EQ(g.PointFlags[1] & 1, 0);
}

TEST(PdxTrueTypeParser, FlagRepeatsAndShortDeltas) {
  // Three points: flag "x short positive, y same, repeated twice", deltas 5 each.
  TBigEndian g;
  // One contour ending at point 2, a zero bounding box and no instructions.
  g.U16(1).U16(0).U16(0).U16(0).U16(0).U16(2).U16(0);
  // The flags are on-curve, x short, x positive, y same and repeat; the count 2 repeats the flag
  // for two more points. The three x deltas of 5 sum to 15, and y never moves from 0.
  g.U8(0x01 | 0x02 | 0x10 | 0x20 | 0x08).U8(2);
  g.U8(5).U8(5).U8(5);
  const auto glyph = Parse(orvtest::FontOf({g.Bytes()})).GetGlyph(0);
  ASSERT_EQ(glyph.Points.size(), 3u);
  EXPECT_EQ(glyph.Points[2].X, 15);
  EXPECT_EQ(glyph.Points[2].Y, 0);
}

TEST(PdxTrueTypeParser, CompositeByteArgumentsAreSigned) {
  TBigEndian g;
  // numberOfContours is -1, the component flags ask for byte arguments as x and y values, and the
  // component is glyph 1. The argument byte 0xFF must read as -1, not 255.
  g.U16(0xFFFF).U16(0).U16(0).U16(0).U16(0).U16(0x0002).U16(1).U8(0xFF).U8(0x02);
  const auto glyph = Parse(orvtest::FontOf({g.Bytes(), orvtest::SimpleGlyph({0}, {{0, 0, true}})})).GetGlyph(0);
  ASSERT_EQ(glyph.Components.size(), 1u);
  EXPECT_EQ(glyph.ContourCount, 0);
  EXPECT_EQ(glyph.Components[0].Argument1, -1);
  EXPECT_EQ(glyph.Components[0].Argument2, 2);
}

// A simple glyph of one contour of the points given by flags alone: each
// flag pair "on, x and y the same, repeated" holds up to 256 points at the
// origin.
std::string GlyphOfRepeatedPoints(uint32_t points) {
  TBigEndian g;
  g.U16(1).U16(0).U16(0).U16(0).U16(0).U16(points - 1).U16(0);
  for (uint32_t left = points; left > 0; left -= std::min(left, 256u)) g.U8(0x01 | 0x08 | 0x10 | 0x20).U8(std::min(left, 256u) - 1);
  return g.Bytes();
}

// A simple glyph of that many contours of one point each.
std::string GlyphOfContours(int contours) {
  std::vector<int> ends;
  std::vector<orvtest::TFixturePoint> points;
  for (int c = 0; c < contours; ++c) ends.push_back(c), points.push_back({c, c, true});
  return orvtest::SimpleGlyph(ends, points);
}

// Font engines read a glyph inside its own bytes and refuse one whose
// contour ends do not rise or whose data runs past its bytes: such a glyph
// is left empty, and the glyph after it, whose bytes a damaged one would
// read as its own points, stays whole. The bounds on contours and points
// hold a glyph up to them.
TEST(PdxTrueTypeParser, GlyphsRunningPastTheirBytesOrWithFallingContourEndsAreLeftOut) {
  const std::string square =
      orvtest::SimpleGlyph({3}, {{0, 0, true}, {500, 0, true}, {500, 500, true}, {0, 500, true}});
  // Swaps in a new contour count and new ends, and keeps the square's instruction length, flags
  // and coordinates. The substring from 12 skips the 10-byte header and the single 2-byte end.
  const auto withEnds = [&](std::initializer_list<uint32_t> ends) {
    TBigEndian g;
    g.U16(static_cast<uint32_t>(ends.size())).U16(0).U16(0).U16(0).U16(0);
    for (const uint32_t end : ends) g.U16(end);
    return g.Raw(square.substr(12)).Bytes();
  };
  std::string longInstructions = square;
  // The instruction length at offset 12 becomes 400, more bytes than the glyph holds.
  longInstructions.replace(12, 2, TBigEndian().U16(400).Bytes());
  std::string repeatPastPoints = square;
  // The first two flag bytes become an on-curve flag with repeat count 5, which claims 1 + 5 = 6
  // points for a four-point glyph.
  repeatPastPoints.replace(14, 2, TBigEndian().U8(0x01 | 0x08).U8(5).Bytes());
  // Kept to 10 + 8 + 4 = 22 bytes: the composite header, the first part and the start of the
  // second.
  const std::string cutComposite =
      orvtest::CompositeGlyph({{1, 0, 0}, {1, 10, 0}}).substr(0, 10 + 8 + 4);
  const struct {
    std::string glyph;
    int contours;
    size_t components;
    const char* why;
  } rows[] = {
      {square, 1, 0, "a sound glyph"},
      {withEnds({3, 3}), 0, 0, "contour ends equal"},
      {withEnds({3, 1}), 0, 0, "contour ends falling"},
      {withEnds({30000}), 0, 0, "a last end past the points its bytes hold"},
      {longInstructions, 0, 0, "instructions past its bytes"},
      {repeatPastPoints, 0, 0, "a flag repeated past the points"},
      {cutComposite, 0, 0, "a composite whose second part runs past its bytes"},
      {GlyphOfContours(limits::kMaxTrueTypeGlyphContours), limits::kMaxTrueTypeGlyphContours, 0,
       "as many contours as the bound"},
      {GlyphOfContours(limits::kMaxTrueTypeGlyphContours + 1), 0, 0, "a contour past the bound"},
      {GlyphOfRepeatedPoints(limits::kMaxTrueTypeGlyphPoints), 1, 0, "as many points as the bound"},
      {GlyphOfRepeatedPoints(limits::kMaxTrueTypeGlyphPoints + 1), 0, 0, "a point past the bound"},
  };
  for (const auto& row : rows) {
    const auto p = Parse(orvtest::FontOf({row.glyph, square}));
    EXPECT_EQ(p.GetGlyph(0).ContourCount, row.contours) << row.why;
    EXPECT_EQ(p.GetGlyph(0).Components.size(), row.components) << row.why;
    if (row.contours == 0) {
      EXPECT_TRUE(p.GetGlyph(0).Points.empty()) << row.why;
    }
    EXPECT_EQ(p.GetGlyph(1).Points.size(), 4u) << row.why << ": the glyph after it";
  }
}

// The first offset lies past the limit and reads as 0. Glyph 0 therefore spans 0 to 64 and finds
// the one-contour glyph at the start of glyf.
TEST(PdxTrueTypeParser, LongLocaOffsetsPastTheLimitReadAsZero) {
  const std::string glyph = orvtest::SimpleGlyph({0}, {{1, 1, true}});
  const std::string loca = TBigEndian().U32(0x1000000).U32(64).Bytes();
  const auto p = Parse(BuildSfnt(
      {{"head", orvtest::HeadTable(1000)}, {"maxp", orvtest::MaxpTable(1)}, {"loca", loca}, {"glyf", glyph}}));
  EXPECT_EQ(p.GetGlyph(0).ContourCount, 1) << "offset 0: the glyph at the table start";
}

// Producers write 256 (and other values) as the loca format over long
// offsets; a maxp count past the offsets loca holds leaves the glyphs
// beyond empty instead of reading the next table's bytes as offsets. A
// short length field does not cut the offsets the bytes hold, and a glyph
// whose next offset is lower than its own ends with glyf.
TEST(PdxTrueTypeParser, LocaFormatsAndCounts) {
  // glyf holds two equal squares. In both loca forms glyph 0 is empty (offsets 0 and 0) and glyphs
  // 1 and 2 are the squares. The short form stores half the byte offset, so size / 2 reads back as
  // size.
  const std::string square = orvtest::SimpleGlyph({3}, {{0, 0, true}, {10, 0, true}, {10, 10, true}, {0, 10, true}});
  const std::string glyf = square + square;
  const auto size = static_cast<uint32_t>(square.size());
  const std::string longLoca = TBigEndian().U32(0).U32(0).U32(size).U32(2 * size).Bytes();
  const std::string shortLoca = TBigEndian().U16(0).U16(0).U16(size / 2).U16(size).Bytes();
  const struct {
    int format;
    std::string loca;
    std::string after;  // the next table, which would read as offsets to a square
    uint32_t glyphs;
    std::vector<int> contours;
    const char* why;
    // A non-zero value overwrites loca's length in the directory after the build.
    uint32_t lengthField = 0;  // loca's directory length, 0: its size
  } rows[] = {
      {1, longLoca, "", 3, {0, 1, 1}, "long offsets"},
      {256, longLoca, "", 3, {0, 1, 1}, "256 reads long offsets"},
      {0xFFFF, longLoca, "", 3, {0, 1, 1}, "any format but 0 reads long offsets"},
      {0, shortLoca, "", 3, {0, 1, 1}, "short offsets, twice the value"},
      {1, longLoca, TBigEndian().U32(0).U32(size).Bytes(), 5, {0, 1, 1, 0, 0},
       "a count past loca: the glyphs beyond are empty"},
      {1, longLoca.substr(0, 12), TBigEndian().U32(2 * size).Bytes(), 3, {0, 1, 0},
       "a loca of three offsets holds two glyphs"},
      {1, longLoca, TBigEndian().U32(0).U32(size).Bytes(), 3, {0, 1, 1},
       "a length field of two offsets: the offsets run on to the next table", 8},
      {0, shortLoca, "", 3, {0, 1, 1}, "a short length field of one offset", 2},
      {1, TBigEndian().U32(size).U32(0).U32(2 * size).U32(size).Bytes(), "", 3, {1, 1, 0},
       "a next offset below its own: the glyph ends with glyf, empty when it starts there"},
  };
  for (const auto& row : rows) {
    std::string font = BuildSfnt({{"head", orvtest::HeadTable(1000, row.format)},
                                  {"maxp", orvtest::MaxpTable(row.glyphs)},
                                  {"loca", row.loca},
                                  {"kern", row.after},
                                  {"glyf", glyf}});
    // loca is the third table, so its directory record begins at 12 + 2 × 16 = 44 and its length
    // field is 12 bytes into that record.
    if (row.lengthField > 0) font.replace(12 + 2 * 16 + 12, 4, TBigEndian().U32(row.lengthField).Bytes());
    const auto p = Parse(font);
    for (size_t g = 0; g < row.contours.size(); ++g)
      EXPECT_EQ(p.GetGlyph(static_cast<int64_t>(g)).ContourCount, row.contours[g]) << row.why << ", glyph " << g;
  }
}

// A collection loads the face whose PostScript name is asked for, else its
// first; its table offsets count from the start of the file.
TEST(PdxTrueTypeParser, CollectionsLoadTheNamedFaceOrTheFirst) {
  // The two faces differ only in name and glyph count, so the glyph count shows which face was
  // loaded.
  const auto face = [](const std::string& name, uint32_t glyphs) {
    return BuildSfnt({{"head", orvtest::HeadTable(1000)}, {"maxp", orvtest::MaxpTable(glyphs)},
                      {"name", orvtest::NameTable(name)}});
  };
  const std::string collection = orvtest::BuildCollection({face("Cambria", 2), face("CambriaMath", 5)});
  const struct {
    std::string data;
    std::string name;
    uint32_t glyphs;
    const char* why;
  } rows[] = {
      {collection, "", 2u, "no name: the first face"},
      {collection, "CambriaMath", 5u, "the second face by its name"},
      {collection, "Cambria", 2u, "the first face by its name"},
      {collection, "Calibri", 2u, "a name no face has: the first face"},
      {orvtest::BuildCollection({face("One", 2), face("Two", 3)}).substr(0, 16), "Two", 0u,
       "faces past the data load nothing"},
  };
  for (const auto& row : rows) {
    TPDFTrueTypeParser parser;
    parser.LoadFromString(row.data, row.name);
    EXPECT_EQ(parser.GetGlyphCount(), row.glyphs) << row.why;
  }
  // With one face more than the search bound and the wanted face last, the search stops short of
  // it and the first face's two glyphs load. Dropping one face brings the wanted face inside the
  // bound.
  std::vector<std::string> faces(limits::kMaxCollectionFacesSearched + 1, face("Other", 2));
  faces.back() = face("Wanted", 7);
  TPDFTrueTypeParser parser;
  parser.LoadFromString(orvtest::BuildCollection(faces), "Wanted");
  EXPECT_EQ(parser.GetGlyphCount(), 2u) << "a face past the faces searched is not looked for";
  faces.erase(faces.begin());
  // A fresh parser for the second load, so nothing from the first remains.
  parser = TPDFTrueTypeParser();
  parser.LoadFromString(orvtest::BuildCollection(faces), "Wanted");
  EXPECT_EQ(parser.GetGlyphCount(), 7u) << "the last face searched";
}

TEST(PdxTrueTypeParser, PostNames) {
  // Builds the 32-byte post header, with the version as 16.16 fixed and every other field 0, and
  // appends the version's own data.
  auto postWith = [](double version, const std::string& rest) {
    TBigEndian t;
    t.U32(static_cast<uint32_t>(version * 65536)).U32(0).U16(0).U16(0).U32(0).U32(0).U32(0).U32(0).U32(0);
    return t.Raw(rest).Bytes();
  };
  // Indices of 258 and above select the table's own names in order: 258 gives one and 260 gives
  // three. Index 3 is the standard name space.
  const std::string v2 = postWith(2.0, TBigEndian().U16(3).U16(258).U16(3).U16(260).Raw("\3one\3two\5three").Bytes());
  auto names = Parse(BuildSfnt({{"maxp", orvtest::MaxpTable(3)}, {"post", v2}})).Post().GlyphNames;
  EXPECT_EQ(names, (std::vector<std::string>{"one", "space", "three"}));
  std::string offsets(6, '\0');
  offsets[5] = 2;
  // In version 2.5 each glyph's name is the standard name at its index plus a signed byte offset:
  // glyph 5 with offset 2 takes standard name 7.
  const std::string v25 = postWith(2.5, TBigEndian().U16(6).Raw(offsets).Bytes());
  names = Parse(BuildSfnt({{"maxp", orvtest::MaxpTable(6)}, {"post", v25}})).Post().GlyphNames;
  EXPECT_EQ(names[5], "dollar") << "glyph 5 with offset 2: standard name 7";
  EXPECT_EQ(names[0], "");
  const std::string v1 = postWith(1.0, "");
  // Version 1 uses the standard order directly, so glyph 3 is named space.
  names = Parse(BuildSfnt({{"maxp", orvtest::MaxpTable(4)}, {"post", v1}})).Post().GlyphNames;
  EXPECT_EQ(names[3], "space");
}

TEST(PdxTrueTypeParser, CmapFormat4MapsSegmentsAndReturnsLastMatches) {
  // The first record maps 0x20 to 0x7E starting at glyph 3, so 0x41 maps to 3 + 33 = 36. The
  // second record has the same IDs, and FindEncoding answers with it.
  const std::string cmap = orvtest::CmapTable({{{3, 1}, {{0x20, 0x7E, 3}}}, {{3, 1}, {{0x41, 0x41, 9}}}});
  const auto p = Parse(BuildSfnt({{"maxp", orvtest::MaxpTable(100)}, {"cmap", cmap}}));
  ASSERT_EQ(p.FindEncoding(3, 1), 1) << "the last record with both IDs";
  EXPECT_EQ(p.FindEncoding(3, 0), -1);
  const auto first = p.GetEncoding(0);
  // 0x20 to 0x7E is 95 codes. The terminating segment at 0xFFFF contributes none.
  ASSERT_EQ(first.Codes.size(), 0x7Fu - 0x20u) << "the 0xFFFF segment adds nothing";
  EXPECT_EQ(first.GlyphIDs[0x41 - 0x20], 36) << "idDelta −29";
  EXPECT_EQ(p.GetEncoding(7).Codes.size(), 0u);
}

// Format 12 maps each code of a group to its own glyph, format 13 all of
// them to one; a group spanning every code stops at the limit. The Unicode
// record is (3,1), else (3,10), else one of platform 0.
TEST(PdxTrueTypeParser, CmapGroupsOfFormats12And13) {
  // A format 12 or 13 subtable: format, reserved, the length 16 + 12 per group, language 0 and the
  // group count, then the first, last and glyph value of each group.
  const auto groups = [](int format, std::vector<std::array<uint32_t, 3>> list) {
    TBigEndian table;
    table.U16(format).U16(0).U32(16 + 12 * list.size()).U32(0).U32(list.size());
    for (const auto& [first, last, glyph] : list) table.U32(first).U32(last).U32(glyph);
    return table.Bytes();
  };
  // Each encoding record is 8 bytes. Its offset counts from the table start: 4 header bytes, 8 per
  // record, then the bodies already written.
  const auto cmapOf = [](std::vector<std::pair<std::pair<int, int>, std::string>> subtables) {
    TBigEndian header;
    header.U16(0).U16(subtables.size());
    std::string bodies;
    for (const auto& [ids, body] : subtables) {
      header.U16(ids.first).U16(ids.second).U32(4 + 8 * subtables.size() + bodies.size());
      bodies += body;
    }
    return header.Bytes() + bodies;
  };
  // In format 12 the glyph rises with the code, so 0x1F600 to 0x1F602 give 5, 6 and 7. In format
  // 13 all three codes of the group take glyph 9.
  const std::string twelve = groups(12, {{0x1F600, 0x1F602, 5}, {0x41, 0x41, 7}});
  const std::string thirteen = groups(13, {{0x100, 0x102, 9}});
  const std::string maxp = orvtest::MaxpTable(10);
  auto p = Parse(BuildSfnt({{"maxp", maxp}, {"cmap", cmapOf({{{0, 3}, thirteen}, {{3, 10}, twelve}})}}));
  EXPECT_EQ(p.FindUnicodeEncoding(), 1) << "(3,10) before platform 0";
  EXPECT_EQ(p.GetEncoding(1).Codes, (std::vector<uint32_t>{0x1F600, 0x1F601, 0x1F602, 0x41}));
  EXPECT_EQ(p.GetEncoding(1).GlyphIDs, (std::vector<uint16_t>{5, 6, 7, 7}));
  EXPECT_EQ(p.GetEncoding(0).Codes, (std::vector<uint32_t>{0x100, 0x101, 0x102}));
  EXPECT_EQ(p.GetEncoding(0).GlyphIDs, (std::vector<uint16_t>{9, 9, 9}));
  p = Parse(BuildSfnt({{"maxp", maxp}, {"cmap", cmapOf({{{0, 3}, thirteen}, {{1, 0}, twelve}})}}));
  EXPECT_EQ(p.FindUnicodeEncoding(), 0) << "platform 0 when no Windows Unicode record is there";
  // A group covering all 2^32 codes stops at kMaxTrueTypeCmapCodes instead of expanding fully.
  p = Parse(BuildSfnt({{"maxp", maxp}, {"cmap", cmapOf({{{3, 10}, groups(12, {{0, 0xFFFFFFFF, 1}})}})}}));
  EXPECT_EQ(p.GetEncoding(0).Codes.size(), limits::kMaxTrueTypeCmapCodes);
}

TEST(PdxTrueTypeParser, OverlappingSegmentsAreCappedAtTheLimit) {
  // Eight segments each spanning 0 to 0xFFFE would give over half a million codes, and the cap
  // stops them at the limit.
  std::vector<orvtest::TFixtureRange> ranges(8, orvtest::TFixtureRange{0, 0xFFFE, 1});
  const auto p = Parse(BuildSfnt({{"maxp", orvtest::MaxpTable(2)}, {"cmap", orvtest::CmapTable({{{3, 1}, ranges}})}}));
  EXPECT_EQ(p.GetEncoding(0).Codes.size(), limits::kMaxTrueTypeCmapCodes);
}

TEST(PdxTrueTypeParser, IndexOfGlyphNameFindsTheLast) {
  TBigEndian t;
  // A version 2 post table for three glyphs with standard indices 3, 4 and 3: space, exclam and
  // space. The last glyph named space is 2, and the lookup is case-sensitive.
  t.U32(0x00020000).U32(0).U16(0).U16(0).U32(0).U32(0).U32(0).U32(0).U32(0).U16(3).U16(3).U16(4).U16(3);
  const auto p = Parse(BuildSfnt({{"maxp", orvtest::MaxpTable(3)}, {"post", t.Bytes()}}));
  EXPECT_EQ(p.IndexOfGlyphName("space"), 2);
  EXPECT_EQ(p.IndexOfGlyphName("Space"), -1);
}

TEST(PdxTrueTypeParser, TablesPastTheDataLeaveValuesUnread) {
  std::string font = orvtest::FontOf({orvtest::SimpleGlyph({0}, {{1, 1, true}})});
  // Every table offset of the directory moved far past the end.
  for (int entry = 0; entry < 4; ++entry) font[12 + 16 * entry + 8] = '\x7F';
  const auto p = Parse(font);
  EXPECT_EQ(p.GetGlyphCount(), 0u);
  EXPECT_EQ(p.GetHeader().UnitsPerEm, 2048);
}

}  // namespace
}  // namespace orv::pdx

// The fuzz target, its entry point renamed, replays its seeds and the inputs
// it once failed on.
#define LLVMFuzzerTestOneInput PdxTrueTypeParserFuzzOne
#include "../../fuzz/PdxTrueTypeParser_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

namespace orv::pdx {
namespace {

// Requiring at least two replayed inputs makes an empty or misplaced input directory fail instead
// of passing with nothing run.
TEST(PdxTrueTypeParser, FuzzSeedsAndRegressionsReplayWithoutFault) {
  EXPECT_GE(orvtest::ReplayFuzzInputs("PdxTrueTypeParser", PdxTrueTypeParserFuzzOne), 2);
}

}  // namespace
}  // namespace orv::pdx
