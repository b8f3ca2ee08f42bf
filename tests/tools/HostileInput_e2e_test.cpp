/*
 * Drives the engine over generated PDFs that each claim far more work than their bytes carry.
 * HostilePdf is the one builder: it writes plain objects directly, packs others into an object
 * stream, and indexes them all with a binary cross-reference stream. ImagePdf and CompositeFontPdf
 * add one image or one composite font to it, and HostileCases lists the fixtures. Both tests write
 * each fixture into the test's scratch folder, run the engine under kRunLimit, and search the
 * output's bytes for text. The tall-page test also compares paragraph counts and sizes with an
 * ordinary page.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "EngineCommand.h"
#include "PdfFixture.h"
#include "Subprocess.h"
#include "TestPaths.h"

// Small files that claim huge costs: pictures of gigapixels in a few bytes,
// width and CMap tables of millions of entries, decompression bombs. Each
// must convert, keep its text and end well inside the run's time limit.
namespace {

namespace fs = std::filesystem;
using orvtest::Deflated;

// Every output is searched for this line, showing that the page's ordinary text survives whatever
// follows it.
constexpr const char* kText = "Hostile fixture keeps its text";
// Kills a run that hangs: ten times the 30 seconds a release build may take
// at most, for the sanitizer build on a loaded machine.
constexpr std::chrono::seconds kRunLimit{300};

std::string Repeated(const std::string& piece, size_t times) {
  std::string text;
  // Reserving first avoids repeated reallocation over a million appends.
  text.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i) text += piece;
  return text;
}

std::string FlateStream(const std::string& dictionaryExtra, const std::string& data) {
  // /Length is the compressed size; dictionaryExtra goes inside the same dictionary, after it.
  const std::string packed = Deflated(data);
  return "<< /Filter /FlateDecode /Length " + std::to_string(packed.size()) + " " + dictionaryExtra +
         " >>\nstream\n" + packed + "\nendstream";
}

// A one-page PDF: objects 1-4 are catalog, pages, page and content; extra
// objects from 5 on go into the file, packed ones into a compressed object
// stream, all listed by a cross-reference stream. The page shows kText in
// Helvetica (/F1) before the hostile content; fonts and resources add to the
// page's font and resource dictionaries.
std::string HostilePdf(const std::string& content, const std::string& fonts, const std::string& resources,
                       const std::vector<std::pair<int, std::string>>& plain,
                       const std::vector<std::pair<int, std::string>>& packed = {},
                       const std::string& pageHeight = "792") {
  // Cross-reference streams and object streams require a 1.5 header.
  std::string pdf = "%PDF-1.5\n";
  std::vector<std::pair<int, std::string>> objects = {
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
      {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 " + pageHeight +
              "] /Resources << /Font << /F1 << /Type /Font "
          "/Subtype /Type1 /BaseFont /Helvetica >> " + fonts + " >> " + resources + " >> /Contents 4 0 R >>"},
      {4, FlateStream("", std::string("BT /F1 12 Tf 72 720 Td (") + kText + ") Tj ET\n" + content)}};
  // Plain objects follow the four fixed ones; their numbers must not collide with 1-4 or with the
  // packed objects.
  objects.insert(objects.end(), plain.begin(), plain.end());
  int last = 4;
  for (const auto& [number, body] : objects) last = std::max(last, number);
  for (const auto& [number, body] : packed) last = std::max(last, number);
  // The object stream and the cross-reference stream take the next two numbers. With plain object
  // 5 and packed objects 6 and 7, last is 7, the object stream is 8, the xref is 9, and there are
  // 10 rows.
  const int objectStream = last + 1, xref = last + 2;
  // Rows for unused numbers, and object 0, stay type 0 (free) entries.
  std::vector<std::string> rows(static_cast<size_t>(xref + 1), std::string("\0\0\0\0\0", 5));
  // Each row matches /W [1 3 1]: one type byte, a three-byte big-endian field and one index byte.
  // Offsets must therefore fit in 24 bits and packed indexes in 8 bits; higher bits are dropped by
  // the casts.
  auto row = [](int type, uint32_t field, int index) {
    return std::string{static_cast<char>(type), static_cast<char>(field >> 16), static_cast<char>(field >> 8),
                       static_cast<char>(field), static_cast<char>(index)};
  };
  auto add = [&](int number, const std::string& body) {
    // The offset is taken before appending, so it points at the "N 0 obj" line.
    rows[static_cast<size_t>(number)] = row(1, static_cast<uint32_t>(pdf.size()), 0);
    pdf += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
  };
  for (const auto& [number, body] : objects) add(number, body);
  std::string header, bodies;
  for (size_t i = 0; i < packed.size(); ++i) {
    // The header pairs each object number with its offset from the first body. Two packed bodies
    // "A" and "B" give "5 0 6 2 ".
    header += std::to_string(packed[i].first) + " " + std::to_string(bodies.size()) + " ";
    bodies += packed[i].second + "\n";
    // In a type 2 row the field is the containing stream's number and the last byte is the
    // object's index within that stream.
    rows[static_cast<size_t>(packed[i].first)] = row(2, static_cast<uint32_t>(objectStream), static_cast<int>(i));
  }
  // /First is the header's length, so the header's offsets count from where the bodies begin. The
  // object stream is written even with nothing packed, as /N 0.
  add(objectStream, FlateStream("/Type /ObjStm /N " + std::to_string(packed.size()) + " /First " +
                                    std::to_string(header.size()), header + bodies));
  const size_t xrefAt = pdf.size();
  // The cross-reference stream lists itself, at the offset where it starts.
  rows[static_cast<size_t>(xref)] = row(1, static_cast<uint32_t>(xrefAt), 0);
  std::string table;
  for (const std::string& entry : rows) table += entry;
  // /Size is xref + 1, covering object 0 through the cross-reference stream, and startxref points
  // at that stream.
  pdf += std::to_string(xref) + " 0 obj\n<< /Type /XRef /Size " + std::to_string(xref + 1) +
         " /W [1 3 1] /Root 1 0 R /Length " + std::to_string(table.size()) + " >>\nstream\n" + table +
         "\nendstream\nendobj\nstartxref\n" + std::to_string(xrefAt) + "\n%%EOF\n";
  return pdf;
}

// A page drawing image object 5.
std::string ImagePdf(const std::string& image) {
  // The image is scaled to a 500-point square at (50, 50) and drawn through the resource name Im5,
  // which refers to object 5.
  return HostilePdf("q 500 0 0 500 50 50 cm /Im5 Do Q", "", "/XObject << /Im5 5 0 R >>", {{5, image}});
}

std::string RawImage(const std::string& dictionary, const std::string& data) {
  // The data goes in unfiltered, so /Length is its raw size; the caller's dictionary names the
  // filter a reader must apply.
  return "<< /Type /XObject /Subtype /Image " + dictionary + " /Length " + std::to_string(data.size()) +
         " >>\nstream\n" + data + "\nendstream";
}

// A composite font (/F2) whose descendant and ToUnicode map are given, its
// encoding Identity-H or given with more objects; the page shows 4000
// glyphs in it.
std::string CompositeFontPdf(const std::string& descendantExtra, const std::string& toUnicode,
                             const std::string& encoding = "/Identity-H",
                             const std::vector<std::pair<int, std::string>>& more = {}) {
  // 1000 copies of four two-byte codes, 0041 to 0044, make 4000 glyphs. With kPlainToUnicode they
  // read as "ABCD" repeated.
  const std::string glyphs = Repeated("0041004200430044", 1000);
  // The ToUnicode map is plain object 6, while the descendant font, object 5, is packed into the
  // object stream.
  std::vector<std::pair<int, std::string>> objects = {{6, toUnicode}};
  objects.insert(objects.end(), more.begin(), more.end());
  return HostilePdf("BT /F2 12 Tf 72 600 Td <" + glyphs + "> Tj ET",
                    "/F2 << /Type /Font /Subtype /Type0 /BaseFont /Hostile /Encoding " + encoding +
                        " /DescendantFonts [5 0 R] /ToUnicode 6 0 R >>",
                    "", objects,
                    {{5, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Hostile /CIDSystemInfo << /Registry "
                         "(Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor << /Type /FontDescriptor "
                         "/FontName /Hostile /Flags 4 /FontBBox [0 0 1000 1000] /ItalicAngle 0 /Ascent 800 "
                         "/Descent -200 /CapHeight 700 /StemV 80 >> " +
                             descendantExtra + " >>"}});
}

// The one bfrange maps codes 0041 to 0044 to U+0041 onward, that is A to D.
const std::string kPlainToUnicode = FlateStream(
    "", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap 1 begincodespacerange <0000> <FFFF> "
        "endcodespacerange 1 beginbfrange <0041> <0044> <0041> endbfrange endcmap end end\n");

// Sixty text objects of one line each, from the top of the page down: a
// million lines are this page written over itself.
std::string PageOfTextObjects() {
  std::string lines;
  for (int i = 0; i < 60; ++i)
    lines += "BT /F1 10 Tf 72 " + std::to_string(700 - 11 * i) + " Td (Line of text) Tj ET\n";
  return lines;
}

struct THostileCase {
  const char* name;
  std::string pdf;
  const char* shownText;  // besides kText, text the engine must keep
};

std::vector<THostileCase> HostileCases() {
  // 4096 zero bytes deflate to a few bytes, while the grey case claims 16384 × 16384 = 268,435,456
  // bytes of pixels.
  const std::string zeros = Deflated(std::string(4096, '\0'));
  // The length is given explicitly because the bytes contain NULs, which would end the string
  // early if it were read as a C string.
  const std::string jpegHeader("\xFF\xD8\xFF\xC2\x00\x11\x08\x3E\x80\x3E\x80\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01"
                               "\xFF\xD9",
                               23);
  // A JBIG2 page information segment for a 65536 x 4096 page, then its end.
  const std::string jbig2("\x00\x00\x00\x00\x30\x00\x01\x00\x00\x00\x13\x00\x01\x00\x00\x00\x00\x10\x00\x00\x00\x00"
                          "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x01\x31\x00\x01\x00\x00\x00\x00",
                          41);
  // An empty shownText checks only kText, since find("") always returns 0. 9459 × 9459 × 3 bytes
  // of RGB is 268,418,043, close to the grey case's claim. The million-line cases repeat 1'000'000
  // / 60 = 16666 pages of 60 lines, which is 999,960 lines.
  return {
      {"grey image 16384 x 16384 from 4 KB",
       ImagePdf(RawImage("/Width 16384 /Height 16384 /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode",
                         zeros)),
       ""},
      {"image mask 65536 x 4096",
       ImagePdf(RawImage("/Width 65536 /Height 4096 /ImageMask true /Filter /FlateDecode", zeros)), ""},
      {"CCITT 65536 x 4096 from a few bytes",
       ImagePdf(RawImage("/Width 65536 /Height 4096 /ColorSpace /DeviceGray /BitsPerComponent 1 /Filter "
                         "/CCITTFaxDecode /DecodeParms << /K -1 /Columns 65536 /Rows 4096 >>",
                         std::string(16, '\0'))),
       ""},
      {"progressive JPEG 16000 x 16000",
       ImagePdf(RawImage("/Width 16000 /Height 16000 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode",
                         jpegHeader)),
       ""},
      {"JBIG2 page 65536 x 4096",
       ImagePdf(RawImage("/Width 65536 /Height 4096 /ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /JBIG2Decode",
                         jbig2)),
       ""},
      {"RGB image 9459 x 9459 from 4 KB",
       ImagePdf(RawImage("/Width 9459 /Height 9459 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode",
                         zeros)),
       ""},
      {"/W array of a million widths", CompositeFontPdf("/W [0 [" + Repeated("500 ", 1'000'000) + "]]", kPlainToUnicode),
       "ABCD"},
      {"ToUnicode map of two million ranges",
       CompositeFontPdf("", FlateStream("", "begincmap " + Repeated("<0000> <FFFF> <0041>\n", 2'000'000) +
                                                "1 beginbfrange <0041> <0044> <0041> endbfrange endcmap\n")),
       "ABCD"},
      {"ToUnicode decompression bomb", CompositeFontPdf("", FlateStream("", std::string(64u << 20, ' '))), ""},
      {"embedded CMap whose /UseCMap names itself",
       CompositeFontPdf("", kPlainToUnicode, "7 0 R",
                        {{7, FlateStream("/Type /CMap /CMapName /Looped /UseCMap 7 0 R",
                                         "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName "
                                         "/Looped def 1 begincodespacerange <0000> <FFFF> endcodespacerange 1 "
                                         "begincidrange <0000> <FFFF> 0 endcidrange endcmap end end\n")}}),
       "ABCD"},
      {"60 MB string in the content stream",
       HostilePdf("BT /F1 12 Tf 72 500 Td (" + std::string(60u << 20, 'x') + ") Tj ET", "", "", {}), "xxxxxxxx"},
      {"a million text objects of one line each", HostilePdf(Repeated(PageOfTextObjects(), 1'000'000 / 60), "", "", {}),
       "Line of text"},
      {"a million lines moved by T*",
       HostilePdf("BT /F1 10 Tf 11 TL " + Repeated("1 0 0 1 72 700 Tm " + Repeated("(Line of text) Tj T*\n", 60),
                                                    1'000'000 / 60) +
                      "ET",
                  "", "", {}),
       "Line of text"},
      {"two million words in one string",
       HostilePdf("BT /F1 10 Tf 72 400 Td (" + Repeated("word ", 2'000'000) + ") Tj ET", "", "", {}), "word word"},
      {"two million words in one TJ array",
       HostilePdf("BT /F1 10 Tf 72 300 Td [" + Repeated("(word) -250 ", 2'000'000) + "] TJ ET", "", "", {}),
       "word"},
      {"two million words each in its own Tj",
       HostilePdf("BT /F1 10 Tf 72 200 Td " + Repeated("(word ) Tj ", 2'000'000) + "ET", "", "", {}), "word"},
  };
}

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  // The search resumes after each match, so matches never overlap: "aaaa" holds "aa" twice.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// A page far taller than any Word page, with its one line at the top or the
// bottom: the blank space above the line is bounded, so the document's
// paragraphs and bytes follow its content, not the page's height.
TEST(HostileInput, ATallPageWritesADocumentTheSizeOfItsContent) {
  const fs::path scratch = orvtest::ScratchDir();
  struct Case {
    const char* height;
    const char* why;
  } cases[] = {
      {"1000000", "a million points: once 200,000 blank paragraphs"},
      {"2000000000", "two billion points: once out of memory"},
  };
  const auto convert = [&](const std::string& pdfText) {
    const fs::path pdf = scratch / "tall.pdf", doc = scratch / "tall.doc";
    // Removing the old document first keeps a failed run from being judged by an earlier case's
    // output.
    fs::remove(doc);
    orvtest::WriteFile(pdf, pdfText);
    orvtest::EngineJob job;
    job.input = pdf;
    job.output = doc;
    orvtest::RunResult result = orvtest::RunEngine(job, kRunLimit);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    return orvtest::ReadFile(doc);
  };
  // The baseline is the same page at its default height of 792 points.
  const std::string ordinary = convert(HostilePdf("", "", "", {}));
  // The tallest page Word lays out, 22 inches, holds no more than this many
  // ten-point blank lines.
  constexpr size_t kWordPageLines = 22 * 72 / 10 + 1;
  for (const Case& c : cases) {
    const std::string rtf = convert(HostilePdf("", "", "", {}, {}, c.height));
    EXPECT_NE(rtf.find(kText), std::string::npos) << c.why;
    // The tall page may add at most 2 × 159 = 318 paragraph marks over the ordinary one, whichever
    // end of the page the line is at.
    EXPECT_LE(Occurrences(rtf, "\\par"), Occurrences(ordinary, "\\par") + 2 * kWordPageLines) << c.why;
    // The output may exceed the ordinary page's by less than 100,000 bytes, however tall the page
    // claims to be.
    EXPECT_LT(rtf.size(), ordinary.size() + 100'000) << c.why;
  }
  fs::remove_all(scratch);
}

TEST(HostileInput, SmallFilesClaimingHugeCostsConvertWithTheirText) {
  const fs::path scratch = orvtest::ScratchDir();
  for (const THostileCase& c : HostileCases()) {
    const fs::path pdf = scratch / "hostile.pdf", doc = scratch / "hostile.doc";
    fs::remove(doc);
    // The size check confirms the fixture itself is small, so any large cost comes from what it
    // claims.
    EXPECT_LT(c.pdf.size(), 300'000u) << c.name << ": the fixture stays small";
    orvtest::WriteFile(pdf, c.pdf);
    // The time is printed for each case as a record; only the run limit is enforced.
    const auto start = std::chrono::steady_clock::now();
    orvtest::EngineJob job;
    job.input = pdf;
    job.output = doc;
    orvtest::RunResult result = orvtest::RunEngine(job, kRunLimit);
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-45s %7.2f s\n", c.name, seconds);
    // The ASSERT ends the loop at the first timeout, so no later case runs after a hang.
    ASSERT_FALSE(result.timedOut) << c.name;
    EXPECT_EQ(result.exitCode, 0) << c.name << ": " << result.output;
    const std::string rtf = orvtest::ReadFile(doc);
    EXPECT_NE(rtf.find(kText), std::string::npos) << c.name;
    // shownText shows that the hostile part's own text was kept, not just the opening line.
    EXPECT_NE(rtf.find(c.shownText), std::string::npos) << c.name;
  }
  fs::remove_all(scratch);
}

}  // namespace
