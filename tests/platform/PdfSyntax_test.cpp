/*
 * Checks the PDF syntax helpers against fixed cases: character classes, content-stream tokens, and
 * the walk over object keywords that must pass over stream data. It also covers the test for an
 * update lying past the startxref, name escapes in both directions, and number formatting and
 * parsing. Every case carries a reason that is streamed with any failure, and small builders
 * assemble object and stream text so each case states only what differs.
 */
#include "PdfSyntax.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

namespace orv {
namespace {

// Calls NextContentToken with one shared position until it gives an empty token, which the loop
// takes as the end of text; an empty token before the end would cut the list short.
std::vector<std::string> Tokens(std::string_view text) {
  std::vector<std::string> tokens;
  size_t position = 0;
  for (std::string_view token = NextContentToken(text, position); !token.empty();
       token = NextContentToken(text, position))
    tokens.emplace_back(token);
  return tokens;
}

TEST(PdfSyntax, WhiteSpaceBlanksAndDelimitersAreTheirCharacters) {
  // Every byte value is tried, including those above 127, which the cast turns into negative chars
  // where char is signed.
  for (int c = 0; c < 256; ++c) {
    const char ch = static_cast<char>(c);
    // PDF white space is exactly NUL, tab, line feed, form feed, carriage return and space.
    const bool white = c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32;
    EXPECT_EQ(IsPDFWhiteSpace(ch), white) << c;
    // A blank is white space other than the two line ends.
    EXPECT_EQ(IsPDFBlank(ch), white && c != '\n' && c != '\r') << c;
    EXPECT_EQ(IsPDFDelimiter(ch), std::string_view("()<>[]{}/%").find(ch) != std::string_view::npos) << c;
  }
}

TEST(PdfSyntax, ContentTokensKeepStringsWholeAndSplitAtDelimiters) {
  // Texts holding a NUL are given with an explicit length, since a plain literal would end at it.
  const struct {
    std::string_view text;
    std::vector<std::string> tokens;
    const char* why;
  } cases[] = {
      {"1 0 0 1 72 720 cm", {"1", "0", "0", "1", "72", "720", "cm"}, "numbers and an operator"},
      {std::string_view("q\0\t\f\rQ", 6), {"q", "Q"}, "every white-space character separates"},
      {"(a (b) \\) c) Tj", {"(a (b) \\) c)", "Tj"}, "balanced and escaped parentheses stay in the string"},
      {"<48 65>Tj", {"<48 65>", "Tj"}, "a hex string ends at its >"},
      {"[(A)-120(B)]TJ", {"[", "(A)", "-120", "(B)", "]", "TJ"}, "brackets stand alone"},
      {"/F1 12 Tf", {"/F1", "12", "Tf"}, "a name ends at white space"},
      {"/F1/F2", {"/F1", "/F2"}, "a name ends at the next name"},
      {"'(x)'", {"'", "(x)", "'"}, "a quote stands alone"},
      {"(open", {"(open"}, "an unclosed string runs to the end"},
      {"<4142", {"<4142"}, "an unclosed hex string runs to the end"},
      {"(a\\", {"(a\\"}, "an escape at the end does not read past it"},
      {" \n ", {}, "only white space gives no token"},
      {"0 0 9 9 re % box\nf", {"0", "0", "9", "9", "re", "f"}, "a comment runs to the end of its line"},
      {"re%box\rf%", {"re", "f"}, "a comment ends a word and may end the text"},
      {"(50%) Tj", {"(50%)", "Tj"}, "a percent sign in a string is text"},
  };
  for (const auto& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << c.why;
}

// "N 0 obj\n<< entries /Length length >>\nstream\ndata\nendstream\nendobj\n",
// the length given or that of data.
std::string StreamObj(int number, std::string_view data, std::string_view tail = "endstream\nendobj\n",
                      std::string length = "") {
  // An empty length means the data's true size; any other text is pasted after /Length as it
  // stands, so a case can give a wrong length, a reference such as 8 0 R, or further entries.
  // StreamObj(3, "ab") gives 3 0 obj, << /Length 2 >>, stream, ab, endstream and endobj on their
  // own lines.
  if (length.empty()) length = std::to_string(data.size());
  // The newline after the data is not counted in the /Length, so a direct length lands on that
  // newline, just ahead of endstream.
  return std::to_string(number) + " 0 obj\n<< /Length " + length + " >>\nstream\n" + std::string(data) + "\n" +
         std::string(tail);
}

// PlainObj(8, "999") gives 8 0 obj, 999 and endobj on three lines: an object whose whole body is a
// number a /Length can refer to.
std::string PlainObj(int number, std::string_view body = "<< >>") {
  return std::to_string(number) + " 0 obj\n" + std::string(body) + "\nendobj\n";
}

// The numbers of the headers whose "obj" the walker gives, in order.
std::string WalkedHeaders(std::string_view text) {
  std::string numbers;
  TObjKeywords keywords(text);
  // Next is called until it gives npos; each result is taken as the offset of the o of an obj
  // keyword, which may also be the tail of an endobj.
  for (size_t at = keywords.Next(); at != std::string_view::npos; at = keywords.Next()) {
    // Every header here reads "N 0 obj"; "endobj" is none.
    if (at < 4 || text.substr(at - 3, 3) != " 0 ") continue;
    // For 12 0 obj with obj at offset 5, the text from offset 2 reads " 0 ", end is 2 and the
    // digits run back to offset 0, giving 12.
    const size_t end = at - 3;
    size_t start = end;
    while (start > 0 && std::isdigit(static_cast<unsigned char>(text[start - 1]))) --start;
    // Numbers are joined with single spaces, so four headers read 1 2 3 4 as the cases write them.
    numbers += (numbers.empty() ? "" : " ") + std::string(text.substr(start, end - start));
  }
  return numbers;
}

// The object numbers the walk reports must match each expected list. Stream data, including
// objects inside attached files, must be passed over, yet the walk must pick up again at the
// stream's true end when endstream is misspelt, missing or split, and when /Length is wrong,
// indirect or given by several copies of one object.
TEST(PdfSyntax, ObjectKeywordsPassOverStreamDataToTheirEndAndNoFurther) {
  // A complete small PDF with its own objects, xref, trailer and %%EOF; embedded as stream data,
  // none of its headers may be reported.
  const std::string inner = "%PDF-1.4\n" + StreamObj(4, "0 1 0 rg") + PlainObj(1) + PlainObj(2) +
                            "xref\ntrailer\n<< /Root 1 0 R >>\nstartxref\n9\n%%EOF\n";
  const std::string attachedTail = "endstream\nendobj\n";
  // Data holding endstream, endobj and a whole object 9 with its endobj, so only a /Length that
  // reaches past all of it keeps 9 out of the headers.
  const std::string fake = "ab\nendstream\nendobj\n9 0 obj\n<< >>\nendobj\ncd";
  const struct {
    std::string text;
    std::string headers;
    const char* why;
  } cases[] = {
      {PlainObj(1, "<< /Title (a stream\n) >>") + PlainObj(2) + StreamObj(3, "ab") + PlainObj(4), "1 2 3 4",
       "a title line ending with the word stream starts no data"},
      {PlainObj(1, "% a comment about a stream\n<< >>") + PlainObj(2) + StreamObj(3, "ab") + PlainObj(4), "1 2 3 4",
       "nor does a comment line"},
      {StreamObj(1, "ab", "endstrem\nendobj\n") + PlainObj(2) + StreamObj(3, "ab") + PlainObj(4), "1 2 3 4",
       "a misspelt endstream: the data end at the endobj an object header follows"},
      {StreamObj(1, "ab", "endobj\n") + PlainObj(2) + StreamObj(3, "ab") + PlainObj(4), "1 2 3 4",
       "a missing endstream"},
      {StreamObj(1, "ab", "endstrem\nendobj2 0 obj\n<< >>\nendobj\n") + StreamObj(3, "ab"), "1 2 3",
       "an object header right after endobj"},
      {StreamObj(5, inner) + PlainObj(6) + StreamObj(7, "ab"), "5 6 7",
       "an attached PDF whose page follows its first stream, the /Length direct"},
      {StreamObj(5, inner, attachedTail, "8 0 R") + PlainObj(8, "999") + StreamObj(7, "ab"), "5 8 7",
       "the same, the /Length a reference: the data run to the attached file's end marker"},
      {StreamObj(5, "abc endstream\nendobj\n9 0 obj", attachedTail, "") + PlainObj(6), "5 6",
       "a direct /Length that lands on endstream holds what reads like the end of the object"},
      {StreamObj(5, fake, attachedTail, std::to_string(fake.size()) + " /Length1 " + std::to_string(fake.size())) +
           PlainObj(6),
       "5 6", "a /Length1 after the /Length is passed over, not taken for the stream's length"},
      {StreamObj(5, "ab endobj (note)\n9 0 obj\n<< >>\ncd", attachedTail, "2") + PlainObj(6), "5 6",
       "a wrong /Length: an endobj in the data that no object header follows does not end them"},
      {StreamObj(5, fake, attachedTail, "8 0 R") + PlainObj(8, std::to_string(fake.size())), "5 8",
       "a /Length held by another object is read from it"},
      {StreamObj(5, fake, attachedTail, "8 0 R") + PlainObj(8, "1") + PlainObj(8, std::to_string(fake.size())) +
           PlainObj(8, "4"),
       "5 8 8 8",
       "of that object's copies, one that lands on endstream"},
      {StreamObj(5, fake, attachedTail, "8 0 R") + PlainObj(8, std::to_string(fake.size())) + PlainObj(8, "3"),
       "5 8 8", "of two that land, the longer: the shorter stops at what the data hold"},
      {StreamObj(5, "%FDF-1.2\n" + PlainObj(1) + PlainObj(2) + "trailer\n<< /Root 1 0 R >>\n%%EOF", attachedTail,
                 "8 0 R") +
           PlainObj(6),
       "5 6", "an attached FDF runs to its end marker, the /Length it refers to missing"},
      {StreamObj(5, "%!PS " + PlainObj(1) + PlainObj(2), attachedTail, "3 /Type /EmbeddedFile") + PlainObj(6), "5 6",
       "an embedded file's wrong /Length: its data run to endstream, past what reads like objects"},
      {StreamObj(5, "notes", "endstrem\nendobj\n", "5 /Type /EmbeddedFile") + PlainObj(6) + StreamObj(7, "ab"),
       "5 6 7", "an embedded file whose endstream is misspelt ends where its /Length lands on the object's end"},
      {StreamObj(5, "notes", "end stream\nendobj\n", "5 /Type /EmbeddedFile") + PlainObj(6), "5 6",
       "so does one whose keyword is split in two"},
      {StreamObj(5, "%!PS " + PlainObj(1, "<< /Pages 2 0 R >>") + PlainObj(2), attachedTail,
                 "12 /Type /EmbeddedFile") +
           PlainObj(6),
       "5 6", "an embedded file's short /Length landing inside an object of its data, before that one's endobj"},
      {StreamObj(5, inner, attachedTail, std::to_string(inner.find("1 0 obj") + 7)) + PlainObj(6) + StreamObj(7, "ab"),
       "5 6 7", "an attached PDF's short /Length landing inside its catalog: the data run to its end marker"},
  };
  for (const auto& c : cases) EXPECT_EQ(WalkedHeaders(c.text), c.headers) << c.why;
}

// Each tail starts at a startxref. The answer expected is true only when an xref table, a trailer
// or an XRef stream object appears as syntax beyond the first kilobyte; objects alone, the
// keywords inside a string, or a whole update within that kilobyte give false.
TEST(PdfSyntax, AnUpdateOutrunsTheStartXRefOnlyPastTheWindowWithASectionOfItsOwn) {
  const std::string start = "startxref\n9\n%%EOF\n";
  // 1100 bytes of string push everything after this object beyond the first kilobyte of the tail.
  const std::string objects = PlainObj(4, "(" + std::string(1100, 'x') + ")");
  const struct {
    std::string tail;
    bool outruns;
    const char* why;
  } cases[] = {
      {start + objects + "xref\n4 1\n0000000009 00000 n \n", true, "a cut inside the update's table"},
      {start + objects + "trailer\n<< /Root 1 0 R /Prev 9 >>\n", true, "the update's trailer, its startxref lost"},
      {start + objects + "5 0 obj\n<< /Type /XRef /Size 6 >>\nstream\n", true,
       "a cut inside the update's cross-reference stream"},
      {start + objects, false, "objects alone: stray ones, or an update cut before its table"},
      {start + objects + PlainObj(5, "<< /Contents (the trailer and xref notes) >>"), false,
       "the keywords as words of a string"},
      {start + PlainObj(4) + "xref\n4 1\n0000000009 00000 n \ntrailer\n<< /Prev 9 >>\n", false,
       "within the kilobyte where readers find the older startxref"},
  };
  for (const auto& c : cases) EXPECT_EQ(UpdateOutrunsTheStartXRef(c.tail), c.outruns) << c.why;
}

struct EscapeCase {
  std::string input;
  std::string expected;
  const char* why;
};

// An escape is # followed by two hex digits of either case and becomes that byte; scanning resumes
// after it, so the byte is never read as the start of another escape, and a # without two hex
// digits after it is kept as written.
TEST(PdfNames, DecodingGivesEveryEscapeItsByte) {
  const std::vector<EscapeCase> cases = {
      {"A#20B", "A B", "blank"},
      {"A#2FB", "A/B", "delimiter"},
      {"A#2fB", "A/B", "lower-case hex digits"},
      {"A#41B", "AAB", "a regular character's escape is that character"},
      {"F#31", "F1", "a font key written escaped"},
      {"A#E9B", "A\xE9" "B", "bytes above 127"},
      {"#82l#82r#20#96#BE#92#A9", "\x82l\x82r \x96\xBE\x92\xA9", "a Shift-JIS font name"},
      {"AB#4", "AB#4", "a # with one character after it stays"},
      {"AB#", "AB#", "a trailing # stays"},
      {"#23", "#", "an escaped # is not decoded again"},
      {"#2341", "#41", "decoding resumes after the escape"},
      {"A#zzB", "A#zzB", "a malformed escape is kept, not fatal"},
      {"#G0#20", "#G0 ", "decoding goes on after a malformed escape"},
      {"", "", "empty"},
  };
  for (const EscapeCase& c : cases) EXPECT_EQ(DecodeNameEscapes(c.input), c.expected) << c.why;
}

// The cases show which bytes are escaped: space, the delimiters, #, control bytes, DEL and bytes
// above 127, each as # with two upper-case hex digits, while ! and ~ stay plain.
TEST(PdfNames, EncodingEscapesEveryByteANameCannotHoldPlainly) {
  const std::vector<EscapeCase> cases = {
      {"A B/C", "A#20B#2FC", "blank and slash"},
      {"a#b(c)", "a#23b#28c#29", "number sign and parentheses"},
      {"   ", "#20#20#20", "a blank text keeps its blanks"},
      {"\xE9t\xE9", "#E9t#E9", "bytes above 127"},
      {"\x01!~\x7F", "#01!~#7F", "control bytes and DEL; ! and ~ are plain"},
      {"", "", "empty"},
  };
  for (const EscapeCase& c : cases) EXPECT_EQ(EncodeNameEscapes(c.input), c.expected) << c.why;
}

// FormatPDFNumber rounds half away from zero at the decimal value as written, drops trailing zeros
// and a bare point, never uses an exponent, and writes a result that rounds to zero as 0 without a
// sign.
TEST(PdfNumbers, FormatPDFNumberWritesAtMostTheGivenDecimals) {
  struct Row {
    double value;
    int digits;
    const char* expected;
    const char* why;
  };
  const Row rows[] = {
      {2.5, 4, "2.5", "no trailing zeros"},
      {3, 4, "3", "no point for whole numbers"},
      {0.00004, 4, "0", "rounds to zero"},
      {0.00005, 4, "0.0001", "halves away from zero"},
      {-0.00005, 4, "-0.0001", "halves away from zero below zero too"},
      {-0.00004, 4, "0", "a value that rounds to zero loses its sign"},
      {0.5, 0, "1", "no decimals"},
      {1.005, 2, "1.01", "rounded as written, not as its binary neighbour"},
      {9.99999, 4, "10", "carry into a new digit"},
      {0.25, 4, "0.25", "one digit before the point"},
      {-123456.789, 2, "-123456.79", ""},
      {1e20, 4, "100000000000000000000", "no exponent"},
      {1.23456789, 8, "1.23456789", "the CFF loader's precision"},
  };
  for (const Row& row : rows) EXPECT_EQ(FormatPDFNumber(row.value, row.digits), row.expected) << row.why;
}

// PDFStrToFloat accepts only an optional single leading minus, digits and at most one point, with
// surrounding spaces trimmed, and gives 0 for anything else; digits past the ninth decimal are
// dropped, so 1.1234567891 reads as 1.123456789.
TEST(PdfNumbers, PDFStrToFloatReadsOnlyPdfNumberText) {
  struct Row {
    const char* text;
    double expected;
    const char* why;
  };
  const Row rows[] = {
      {"12a", 0, "a letter"},
      {"-.5", -0.5, "leading point"},
      {"1-2", 0, "a minus inside"},
      {"1.1234567891", 1.123456789, "nine decimals at most"},
      {" 42 ", 42, "trimmed"},
      {"-3.25", -3.25, ""},
      {"1.2.3", 0, "two points"},
      {"-", 0, "a lone minus"},
      {"", 0, "empty"},
      {"4294967292", 4294967292.0, "64-bit whole part"},
      {"5.", 5, "trailing point"},
      {"007.50", 7.5, "leading zeros"},
      {"--1", 0, "two minus signs"},
      {"123456789012345678.5", 123456789012345678.5, "eighteen whole digits"},
      {"1234567890123456789", 1234567890123456789.0, "nineteen whole digits"},
      {"-9223372036854775808.5", -9223372036854775808.5, "the int64 minimum as whole part"},
      {"12 ", 12, "a trailing space"},
  };
  // EXPECT_DOUBLE_EQ allows four units in the last place, so the nineteen-digit rows are checked
  // to double precision, not exactly.
  for (const Row& row : rows) EXPECT_DOUBLE_EQ(PDFStrToFloat(row.text), row.expected) << row.text << ": " << row.why;
  EXPECT_FALSE(std::signbit(PDFStrToFloat("-0"))) << "an integer minus zero is zero";
  EXPECT_TRUE(std::signbit(PDFStrToFloat("-0.0"))) << "a decimal one keeps its sign";
  // Empty text counts as number text here even though PDFStrToFloat reads it as 0, while an
  // exponent form does not count.
  EXPECT_TRUE(IsPDFNumberText(""));
  EXPECT_FALSE(IsPDFNumberText("1e5"));
}

}  // namespace
}  // namespace orv
