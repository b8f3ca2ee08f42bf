// Every glyph of the installed DejaVu and Liberation fonts, drawn through the
// rasterizer and the canvas, against FreeType's unhinted outline of the
// same glyph filled by the same cairo; advances, "U+" lookups and post names
// against FreeType's.
#include <gtest/gtest.h>

#include <filesystem>

#include "FreeTypeOutline.h"
#include "PeerRequirement.h"
#include "PdxTrueTypeRasterizer.h"
#include "TestPaths.h"

namespace orv::pdx {
namespace {

const char* kFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",          "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",      "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf",
};

// Per-font tally. Glyphs counts glyph numbers, but failed counts each glyph and size pair over the
// threshold, so one glyph can add two failures; worst is a fraction, where 0.01 prints as 1%.
struct TFontReport {
  int glyphs = 0, failed = 0;
  double worst = 0;
};

TEST(PdxTrueTypeRasterizer, EveryGlyphMatchesFreeTypesOutline) {
  FT_Library raw = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&raw), 0);
  const TFTLibrary library(raw);
  int fontsSeen = 0;
  for (const char* path : kFonts) {
    // Absent fonts are reported and skipped rather than failed, and fontsSeen counts only the
    // present ones.
    if (!std::filesystem::exists(path)) {
      orvtest::ReportMissing(path);
      continue;
    }
    ++fontsSeen;
    FT_Face rawFace = nullptr;
    ASSERT_EQ(FT_New_Face(library.get(), path, 0, &rawFace), 0) << path;
    const TFTFace face(rawFace);
    TPDFTrueTypeRasterizer2 rasterizer;
    rasterizer.Parser().LoadFromString(orvtest::ReadFile(path));
    // The loop below runs over FreeType's count and hands the same numbers to the rasterizer, so
    // both counts must agree first.
    ASSERT_EQ(rasterizer.Parser().GetGlyphCount(), face->num_glyphs) << path;
    TFontReport report;
    for (FT_UInt gid = 0; gid < static_cast<FT_UInt>(face->num_glyphs); ++gid) {
      // Each glyph is checked at both sizes, and a failure message names the size.
      for (const double ppem : {100.0, 20.0}) {
        // "GID:<n>" addresses the glyph by number. The result is the share of pixels where the two
        // fillings differ.
        const double share = CompareGlyphWithFreeType(rasterizer, face.get(), gid, "GID:" + std::to_string(gid), ppem);
        report.worst = std::max(report.worst, share);
        if (share > kMaxOffShare) {
          ++report.failed;
          ADD_FAILURE() << path << " glyph " << gid << " at " << ppem << " px/em: " << share * 100 << "% off";
        }
      }
      ++report.glyphs;
    }
    std::printf("%s: %d glyphs, worst %.4f%% of pixels off\n", path, report.glyphs, report.worst * 100);
  }
  // The skip comes after the loop, so it fires only when none of the fonts is installed.
  if (fontsSeen == 0) GTEST_SKIP() << "no DejaVu or Liberation fonts";
}

TEST(PdxTrueTypeRasterizer, AdvancesLookupsAndNamesMatchFreeType) {
  FT_Library raw = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&raw), 0);
  const TFTLibrary library(raw);
  for (const char* path : kFonts) {
    if (!std::filesystem::exists(path)) {
      orvtest::ReportMissing(path);
      continue;
    }
    FT_Face rawFace = nullptr;
    ASSERT_EQ(FT_New_Face(library.get(), path, 0, &rawFace), 0) << path;
    const TFTFace face(rawFace);
    TPDFTrueTypeRasterizer2 rasterizer;
    const TPDFTrueTypeParser& parser = rasterizer.Parser();
    // The parser reference taken above is the same object this call loads.
    rasterizer.Parser().LoadFromString(orvtest::ReadFile(path));
    int mismatches = 0;
    for (FT_UInt gid = 0; gid < static_cast<FT_UInt>(face->num_glyphs); ++gid) {
      FT_Load_Glyph(face.get(), gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING);
      // FT_LOAD_NO_SCALE leaves the advance in font units, and this rescales it to 1000 per em
      // with truncation: 1229 at 2048 units/em gives 1229000 / 2048 = 600.
      const int32_t advance = static_cast<int32_t>(face->glyph->advance.x * 1000 / face->units_per_EM);
      // An empty name stands when the font has no glyph names, so the parser's name must then be
      // empty too.
      char name[256] = "";
      if (FT_HAS_GLYPH_NAMES(face.get())) FT_Get_Glyph_Name(face.get(), gid, name, sizeof name);
      if (parser.GetAdvanceWidth(gid) != advance || parser.Post().GlyphNames[gid] != name) {
        // Only the first four mismatches are printed, but the count keeps rising; the lookup loop
        // shares it and prints only while it stays below 10.
        if (++mismatches < 5)
          ADD_FAILURE() << path << " glyph " << gid << ": advance " << parser.GetAdvanceWidth(gid) << " vs "
                        << advance << ", name " << parser.Post().GlyphNames[gid] << " vs " << name;
      }
    }
    // The code walk below follows whichever charmap is selected, so the Unicode one is chosen
    // first.
    ASSERT_EQ(FT_Select_Charmap(face.get(), FT_ENCODING_UNICODE), 0) << path;
    int codes = 0;
    FT_UInt gid = 0;
    // FreeType signals the end of the charmap by returning glyph 0.
    for (FT_ULong code = FT_Get_First_Char(face.get(), &gid); gid != 0; code = FT_Get_Next_Char(face.get(), code, &gid)) {
      if (code > 0xFFFF) break;
      char name[16];
      // Code 0x41 becomes "U+0041".
      std::snprintf(name, sizeof name, "U+%04lX", code);
      // The count rises only on a mismatch.
      if (rasterizer.FindGlyphIndex(name) != gid && ++mismatches < 10)
        ADD_FAILURE() << path << " " << name << ": " << rasterizer.FindGlyphIndex(name) << " vs " << gid;
      ++codes;
    }
    // This catches every mismatch, including those past the printing caps.
    EXPECT_EQ(mismatches, 0) << path;
    std::printf("%s: %ld advances and names, %d U+ lookups\n", path, face->num_glyphs, codes);
  }
}

}  // namespace
}  // namespace orv::pdx
