/*
 * Tests the PDF object parser. objtest::MakeParser wraps a text, optionally with a TableDocument
 * and a flag that turns stream building off. GetObject then returns one object per call and leaves
 * the parser after it, so a second call on the same parser reads what follows. ParseAll and Show
 * turn objects into text so the tests can compare them. The cases cover syntax tolerances, stream
 * data bounded by /Length and the endstream keyword, decryption through the test document, inline
 * image data read by the caller, and the nesting limit.
 */
#include "PDParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Limits.h"
#include "ObjectTestSupport.h"
#include "PDArray.h"
#include "PDInteger.h"
#include "PDStream.h"
#include "PDString.h"
#include "Stream.h"

namespace orv {
namespace {

using objtest::ParseAll;
using objtest::Show;

// One syntax case: the input text, the objects ParseAll yields from it in order as Show renders
// them, and a reason printed when the case fails.
struct ParseCase {
  std::string input;
  std::vector<std::string> objects;
  const char* why;
};

TEST(PDParser, ObjectsFollowTheSyntaxAndItsTolerances) {
  const std::vector<ParseCase> cases = {
      {"1 0 R", {"1 0 R"}, "integer, integer, R is one reference"},
      {"1 0 obj", {"1", "0", "cmd:obj"}, "obj is left to the caller"},
      {"1 2", {"1", "2"}, "two integers stay two"},
      {"[1 2", {"[1 2]"}, "an array cut off by the end keeps its items"},
      {"<< /A 1 2 /B 3 >>", {"<</A 1 /B 3>>"}, "stray tokens between pairs are skipped"},
      {"<< /A >> /B 1 >>", {"<</A cmd:>> /B 1>>"}, "a key followed by >> takes >> as its value"},
      {"[1 [2 [3 0 R]] <</K [true null]>>]", {"[1 [2 [3 0 R]] <</K [true null]>>]"}, "nesting"},
      {"[/A ) /B]", {"[/A error /B]"}, "lexer errors are kept in place"},
      {"<< /A ) /B 2 >>", {"<<>>", "/B", "2", "cmd:>>"}, "an error after a key ends the dictionary"},
      {"<< /A 1", {"<</A 1>>"}, "a dictionary cut off by the end keeps its pairs"},
      {"[1 0 R 2 R]", {"[1 0 R 2 cmd:R]"}, "R needs two integers before it"},
      {"<< /Length 3 >> 7", {"<</Length 3>>", "7"}, "no stream keyword, no stream"},
  };
  // The whole vector is compared, so both the count and the order of objects matter. For example,
  // "1 0 obj" must give exactly three entries, with obj as a bare command.
  for (const ParseCase& c : cases) EXPECT_EQ(ParseAll(c.input), c.objects) << c.why << ": " << c.input;
}

// Casts without checking, so callers assert IsStream first. Reset rewinds the data so it is read
// from its start, and GetChar returns a negative value at the end.
std::string ReadData(TovPDBaseObject& object) {
  auto& stream = static_cast<TovPDStream&>(object);
  stream.Reset();
  std::string bytes;
  for (int32_t c = stream.GetChar(); c >= 0; c = stream.GetChar()) bytes += static_cast<char>(c);
  return bytes;
}

TEST(PDParser, StreamDataIsAWindowOfTheDeclaredLength) {
  // The CR LF pairs around the data must not count: exactly the ten declared bytes sit between the
  // end of line after stream and the one before endstream.
  auto parser = objtest::MakeParser("<< /Length 10 >>\r\nstream\r\n0123456789\r\nendstream 42");
  std::unique_ptr<TovPDBaseObject> stream = parser->GetObject("", 1, 0);
  ASSERT_TRUE(stream->IsStream()) << Show(stream.get());
  EXPECT_EQ(ReadData(*stream), "0123456789");
  // The stream object consumed its endstream keyword, so the next call yields the integer that
  // follows.
  EXPECT_EQ(Show(parser->GetObject("", 0, 0).get()), "42") << "reading goes on after endstream";
}

// The tail of 6000 bytes outlasts the widening, so the data is the 10 declared bytes plus the
// first 5000 of the tail, 5010 in all, rather than everything up to the end of input.
TEST(PDParser, MissingEndstreamWidensTheWindowBy5000Bytes) {
  const std::string tail(6000, 'x');
  auto parser = objtest::MakeParser("<< /Length 10 >>\nstream\n0123456789" + tail);
  std::unique_ptr<TovPDBaseObject> stream = parser->GetObject("", 1, 0);
  ASSERT_TRUE(stream->IsStream());
  EXPECT_EQ(ReadData(*stream), "0123456789" + tail.substr(0, 5000));
}

// A producer's /Length that misses "endstream", by any amount: the data runs
// to the keyword, its end-of-line left out.
TEST(PDParser, WrongLengthEndsTheDataAtEndstream) {
  // 20000 bytes lies far past the 5000-byte widening, so a result that reaches the keyword shows
  // that the data end at endstream and not at a cap. The CR LF before the keyword is not part of
  // the expected data.
  const std::string longData(20000, 'x');
  const struct {
    std::string text;
    std::string data;
    const char* why;
  } cases[] = {
      {"<< /Length 10 >>\nstream\n0123456789" + longData + "\r\nendstream", "0123456789" + longData,
       "far too short"},
      {"<< /Length 500 >>\nstream\n0123456789\nendstream\nendobj\n2 0 obj << /Length 1 >> stream\nx\nendstream",
       "0123456789", "too long: the stream's own keyword, not a later one"},
  };
  for (const auto& c : cases) {
    // Each case gets its own document and parser, so no state carries over from one case to the
    // next.
    objtest::TableDocument document;
    auto parser = objtest::MakeParser(c.text, &document);
    std::unique_ptr<TovPDBaseObject> stream = parser->GetObject("", 1, 0);
    ASSERT_TRUE(stream->IsStream()) << c.why;
    EXPECT_EQ(ReadData(*stream), c.data) << c.why;
  }
}

// A /Length that cannot be used says no more than a wrong one: the data run
// to the first "endstream", and reading goes on after it.
TEST(PDParser, UnusableLengthEndsTheDataAtEndstream) {
  const struct {
    std::string dictionary;
    const char* why;
  } cases[] = {
      {"<< /Type /X >>", "no /Length"},
      {"<< /Qength 3 >>", "a misspelt key"},
      {"<< /Length /Three >>", "a name"},
      {"<< /Length () >>", "a string"},
      {"<< /Length 9.0 >>", "a real"},
      {"<< /Length 4 0 R >>", "a reference to an object that is not there"},
  };
  for (const auto& c : cases) {
    objtest::TableDocument document;
    // Every dictionary is followed by the same three data bytes and then 42. That lets one
    // expectation check the data and another check that the parser resumes after endstream.
    auto parser = objtest::MakeParser(c.dictionary + "\nstream\nabc\nendstream\n42", &document);
    std::unique_ptr<TovPDBaseObject> stream = parser->GetObject("", 1, 0);
    ASSERT_TRUE(stream->IsStream()) << c.why << ": " << Show(stream.get());
    EXPECT_EQ(ReadData(*stream), "abc") << c.why;
    EXPECT_EQ(Show(parser->GetObject("", 0, 0).get()), "42") << c.why;
  }
}

TEST(PDParser, NegativeLengthReadsNothing) {
  // No bytes stand between the keywords, and a length of -5 must give empty data.
  auto parser = objtest::MakeParser("<< /Length -5 >>\nstream\nendstream");
  std::unique_ptr<TovPDBaseObject> stream = parser->GetObject("", 1, 0);
  ASSERT_TRUE(stream->IsStream());
  EXPECT_EQ(ReadData(*stream), "");
}

TEST(PDParser, IndirectLengthIsFetchedThroughTheDocument) {
  objtest::TableDocument document;
  // Object 4 holds the integer 3, so the reference 4 0 R in /Length resolves to a three-byte
  // window.
  document.Put(4, std::make_unique<TovPDInteger>(3));
  auto parser = objtest::MakeParser("<< /Length 4 0 R >>\nstream\nabc\nendstream", &document);
  std::unique_ptr<TovPDBaseObject> stream = parser->GetObject("", 1, 0);
  ASSERT_TRUE(stream->IsStream());
  // The dictionary keeps the reference as written: the resolved length is used only to bound the
  // data.
  EXPECT_EQ(Show(static_cast<TovPDStream&>(*stream).GetDictionary()->GetRawValue("Length")), "4 0 R");
  EXPECT_EQ(ReadData(*stream), "abc");
}

TEST(PDParser, WithoutStreamsTheKeywordStaysForTheNextCall) {
  // The third argument turns stream building off. The dictionary comes back alone, and the stream
  // keyword is returned by the next call as a plain command.
  auto parser = objtest::MakeParser("<< /Length 3 >>\nstream\nabc\nendstream", nullptr, false);
  EXPECT_EQ(Show(parser->GetObject("", 1, 0).get()), "<</Length 3>>");
  EXPECT_EQ(Show(parser->GetObject("", 1, 0).get()), "cmd:stream");
}

TEST(PDParser, EncryptedDocumentsDecryptStringsOnlyWithTheMarker) {
  objtest::TableDocument document;
  document.SetEncrypted(true);
  // The test document XORs with the object number's low byte: 1.
  auto parser = objtest::MakeParser("(abc) <616263> (abc)", &document);
  // With one as the key, a becomes a backquote, b becomes c and c becomes b, so (abc) shows as
  // (`cb).
  EXPECT_EQ(Show(parser->GetObject(TovPDParser::kDecryptMarker, 1, 0).get()), "(`cb)");
  // The hex string must give the same decrypted text as the literal one, which shows it is turned
  // into bytes before decryption.
  EXPECT_EQ(Show(parser->GetObject(TovPDParser::kDecryptMarker, 1, 0).get()), "(`cb)") << "hex is converted first";
  // With an empty first argument, the same string is returned unchanged.
  EXPECT_EQ(Show(parser->GetObject("", 1, 0).get()), "(abc)");
}

TEST(PDParser, EncryptedDocumentsDecryptStreamData) {
  objtest::TableDocument document;
  document.SetEncrypted(true);
  auto parser = objtest::MakeParser("<< /Length 3 >>\nstream\nabc\nendstream", &document);
  std::unique_ptr<TovPDBaseObject> stream = parser->GetObject("", 1, 0);
  ASSERT_TRUE(stream->IsStream());
  // Stream data are decrypted even though the first argument is empty; the marker governs strings
  // only.
  EXPECT_EQ(ReadData(*stream), "`cb");
}

TEST(PDParser, InlineImageDataIsLeftToTheCaller) {
  // The image bytes include ) and >, which the lexer would take as an error and a delimiter if it
  // tokenised them.
  auto parser = objtest::MakeParser("/W 1 ID \x01)> EI Q");
  EXPECT_EQ(Show(parser->GetObject("", 0, 0).get()), "/W");
  EXPECT_EQ(Show(parser->GetObject("", 0, 0).get()), "1");
  EXPECT_EQ(Show(parser->GetObject("", 0, 0).get()), "cmd:ID");
  // Once ID has been returned, the underlying stream stands just past the single blank after it,
  // so the caller reads the raw image bytes directly.
  TovStream* data = parser->GetStream();
  std::string image;
  for (int i = 0; i < 3; ++i) image += static_cast<char>(data->GetChar());
  EXPECT_EQ(image, "\x01)>");
  // After the caller has taken the three bytes, GetObject continues from that position and finds
  // EI.
  EXPECT_EQ(Show(parser->GetObject("", 0, 0).get()), "cmd:EI");
  EXPECT_EQ(Show(parser->GetObject("", 0, 0).get()), "cmd:Q");
}

// Follows the first item of each nested array and counts the arrays. It stops at a null or a
// non-array, so [[1]] gives 2 and [] gives 1.
int ArrayDepth(const TovPDBaseObject* object) {
  int depth = 0;
  while (object && object->IsArray()) {
    ++depth;
    object = static_cast<const TovPDArray*>(object)->GetRawItem(0);
  }
  return depth;
}

TEST(PDParser, NestingStopsAtTheLimitWithAnErrorObject) {
  const int limit = limits::kMaxObjectNesting;
  struct Case {
    std::string input;
    const char* why;
  } cases[] = {
      {std::string(limit, '[') + "1" + std::string(limit, ']'), "just at the limit"},
      {std::string(limit + 1, '[') + "1" + std::string(limit + 1, ']') + " 9", "one level deeper"},
      {std::string(200000, '['), "hostile depth without closers"},
  };
  // Exactly limit brackets must still parse to full depth.
  EXPECT_EQ(ArrayDepth(objtest::MakeParser(cases[0].input)->GetObject("", 0, 0).get()), limit) << cases[0].why;

  auto parser = objtest::MakeParser(cases[1].input);
  // One level too deep: the outer limit arrays survive, and the array that would be number limit+1
  // is replaced.
  std::unique_ptr<TovPDBaseObject> deep = parser->GetObject("", 0, 0);
  EXPECT_EQ(ArrayDepth(deep.get()), limit) << cases[1].why;
  const TovPDBaseObject* innermost = deep.get();
  // limit-1 steps from the outermost array reach the deepest array that was kept.
  for (int i = 1; i < limit; ++i) innermost = static_cast<const TovPDArray*>(innermost)->GetRawItem(0);
  EXPECT_EQ(Show(innermost), "[error]") << "the too-deep array becomes one error object";
  // The closers of the replaced array are consumed, so the next call reads the 9 that follows.
  EXPECT_EQ(Show(parser->GetObject("", 0, 0).get()), "9") << "reading resumes after the skipped container";

  // 200000 openers with no closers must still end, giving arrays only down to the limit.
  EXPECT_EQ(ArrayDepth(objtest::MakeParser(cases[2].input)->GetObject("", 0, 0).get()), limit) << cases[2].why;

  std::string dictionaries;
  // 100000 unclosed dictionaries, each opened as the value of /K, must also end and yield a
  // dictionary.
  for (int i = 0; i < 100000; ++i) dictionaries += "<</K ";
  EXPECT_TRUE(objtest::MakeParser(dictionaries)->GetObject("", 0, 0)->IsDictionary()) << "dictionaries too";
}

}  // namespace
}  // namespace orv
