/*
 * Tests the installed-font list. MakeInstalledFontList sorts case-insensitively, drops exact
 * repeats and removes '@' names only at the front of the sorted list. OverrideInstalledFonts swaps
 * the system list for a given one until it is reset with std::nullopt. FamilyWritesLatin reports
 * Latin coverage of installed faces, and ListFontconfigFamilies reads families from a fontconfig
 * file written into a scratch directory.
 */
#include "InstalledFonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>
#include <strings.h>

#include "TestPaths.h"

namespace orv {
namespace {

using Names = std::vector<std::string>;

TEST(MakeInstalledFontList, SortsIgnoringCaseDropsRepeatsAndLeadingVerticalFamilies) {
  struct Case {
    Names input, expected;
    const char* why;
  };
  // In the last case "1Font" sorts before "@Gothic" because '1' (0x31) precedes '@' (0x40), so the
  // '@' name is no longer leading and stays. "Arial" and "arial" tie when case is ignored, yet
  // both stay because only exact repeats are removed.
  const Case cases[] = {
      {{}, {}, "no fonts"},
      {{"b", "A", "c"}, {"A", "b", "c"}, "case does not decide the order"},
      {{"DejaVu Sans", "Liberation Mono", "DejaVu Sans"}, {"DejaVu Sans", "Liberation Mono"}, "repeats go"},
      {{"Arial", "arial"}, {"Arial", "arial"}, "names differing in case are different families"},
      {{"@MS Mincho", "@MS Gothic", "Arial"}, {"Arial"}, "the first names beginning with @ go"},
      {{"@Only"}, {}, "a list of vertical families empties"},
      {{"@Gothic", "1Font"}, {"1Font", "@Gothic"}, "an @ name after a plain one stays"},
  };
  for (const auto& c : cases) EXPECT_EQ(MakeInstalledFontList(c.input), c.expected) << c.why;
}

TEST(InstalledFonts, OverrideReplacesTheSystemList) {
  // The override goes through the same normalising: the repeated "alpha" goes and the order
  // ignores case.
  OverrideInstalledFonts(Names{"Zeta", "alpha", "Beta", "alpha"});
  EXPECT_EQ(InstalledFonts(), (Names{"alpha", "Beta", "Zeta"}));
  // Resetting with std::nullopt brings back the system list, so later tests do not see the
  // override.
  OverrideInstalledFonts(std::nullopt);
}

TEST(InstalledFonts, SystemListIsSortedAndUnique) {
  const Names& fonts = InstalledFonts();
  EXPECT_TRUE(std::is_sorted(fonts.begin(), fonts.end(), [](const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
  }));
  // adjacent_find with default equality finds exact neighbours only, matching the repeats the list
  // drops.
  EXPECT_EQ(std::adjacent_find(fonts.begin(), fonts.end()), fonts.end());
  // Only the first entry needs checking, since '@' names are removed only from the front.
  EXPECT_TRUE(fonts.empty() || !fonts.front().starts_with('@'));
}

TEST(FamilyWritesLatin, ByTheInstalledFacesCoverage) {
  const struct {
    const char* family;
    bool latin;
    const char* why;
  } rows[] = {
      {"C059", true, "a Latin serif face"},
      {"AR PL SungtiL GB", false, "a simplified Chinese face without the Latin letters fontconfig asks for"},
      {"No Such Family", false, "not installed"},
  };
  // The expectations depend on which faces are installed where the test runs.
  for (const auto& row : rows) EXPECT_EQ(FamilyWritesLatin(row.family), row.latin) << row.family << ": " << row.why;
}

// A bitmap font in the plain-text BDF format: fontconfig reads its family
// from FAMILY_NAME, and the test needs no binary font file.
std::string BdfFont(const std::string& family, const std::string& weight) {
  // The font has one glyph, A, with a box 6 pixels wide and 10 rows high.
  std::string font = "STARTFONT 2.1\nFONT -test-" + family + "-" + weight +
                     "-R-Normal--10-100-75-75-C-60-ISO10646-1\n"
                     "SIZE 10 75 75\nFONTBOUNDINGBOX 6 10 0 -2\n"
                     "STARTPROPERTIES 4\nFAMILY_NAME \"" + family + "\"\nWEIGHT_NAME \"" + weight + "\"\n"
                     "FONT_ASCENT 8\nFONT_DESCENT 2\nENDPROPERTIES\n"
                     "CHARS 1\nSTARTCHAR A\nENCODING 65\nSWIDTH 600 0\nDWIDTH 6 0\nBBX 6 10 0 -2\nBITMAP\n";
  // Each "00" row is one byte covering the 6 pixel columns, all off; the 10 rows match the BBX
  // height of 10.
  for (int row = 0; row < 10; ++row) font += "00\n";
  return font + "ENDCHAR\nENDFONT\n";
}

TEST(ListFontconfigFamilies, ReadsTheFamiliesOfAConfiguration) {
  auto dir = orvtest::ScratchDir();
  auto fonts = dir / "fonts";
  std::filesystem::create_directories(fonts);
  orvtest::WriteFile(fonts / "zeta.bdf", BdfFont("zeta Mono", "Medium"));
  orvtest::WriteFile(fonts / "alpha.bdf", BdfFont("Alpha", "Medium"));
  orvtest::WriteFile(fonts / "alpha-bold.bdf", BdfFont("Alpha", "Bold"));
  // The configuration names only the scratch font directory and a scratch cache, so the system's
  // own fonts cannot appear in the result.
  orvtest::WriteFile(dir / "fonts.conf",
                     "<?xml version=\"1.0\"?>\n<fontconfig><dir>" + fonts.string() + "</dir><cachedir>" +
                         (dir / "cache").string() + "</cachedir></fontconfig>\n");

  // Three files give two names: after MakeInstalledFontList the two Alpha weights become one
  // entry, and "zeta Mono" sorts after "Alpha" when case is ignored.
  EXPECT_EQ(MakeInstalledFontList(ListFontconfigFamilies((dir / "fonts.conf").string())),
            (Names{"Alpha", "zeta Mono"}));
}

TEST(ListFontconfigFamilies, UnreadableConfigurationGivesNoFamilies) {
  // A configuration file that does not exist yields an empty list rather than a failure.
  EXPECT_TRUE(ListFontconfigFamilies((orvtest::ScratchDir() / "missing.conf").string()).empty());
}

}  // namespace
}  // namespace orv
