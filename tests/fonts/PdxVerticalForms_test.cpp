#include "PdxVerticalForms.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "FuzzReplay.h"
#include "Limits.h"
#include "TestPaths.h"

#define LLVMFuzzerTestOneInput PdxVerticalFormsFuzzOne
#include "../../fuzz/PdxVerticalForms_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

namespace orv::pdx {
namespace {

using TBytes = std::vector<uint8_t>;

TBytes U16s(std::initializer_list<uint32_t> values) {
  TBytes bytes;
  for (const uint32_t v : values) bytes.insert(bytes.end(), {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
  return bytes;
}

TBytes operator+(TBytes a, const TBytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A GSUB table of one feature (tag, its first lookup index given) over one
// lookup of the type holding the subtable.
TBytes Gsub(const std::string& tag, uint32_t lookupIndex, uint32_t lookupType, const TBytes& subtable) {
  const TBytes features = U16s({1}) + TBytes(tag.begin(), tag.end()) + U16s({8, 0, 1, lookupIndex});
  const TBytes lookups = U16s({1, 4, lookupType, 0, 1, 8});
  return U16s({1, 0, 0, 10, 10 + static_cast<uint32_t>(features.size())}) + features + lookups + subtable;
}

TBytes Cut(TBytes bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

// Glyphs 5 and 6 become 50 and 60.
const TBytes kFormat2 = U16s({2, 10, 2, 50, 60}) + U16s({1, 2, 5, 6});
// Glyphs 10 to 12 move up by 100.
const TBytes kFormat1 = U16s({1, 6, 100}) + U16s({2, 1, 10, 12, 0});

TEST(PdxVerticalForms, SingleSubstitutionsOfTheVerticalFeatures) {
  const struct {
    TBytes gsub;
    TPdxVerticalForms expected;
    const char* why;
  } cases[] = {
      {Gsub("vert", 0, 1, kFormat2), {{5, 50}, {6, 60}}, "a glyph each, glyphs listed"},
      {Gsub("vrt2", 0, 1, kFormat1), {{10, 110}, {11, 111}, {12, 112}}, "a delta over a range of glyphs"},
      {Gsub("vert", 0, 7, U16s({1, 1, 0, 8}) + kFormat1), {{10, 110}, {11, 111}, {12, 112}},
       "behind an extension lookup"},
      {Gsub("liga", 0, 1, kFormat2), {}, "another feature's substitutions are no vertical forms"},
      {Gsub("vert", 3, 1, kFormat2), {}, "a lookup index past the list"},
      {Cut(Gsub("vert", 0, 1, kFormat2), 30), {}, "a table cut inside its lookup list reads nothing past its end"},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadVerticalForms(c.gsub).Forms, c.expected) << c.why;
}

// A lookup naming one subtable 2,000 times over, the subtable moving every
// glyph up by one: reading it whole passes the work bound, and the forms
// the bound leaves are all there are.
TEST(PdxVerticalForms, ALookupRepeatingItsSubtableGivesEveryFormWithinTheWorkBound) {
  constexpr uint32_t kRepeats = 2000;
  TBytes lookup = U16s({1, 0, kRepeats});
  for (uint32_t i = 0; i < kRepeats; ++i) lookup = lookup + U16s({6 + 2 * kRepeats});
  lookup = lookup + U16s({1, 6, 1}) + U16s({2, 1, 0, 65535, 0});
  const TBytes features = U16s({1}) + TBytes{'v', 'e', 'r', 't'} + U16s({8, 0, 1, 0});
  const TBytes gsub = U16s({1, 0, 0, 10, 10 + static_cast<uint32_t>(features.size())}) + features + U16s({1, 4}) + lookup;
  TPdxVerticalForms expected;
  for (uint32_t g = 0; g < 65536; ++g) expected.emplace(static_cast<uint16_t>(g), static_cast<uint16_t>(g + 1));
  EXPECT_EQ(ReadVerticalForms(gsub).Forms, expected);
}

// The kept regressions name one large coverage through billions of lookup
// and subtable indices: their reads end at the work bound, not at the
// counts. The seeds, real tables, stay well within it.
TEST(PdxVerticalForms, FuzzSeedsAndRegressionsReplayWithoutFault) {
  EXPECT_GE(orvtest::ReplayFuzzInputs("PdxVerticalForms", PdxVerticalFormsFuzzOne), 4);
  const struct {
    const char* input;
    bool boundReached;
  } rows[] = {
      {"regressions/PdxVerticalForms/timeout-repeated-feature-lookups", true},
      {"regressions/PdxVerticalForms/slow-repeated-subtables", true},
      {"seeds/PdxVerticalForms/single-format-2", false},
      {"seeds/PdxVerticalForms/extension-format-1", false},
  };
  for (const auto& row : rows) {
    const std::string bytes = orvtest::ReadFile(orvtest::SourceDir() / "fuzz" / row.input);
    const size_t steps = ReadVerticalForms(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())).Steps;
    if (row.boundReached) EXPECT_EQ(steps, limits::kMaxVerticalFormsWork) << row.input;
    else EXPECT_LT(steps, limits::kMaxVerticalFormsWork / 1024) << row.input;
  }
}

}  // namespace
}  // namespace orv::pdx
