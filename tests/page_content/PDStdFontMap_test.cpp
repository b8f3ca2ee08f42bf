/*
 * Tests FindStdFontMapEntry over StdFontMap. A name is looked up as either an alias or a standard
 * name, and the first entry naming it decides which alias and standard name come back. The lookup
 * is exact: case, trailing spaces and unlisted fonts all find nothing. Every entry's standard name
 * must also build a built-in font.
 */
#include "PDStdFontMap.h"

#include <gtest/gtest.h>

#include <string>

#include "PDBuiltInFontMap.h"

namespace orv {
namespace {

TEST(FindStdFontMapEntry, FirstEntryNamingTheFontDecides) {
  struct Case {
    std::string name;
    std::string alias, standard;
    const char* why;
  };
  // A standard name such as Helvetica returns the first entry that lists it, so its alias is
  // whichever alias comes first in the table, as Symbol,Bold shows.
  const Case cases[] = {
      {"Arial", "Arial", "Helvetica", "alias"},
      {"Helvetica", "Arial", "Helvetica", "a standard name finds its first alias"},
      {"ArialMT", "ArialMT", "Helvetica", "alias listed after others of Helvetica"},
      {"Arial,Bold", "Arial,Bold", "Helvetica-Bold", "comma style suffix"},
      {"Helvetica-Bold", "Arial,Bold", "Helvetica-Bold", "standard bold name"},
      {"Symbol", "Symbol,Bold", "Symbol", "Symbol's first alias is its bold form"},
      {"Times-Roman", "TimesNewRoman", "Times-Roman", "serif"},
      {"TimesNewRomanPSMT,Italic", "TimesNewRomanPSMT,Italic", "Times-Italic", "last entry"},
      {"Courier-BoldOblique", "CourierNew,BoldItalic", "Courier-BoldOblique", "standard name with two styles"},
      {"Helvetica-Compressed", "Helvetica-Compressed", "Helvetica", "narrow alias"},
  };
  for (const auto& c : cases) {
    const auto* entry = FindStdFontMapEntry(c.name);
    ASSERT_NE(entry, nullptr) << c.name << ": " << c.why;
    EXPECT_EQ(entry->Alias, c.alias) << c.name << ": " << c.why;
    EXPECT_EQ(entry->StandardName, c.standard) << c.name << ": " << c.why;
  }
}

TEST(FindStdFontMapEntry, OtherNamesFindNothing) {
  // Matching is case-sensitive and takes the whole string: "arial", "Arial " and "Times" all miss,
  // and so does the empty name.
  for (const char* name : {"", "arial", "ZapfDingbats", "Arial ", "Calibri", "Times"}) {
    EXPECT_EQ(FindStdFontMapEntry(name), nullptr) << name;
  }
}

TEST(StdFontMap, EveryEntryNamesAStandardFont) {
  for (const auto& entry : StdFontMap) {
    // Each table entry must resolve to a built-in font, so a misspelt standard name in the table
    // fails here.
    EXPECT_NE(CreateBuiltInFont(entry.StandardName), nullptr) << entry.Alias;
  }
}

}  // namespace
}  // namespace orv
