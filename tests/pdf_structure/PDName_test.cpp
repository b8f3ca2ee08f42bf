#include "PDName.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DocumentFixture.h"
#include "PDDictionary.h"
#include "PDDocument.h"
#include "PDPage.h"

namespace orv {
namespace {

struct EscapeCase {
  std::string input;
  std::string expected;
  const char* why;
};

TEST(PDName, DecodingKeepsOnlyEscapesOfCharactersNamesCannotHold) {
  const std::vector<EscapeCase> cases = {
      {"A#20B", "A B", "blank"},
      {"A#2FB", "A/B", "delimiter"},
      {"A#2fB", "A/B", "lower-case hex digits"},
      {"A#41B", "AB", "a regular character's escape is dropped"},
      {"A#E9B", "AB", "bytes above 127 are dropped"},
      {"AB#4", "AB4", "a # with one character after it is dropped"},
      {"AB#", "AB", "a trailing # is dropped"},
      {"#23", "#", "an escaped # is not decoded again"},
      {"#2341", "#41", "decoding resumes after the escape"},
      {"A#zzB", "A#zzB", "a malformed escape is kept, not fatal"},
      {"#G0#20", "#G0 ", "decoding goes on after a malformed escape"},
      {"", "", "empty"},
  };
  for (const EscapeCase& c : cases) EXPECT_EQ(DecodeNameEscapes(c.input), c.expected) << c.why;
}

TEST(PDName, EncodingEscapesWhiteSpaceAndDelimiters) {
  const std::vector<EscapeCase> cases = {
      {"A B/C", "A#20B#2FC", "blank and slash"},
      {"a#b(c)", "a#23b#28c#29", "number sign and parentheses"},
      {"   ", "   ", "a blank text is left as it is"},
      {"\xE9t\xE9", "\xE9t\xE9", "bytes above 127 stay"},
  };
  for (const EscapeCase& c : cases) EXPECT_EQ(EncodeNameEscapes(c.input), c.expected) << c.why;
}

TEST(PDName, EqualityIsExactAfterDecoding) {
  TovPDName name("Type");
  EXPECT_TRUE(name.NameEquals("Type"));
  EXPECT_FALSE(name.NameEquals("type"));
  EXPECT_TRUE(TovPDName("A#20B").NameEquals("A B"));
  EXPECT_TRUE(TovPDName("A B").NameEquals("A#20B")) << "the argument is decoded too";
}

TEST(PDName, CloneKeepsTheDecodedText) {
  TovPDName name("#2341");
  auto copy = name.Clone();
  EXPECT_EQ(static_cast<TovPDName&>(*copy).GetValue(), "#41");
}

TEST(PDName, MalformedEscapesInADocumentLeaveItLoadable) {
  // Bare "#" in keys and values, as careless producers write them.
  const std::string pdf = docfix::PdfFromObjects(
      "1 0 obj\n<< /Type /Catalog /Pages 2 0 R /PageMode /Use#zzNone /Bad#G1 true >>\nendobj\n"
      "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
      "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R "
      "/Resources << /Font << /F#G1 5 0 R /F2# 5 0 R >> /ProcSet [/PDF /Te#xt] >> >>\nendobj\n"
      "4 0 obj\n<< /Length 6 >>\nstream\nq Q   \nendstream\nendobj\n"
      "5 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helv#etica >>\nendobj\n");
  EXPECT_EQ(docfix::LoadAndWalk(pdf), "ok");
  auto document = docfix::LoadDocument(pdf);
  ASSERT_EQ(document->GetPageCount(), 1);
  TovPDPage& page = *document->GetPage(1);
  ASSERT_NE(page.GetResources(), nullptr);
  TovPDBaseObject* resources = page.GetDictionary()->GetValue("Resources");
  ASSERT_TRUE(resources && resources->IsDictionary());
  TovPDBaseObject* fontEntry = static_cast<TovPDDictionary*>(resources)->GetValue("Font");
  ASSERT_TRUE(fontEntry && fontEntry->IsDictionary());
  auto* fonts = static_cast<TovPDDictionary*>(fontEntry);
  EXPECT_NE(fonts->GetValue("F#G1"), nullptr) << "the malformed escape is kept in the key";
  EXPECT_NE(fonts->GetValue("F2"), nullptr) << "a trailing # is dropped";
}

}  // namespace
}  // namespace orv
