/*
 * Tests TovPDName's handling of "#xx" escapes. Names are lexed from text, checked for their
 * decoded bytes, written back with objtest::Serialise and lexed again to show the round trip keeps
 * the same bytes. Other tests check that NameEquals decodes both sides and that Clone copies the
 * already decoded text. A whole document with malformed escapes must still load and walk through
 * the docfix helpers, with those keys kept as written.
 */
#include "PDName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DocumentFixture.h"
#include "ObjectTestSupport.h"
#include "PDDictionary.h"
#include "PDDocument.h"
#include "PDPage.h"

namespace orv {
namespace {

// One name as written in a file, the bytes it should decode to, and the reason shown on failure.
struct EscapeCase {
  std::string input;
  std::string expected;
  const char* why;
};

// Names as files write them and the bytes they stand for, each read,
// written and read again. Every byte is among them, written as its escape
// (a name token holds at most 127 characters, so forty bytes a name).
TEST(PDName, ANameReadAndWrittenIsTheSameName) {
  // Fixed names come first: a font key, non-ASCII bytes, a trailing bare '#' and escaped
  // delimiters.
  std::vector<EscapeCase> names = {{"/F#31", "F1", "a font key"},
                                   {"/#82l#82r#20#96#BE", "\x82l\x82r \x96\xBE", "a Shift-JIS font name"},
                                   {"/AB#", "AB#", "a bare #"},
                                   {"/#23#2F#28#29", "#/()", "delimiters"}};
  // Byte 0 is left out. Groups of forty start at 1, 41, … 241, and the last group is cut at 255 by
  // the min, so it holds 15 bytes.
  for (int first = 1; first < 256; first += 40) {
    EscapeCase bytes{"/", "", "every byte"};
    for (int byte = first; byte < std::min(first + 40, 256); ++byte) {
      bytes.input += '#';
      // The uppercase hex pair comes from byte / 16 and byte % 16. For example, 130 gives "#82".
      bytes.input += "0123456789ABCDEF"[byte / 16];
      bytes.input += "0123456789ABCDEF"[byte % 16];
      bytes.expected += static_cast<char>(byte);
    }
    names.push_back(bytes);
  }
  for (const EscapeCase& c : names) {
    // Only the first lexed token is taken; the rest, including end of data, is discarded.
    std::unique_ptr<TovPDBaseObject> read = std::move(objtest::LexAll(c.input).front());
    ASSERT_TRUE(read->IsName()) << c.input;
    EXPECT_EQ(static_cast<TovPDName&>(*read).GetValue(), c.expected) << c.why;
    objtest::RecordingXRef xref;
    // The name is written out with a recording xref, then lexed again. This checks that whatever
    // escapes the writer chose decode back to the same bytes.
    const std::string written = objtest::Serialise(*read, false, xref);
    std::unique_ptr<TovPDBaseObject> again = std::move(objtest::LexAll(written).front());
    ASSERT_TRUE(again->IsName()) << written;
    EXPECT_EQ(static_cast<TovPDName&>(*again).GetValue(), c.expected) << c.why << ": written " << written;
  }
}

// The comparison is byte-exact and case-sensitive, and it is made after the "#xx" escapes are
// decoded.
TEST(PDName, EqualityIsExactAfterDecoding) {
  TovPDName name("Type");
  EXPECT_TRUE(name.NameEquals("Type"));
  EXPECT_FALSE(name.NameEquals("type"));
  EXPECT_TRUE(TovPDName("A#20B").NameEquals("A B"));
  EXPECT_TRUE(TovPDName("A B").NameEquals("A#20B")) << "the argument is decoded too";
}

TEST(PDName, CloneKeepsTheDecodedText) {
  // "#23" decodes to '#' and "41" stays plain, giving "#41". The clone does not decode that text a
  // second time into "A".
  TovPDName name("#2341");
  auto copy = name.Clone();
  EXPECT_EQ(static_cast<TovPDName&>(*copy).GetValue(), "#41");
}

// LoadAndWalk must return "ok" even though several keys and values hold "#" followed by non-hex
// characters or nothing.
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
  // Lookups use the raw text, because "#G1" and a trailing "#" are not valid escapes and so are
  // not decoded.
  EXPECT_NE(fonts->GetValue("F#G1"), nullptr) << "the malformed escape is kept in the key";
  EXPECT_NE(fonts->GetValue("F2#"), nullptr) << "a trailing # stays";
}

}  // namespace
}  // namespace orv
