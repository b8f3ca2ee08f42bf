#include <gtest/gtest.h>

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Bitmap.h"
#include "CJKTextPages.h"
#include "CalculatorPrograms.h"
#include "CodePage1252.h"
#include "EngineCommand.h"
#include "ExecuteCMD.h"
#include "PdfFixture.h"
#include "RtfInspect.h"
#include "Subprocess.h"
#include "TestPaths.h"
#include "UsedCMapPages.h"
#include "ovRTFUtils.h"

namespace {

namespace fs = std::filesystem;

using orvtest::Deflated;
using orvtest::kNoPassword;

fs::path Engine() { return orvtest::EngineProgram(); }
fs::path Sample() { return orvtest::SourceDir() / "samples" / "sample.pdf"; }
fs::path Corpus(const std::string& name) { return orvtest::CorpusDir() / name; }

// ScratchDir empties the test's folder on every call: take it once per test.
fs::path Output(const fs::path& scratch, const std::string& name) {
  fs::path path = scratch / ("engine-" + name + ".doc");
  fs::remove(path);
  return path;
}

orvtest::RunResult Convert(const fs::path& input, const fs::path& output, const std::string& password = kNoPassword,
                           const std::string& range = "", const std::string& images = "yes") {
  return orvtest::RunEngine({input, output, password, range, images});
}

TEST(QuenzorEngine, ConvertsTheSampleSilentlyIntoAnRtfDocument) {
  const fs::path scratch = orvtest::ScratchDir();
  fs::path out = Output(scratch, "sample");
  auto result = Convert(Sample(), out);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(orvtest::ReadFile(out).rfind("{\\rtf1", 0), 0u);
  EXPECT_NE(orvtest::ReadFile(out).find("Quarterly field report"), std::string::npos);
}

TEST(QuenzorEngine, PicturesFollowTheImagesOption) {
  const fs::path scratch = orvtest::ScratchDir();
  struct Case {
    const char* file;
    int pictures;
  };
  const Case cases[] = {{"imagemagick-images.pdf", 6}, {"pdflatex-image.pdf", 1}, {"cmyk-image.pdf", 1}};
  for (const auto& c : cases) {
    fs::path with = Output(scratch, std::string("with-") + c.file);
    fs::path without = Output(scratch, std::string("without-") + c.file);
    EXPECT_EQ(Convert(Corpus(c.file), with).output, "") << c.file;
    EXPECT_EQ(Convert(Corpus(c.file), without, kNoPassword, "", "no").output, "") << c.file;
    EXPECT_EQ(orvtest::PictureCount(orvtest::ReadFile(with)), c.pictures) << c.file;
    EXPECT_EQ(orvtest::PictureCount(orvtest::ReadFile(without)), 0) << c.file;
  }
}

TEST(QuenzorEngine, AcceptsOptionsAndValuesAsSeparateArguments) {
  const fs::path scratch = orvtest::ScratchDir();
  fs::path out = Output(scratch, "split");
  auto result = orvtest::Run({Engine().string(), "startergui", "-i", Sample().string(), "-o", out.string(), "-p",
                              kNoPassword, "-f", "FormattedWithTabs", "-m", "no"},
                             true);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, "");
  EXPECT_TRUE(fs::exists(out));
}

TEST(QuenzorEngine, EncryptedFileNeedsItsUserOrOwnerPassword) {
  const fs::path scratch = orvtest::ScratchDir();
  const fs::path pdf = Corpus("libreoffice-writer-password.pdf");
  struct {
    std::string password;
    bool converts;
  } cases[] = {{kNoPassword, false}, {"wrong", false}, {"openpassword", true}, {"permissionpassword", true}};
  for (const auto& c : cases) {
    fs::path out = Output(scratch, "password");
    auto result = Convert(pdf, out, c.password);
    EXPECT_EQ(result.exitCode == 0, c.converts) << c.password;
    EXPECT_EQ(result.output, c.converts ? "" : "Encrypted PDF: Password required for loading\n") << c.password;
    EXPECT_EQ(fs::exists(out), c.converts) << c.password;
  }
}

// A file whose user password is spelled like the no-password marker.
fs::path LockedWithTheMarker(const fs::path& scratch) {
  const fs::path locked = scratch / "marker-password.pdf";
  orvtest::WriteFile(scratch / "job.json", "{\"inputFile\": \"" + Sample().string() + "\", \"outputFile\": \"" +
                                               locked.string() + "\", \"allowWeakCrypto\": \"\", \"encrypt\": " +
                                               "{\"userPassword\": \"" + kNoPassword + "\", \"ownerPassword\": " +
                                               "\"own\", \"128bit\": {\"useAes\": \"n\"}}}");
  EXPECT_EQ(orvtest::Run({"qpdf", "--job-json-file=" + (scratch / "job.json").string()}).exitCode, 0);
  return locked;
}

// "-p -" takes the password from the first line of standard input, where no
// other user can read it; a password spelled like the no-password marker
// gets through that way. The literal forms keep working.
TEST(QuenzorEngine, PasswordFromStandardInputOrTheCommandLine) {
  if (!orvtest::HaveTool("qpdf")) GTEST_SKIP() << "qpdf not installed";
  const fs::path scratch = orvtest::ScratchDir();
  const fs::path locked = LockedWithTheMarker(scratch);
  const fs::path corpusLocked = Corpus("libreoffice-writer-password.pdf");
  struct {
    fs::path pdf;
    std::string password;
    std::string input;
    bool converts;
    const char* why;
  } cases[] = {
      {locked, "-", std::string(kNoPassword) + "\n", true, "the marker's spelling as a password on standard input"},
      {locked, kNoPassword, "", false, "on the command line the marker means no password"},
      {locked, "-", "own\r\n", true, "the owner password, its line without the CR"},
      {locked, "-", "", false, "empty input: no password"},
      {corpusLocked, "-", "openpassword\nmore\n", true, "only the first line counts"},
      {corpusLocked, "-", "openpassword", true, "a last line without its end"},
      {corpusLocked, "-", "wrong\n", false, "a wrong password on standard input"},
      {corpusLocked, "openpassword", "", true, "the literal form"},
      {Sample(), "-", "", true, "no password needed, none given"},
  };
  for (const auto& c : cases) {
    const fs::path out = Output(scratch, "stdin-password");
    const orv::TProgramRun run = orv::RunProgramForStatus(
        {Engine().string(), "startergui", "-i " + c.pdf.string(), "-o " + out.string(), "-p " + c.password,
         "-f Formatted", "-m yes"},
        scratch.string(), c.input, std::chrono::minutes(5));
    ASSERT_EQ(run.end, orv::TProgramEnd::Exited) << c.why;
    EXPECT_EQ(run.status, c.converts ? 0 : 1) << c.why;
    EXPECT_EQ(run.output, c.converts ? "" : "Encrypted PDF: Password required for loading\n") << c.why;
    EXPECT_EQ(fs::exists(out), c.converts) << c.why;
  }
}

// Two pages of text with a blank page between them whose /Contents is null,
// the same as none (ISO 32000-1, 7.3.9): three pages, as pdfinfo counts.
std::string BlankPageWithNullContentsBetweenText() {
  const std::string fonts = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";
  return orvtest::FillPdfTemplate(
      "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
      "2 0 obj\n<< /Type /Pages /Kids [3 0 R 5 0 R 6 0 R] /Count 3 /MediaBox [0 0 612 792] /Resources " + fonts +
      " >>\nendobj\n3 0 obj\n<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>\nendobj\n" +
      orvtest::StreamObject(4, "", "BT /F1 24 Tf 72 700 Td (Lighthouse) Tj ET") +
      "5 0 obj\n<< /Type /Page /Parent 2 0 R /Contents null >>\nendobj\n"
      "6 0 obj\n<< /Type /Page /Parent 2 0 R /Contents 7 0 R >>\nendobj\n" +
      orvtest::StreamObject(7, "", "BT /F1 24 Tf 72 700 Td (Foghorn) Tj ET") +
      "{{xref}}trailer\n<< /Size {{size}} /Root 1 0 R >>\nstartxref\n{{startxref}}\n%%EOF\n");
}

TEST(QuenzorEngine, PageRangeConvertsExactlyThosePages) {
  const fs::path scratch = orvtest::ScratchDir();
  const fs::path pdf = Corpus("pdflatex-4-pages.pdf");
  const fs::path blank = scratch / "null-contents.pdf";
  orvtest::WriteFile(blank, BlankPageWithNullContentsBetweenText());
  struct {
    fs::path pdf;
    std::string range;
    int pages;
  } cases[] = {{pdf, "", 4}, {pdf, "2", 1}, {pdf, "2-3", 2}, {pdf, "1, 4", 2}, {pdf, "x, 3", 1},
               {blank, "", 3}, {blank, "2", 1}};
  for (const auto& c : cases) {
    fs::path out = Output(scratch, "range");
    auto result = Convert(c.pdf, out, kNoPassword, c.range);
    ASSERT_EQ(result.exitCode, 0) << c.pdf << " " << c.range << ": " << result.output;
    EXPECT_EQ(orvtest::SectionCount(orvtest::ReadFile(out)), c.pages) << c.pdf << " " << c.range;
  }
}

TEST(QuenzorEngine, FailuresPrintOneLineAndWriteNothing) {
  const fs::path scratch = orvtest::ScratchDir();
  orvtest::WriteFile(scratch / "engine-not-a-pdf.pdf", "plain text, no PDF at all\n");
  std::string sample = orvtest::ReadFile(Sample());
  orvtest::WriteFile(scratch / "engine-truncated.pdf", sample.substr(0, sample.size() / 3));
  orvtest::WriteFile(scratch / "engine-empty.pdf", "");
  struct {
    fs::path input;
    std::string range;
    std::string why;
  } cases[] = {
      {scratch / "engine-not-a-pdf.pdf", "", "not a PDF"},
      {scratch / "engine-truncated.pdf", "", "damaged: the first third of a PDF"},
      {scratch / "engine-empty.pdf", "", "an empty file"},
      {scratch / "engine-missing.pdf", "", "no such file"},
      {Sample(), "3-1", "a range that admits no page"},
      {Sample(), "7", "a page the document does not have"},
  };
  for (const auto& c : cases) {
    fs::path out = Output(scratch, "failure");
    orvtest::ExpectOneLineFailure(Convert(c.input, out, kNoPassword, c.range), c.why);
    EXPECT_FALSE(fs::exists(out)) << c.why;
  }
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::string Junk(size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  for (char& c : bytes) {
    seed = seed * 1103515245u + 12345u;
    c = static_cast<char>(seed >> 16);
  }
  return bytes;
}

const char* const kTextPage = "BT /F1 24 Tf 72 700 Td (Lighthouse) Tj ET";
const char* const kHelveticaF1 = "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>";
const std::string kFontResources = std::string("<< ") + kHelveticaF1 + " >>";

// The damage is made before the cross-reference table is filled in, so
// that only the intended part is wrong.
std::string Pdf(const std::string& pagesObject, const std::string& streamDictionary = "<< /Length 0 >>",
                const std::string& streamData = "") {
  return orvtest::FillPdfTemplate(
      "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n2 0 obj\n" + pagesObject +
      "\nendobj\n3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources " + kFontResources +
      " /Contents 4 0 R >>\nendobj\n4 0 obj\n" + streamDictionary + "\nstream\n" + streamData +
      "\nendstream\nendobj\n{{xref}}trailer\n<< /Size {{size}} /Root 1 0 R >>\nstartxref\n{{startxref}}\n%%EOF\n");
}

const char* const kOnePage = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";

// Hand-made damage the engine must survive: it either recovers the page's
// text or fails with its one-line message; never a signal, a hang, or
// success with an empty or absent document.
TEST(QuenzorEngine, DamagedInputsFailCleanlyOrKeepTheirText) {
  const fs::path scratch = orvtest::ScratchDir();
  const std::string textLength = "<< /Length " + std::to_string(std::string_view(kTextPage).size()) + " >>";
  const std::string good = Pdf(kOnePage, textLength, kTextPage);
  struct Case {
    std::string name;
    std::string bytes;  // written to <name>.pdf; empty: the scratch folder itself is the input
    bool hasText;       // a recovered document must keep "Lighthouse"
  } cases[] = {
      {"xref-offsets-wrong", Replace(good, " 00000 n", "7 00000 n"), true},
      {"startxref-past-end", Replace(good, "startxref\n", "startxref\n99999"), true},
      {"xref-replaced-by-junk", good.substr(0, good.find("xref")) + Junk(300, 3), true},
      {"content-is-junk", Pdf(kOnePage, "<< /Length 2000 >>", Junk(2000, 5)), false},
      {"flate-stream-is-junk", Pdf(kOnePage, "<< /Length 400 /Filter /FlateDecode >>", Junk(400, 9)), false},
      {"stream-length-huge", Pdf(kOnePage, "<< /Length 999999999 >>", kTextPage), true},
      {"stream-length-negative", Pdf(kOnePage, "<< /Length -5 >>", kTextPage), true},
      {"page-tree-loop", Pdf("<< /Type /Pages /Kids [2 0 R 3 0 R] /Count 2 >>"), false},
      {"page-tree-empty", Pdf("<< /Type /Pages /Kids [] /Count 0 >>"), false},
      {"page-count-huge", Pdf("<< /Type /Pages /Kids [3 0 R] /Count 2147483647 >>"), false},
      {"header-then-junk", "%PDF-1.7\n" + Junk(5000, 11), false},
      {"a-folder", "", false},
  };
  for (const auto& c : cases) {
    fs::path input = scratch;
    if (!c.bytes.empty()) orvtest::WriteFile(input = scratch / (c.name + ".pdf"), c.bytes);
    fs::path out = Output(scratch, c.name);
    auto result = Convert(input, out);
    ASSERT_FALSE(result.timedOut) << c.name;
    ASSERT_EQ(result.signal, 0) << c.name;
    if (result.exitCode != 0) {
      orvtest::ExpectOneLineFailure(result, c.name);
      EXPECT_FALSE(fs::exists(out)) << c.name;
      continue;
    }
    const std::string rtf = orvtest::ReadFile(out);
    EXPECT_EQ(result.output, "") << c.name;
    EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u) << c.name;
    EXPECT_GE(orvtest::SectionCount(rtf), 1) << c.name;
    if (c.hasText) {
      EXPECT_NE(rtf.find("Lighthouse"), std::string::npos) << c.name;
    }
  }
}

TEST(QuenzorEngine, TextAfterAMalformedHexStringIsKept) {
  const fs::path scratch = orvtest::ScratchDir();
  const fs::path input = scratch / "bad-hex.pdf";
  orvtest::WriteFile(input, orvtest::MakeSimplePdf(
                                "BT /F1 12 Tf 72 700 Td (Before) Tj <4G> Tj 0 -20 Td (After) Tj ET",
                                "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>"));
  const fs::path out = Output(scratch, "bad-hex");
  ASSERT_EQ(Convert(input, out).exitCode, 0);
  const std::string rtf = orvtest::ReadFile(out);
  EXPECT_NE(rtf.find("Before"), std::string::npos);
  EXPECT_NE(rtf.find("After"), std::string::npos) << "the bad digit once ended the content stream";
}

// Pictures the engine cannot show, drawn between two lines of text beside a
// sound picture: the conversion goes on, both lines are kept, and of the
// pictures those that can be shown are.
TEST(QuenzorEngine, APictureThatCannotBeShownLosesNothingElseOnThePage) {
  const fs::path scratch = orvtest::ScratchDir();
  const std::string rgb = "/Type /XObject /Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB";
  const std::string pixels("\xFF\0\0\0\xFF\0", 6);
  const std::string sound = orvtest::StreamObject(6, rgb, pixels);
  // One Group 4 row wider than the fax decoder takes.
  const std::string wideFax =
      "/Width 70000 /Height 1 /BitsPerComponent 1 /ColorSpace /DeviceGray /Filter /CCITTFaxDecode "
      "/DecodeParms << /K -1 /Columns 70000 /Rows 1 >>";
  const std::string faxRow(4, '\0');
  struct Case {
    std::string name;
    std::string objects;  // 5 and 6 are the page's /Im1 and /Im2
    int pictures;
    std::string first = "/Im1 Do";
  } cases[] = {
      {"masked-by-itself", orvtest::StreamObject(5, rgb + " /Mask 5 0 R", pixels) + sound, 2},
      {"masks-naming-each-other",
       orvtest::StreamObject(5, rgb + " /Mask 6 0 R", pixels) + orvtest::StreamObject(6, rgb + " /Mask 5 0 R", pixels),
       2},
      {"fax-row-too-wide", orvtest::StreamObject(5, "/Type /XObject /Subtype /Image " + wideFax, faxRow) + sound, 1},
      {"mask-is-a-fax-row-too-wide",
       orvtest::StreamObject(5, rgb + " /Mask 7 0 R", pixels) + sound +
           orvtest::StreamObject(7, "/Subtype /Image /ImageMask true " + wideFax, faxRow),
       1},
      {"inline-fax-row-too-wide", orvtest::StreamObject(5, rgb, pixels) + sound, 1,
       "BI " + wideFax.substr(0, wideFax.find("/Filter")) + "/F /CCF /DP << /K -1 /Columns 70000 >> ID " + faxRow +
           " EI"},
      // A soft mask the engine does not read by rows is left out: the picture is drawn opaque.
      {"soft-mask-in-JBIG2",
       orvtest::StreamObject(5, rgb + " /SMask 7 0 R", pixels) + sound +
           orvtest::StreamObject(7, "/Subtype /Image /Width 2 /Height 1 /BitsPerComponent 1 /ColorSpace /DeviceGray "
                                    "/Filter /JBIG2Decode",
                                 std::string(4, '\0')),
       2},
  };
  for (const Case& c : cases) {
    const fs::path input = scratch / (c.name + ".pdf");
    orvtest::WriteFile(input, orvtest::MakeSimplePdf(
                                  "BT /F1 12 Tf 72 700 Td (Before image) Tj ET q 100 0 0 100 72 500 cm " + c.first +
                                      " Q q 100 0 0 100 300 500 cm /Im2 Do Q BT /F1 12 Tf 72 400 Td (After image) Tj ET",
                                  std::string("<< ") + kHelveticaF1 + " /XObject << /Im1 5 0 R /Im2 6 0 R >> >>",
                                  c.objects));
    const fs::path out = Output(scratch, c.name);
    const auto result = Convert(input, out);
    if (result.signal != 0) {
      ADD_FAILURE() << c.name << ": ended by signal " << result.signal;
      continue;
    }
    EXPECT_EQ(result.exitCode, 0) << c.name;
    EXPECT_EQ(result.output, "") << c.name;
    const std::string rtf = orvtest::ReadFile(out);
    EXPECT_NE(rtf.find("Before image"), std::string::npos) << c.name;
    EXPECT_NE(rtf.find("After image"), std::string::npos) << c.name;
    EXPECT_EQ(orvtest::PictureCount(rtf), c.pictures) << c.name;
  }
}

// The pixels of a PNG file of the kinds the engine writes (8-bit
// truecolour with or without alpha, 1-, 4- or 8-bit indexed) as red, green,
// blue and alpha bytes; a tRNS chunk makes its colour or palette entries
// clear.
struct RgbaPixels {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;

  const uint8_t* At(int x, int y) const { return &rgba[static_cast<size_t>(y * width + x) * 4]; }
};

uint32_t BigEndian32(std::string_view bytes) {
  return static_cast<uint32_t>(static_cast<uint8_t>(bytes[0])) << 24 |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[2])) << 8 | static_cast<uint8_t>(bytes[3]);
}

// The PNG's rows with their filters undone; stride bytes a row, filters
// reaching back step bytes.
std::vector<uint8_t> UnfilteredRows(const std::string& compressed, size_t stride, size_t step, int height) {
  std::vector<uint8_t> rows((stride + 1) * static_cast<size_t>(height)), out;
  uLongf size = static_cast<uLongf>(rows.size());
  if (uncompress(rows.data(), &size, reinterpret_cast<const Bytef*>(compressed.data()),
                 static_cast<uLong>(compressed.size())) != Z_OK || size != rows.size()) {
    ADD_FAILURE() << "damaged PNG rows";
    return out;
  }
  std::vector<uint8_t> previous(stride, 0), line(stride);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = rows.data() + static_cast<size_t>(y) * (stride + 1);
    for (size_t i = 0; i < stride; ++i) {
      const int left = i >= step ? line[i - step] : 0, up = previous[i];
      const int corner = i >= step ? previous[i - step] : 0;
      const int p = left + up - corner, pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - corner);
      const int paeth = pa <= pb && pa <= pc ? left : pb <= pc ? up : corner;
      const int predictions[] = {0, left, up, (left + up) / 2, paeth};
      line[i] = static_cast<uint8_t>(row[1 + i] + predictions[row[0] % 5]);
    }
    out.insert(out.end(), line.begin(), line.end());
    previous = line;
  }
  return out;
}

// A reader of its own, with every row filter, so that what the engine
// writes is judged as a PNG reader sees it.
RgbaPixels ReadPngPixels(std::string_view png) {
  RgbaPixels out;
  std::string header, compressed, palette, transparency;
  for (size_t at = 8; at + 12 <= png.size();) {
    const size_t length = BigEndian32(png.substr(at));
    const std::string_view type = png.substr(at + 4, 4), data = png.substr(at + 8, length);
    if (type == "IHDR") header = data;
    if (type == "PLTE") palette = data;
    if (type == "tRNS") transparency = data;
    if (type == "IDAT") compressed += data;
    if (type == "IEND") break;
    at += 12 + length;
  }
  const int depth = header.size() == 13 ? header[8] : 0, colour = header.size() == 13 ? header[9] : -1;
  const bool indexed = colour == 3 && (depth == 1 || depth == 4 || depth == 8);
  if (!indexed && !(depth == 8 && (colour == 2 || colour == 6))) {
    ADD_FAILURE() << "not a PNG the engine writes";
    return out;
  }
  out.width = static_cast<int>(BigEndian32(header));
  out.height = static_cast<int>(BigEndian32(header.substr(4)));
  const size_t channels = colour == 6 ? 4 : colour == 2 ? 3 : 1;
  const size_t stride = (static_cast<size_t>(out.width) * channels * depth + 7) / 8;
  const std::vector<uint8_t> rows =
      UnfilteredRows(compressed, stride, std::max<size_t>(1, channels * depth / 8), out.height);
  if (rows.empty()) return out;
  const auto byte = [](std::string_view text, size_t i) -> uint8_t {
    return i < text.size() ? static_cast<uint8_t>(text[i]) : 0;
  };
  for (int y = 0; y < out.height; ++y) {
    const uint8_t* line = &rows[static_cast<size_t>(y) * stride];
    for (int x = 0; x < out.width; ++x) {
      if (indexed) {
        const size_t bit = static_cast<size_t>(x) * depth;
        const size_t index = line[bit / 8] >> (8 - depth - bit % 8) & ((1 << depth) - 1);
        out.rgba.insert(out.rgba.end(), {byte(palette, 3 * index), byte(palette, 3 * index + 1),
                                         byte(palette, 3 * index + 2),
                                         index < transparency.size() ? byte(transparency, index) : uint8_t{255}});
        continue;
      }
      const uint8_t* pixel = &line[static_cast<size_t>(x) * channels];
      // The key colour's samples are 16-bit: their low bytes at 1, 3 and 5.
      const bool keyed = transparency.size() == 6 && pixel[0] == byte(transparency, 1) &&
                         pixel[1] == byte(transparency, 3) && pixel[2] == byte(transparency, 5);
      out.rgba.insert(out.rgba.end(),
                      {pixel[0], pixel[1], pixel[2], channels == 4 ? pixel[3] : keyed ? uint8_t{0} : uint8_t{255}});
    }
  }
  return out;
}

// The PNG pictures of an RTF document, as bytes.
std::vector<std::string> RtfPngs(const std::string& rtf) {
  std::vector<std::string> pngs;
  const std::string opening = "\\pngblip\\picbmp\\picbpp4 ";
  for (size_t at = rtf.find(opening); at != std::string::npos; at = rtf.find(opening, at + 1)) {
    std::string bytes;
    for (size_t i = at + opening.size(); i + 1 < rtf.size() && std::isxdigit(static_cast<uint8_t>(rtf[i])); i += 2)
      bytes.push_back(static_cast<char>(std::stoi(rtf.substr(i, 2), nullptr, 16)));
    pngs.push_back(bytes);
  }
  return pngs;
}

// The pixel rows of a binary PPM file.
std::string PpmPixels(const std::string& ppm) {
  size_t at = 0;
  for (int field = 0; field < 4; ++field) {  // "P6", width, height, maximum
    at = ppm.find_first_not_of(" \t\r\n", at);
    at = ppm.find_first_of(" \t\r\n", at);
  }
  return ppm.substr(at + 1);
}

// The pixels pdftoppm draws at 72 dpi in a region of a page, from its
// top-left corner: red, green and blue bytes row by row.
std::string PdftoppmRegion(const fs::path& pdf, const fs::path& stem, int x, int y, int width, int height,
                           int page = 1) {
  orvtest::Run({"pdftoppm", "-r", "72", "-f", std::to_string(page), "-l", std::to_string(page), "-x",
                std::to_string(x), "-y", std::to_string(y), "-W", std::to_string(width), "-H", std::to_string(height),
                "-singlefile", pdf.string(), stem.string()});
  return PpmPixels(orvtest::ReadFile(stem.string() + ".ppm"));
}

// A picture of 64 x 64 samples as the document holds it and as pdftoppm
// draws it at its place.
struct CornerPicture {
  // Empty, after a failure or where neither draws anything, unless the
  // document holds one picture.
  std::string png;
  std::string peer;  // red, green and blue bytes row by row
};

// Converts scratch/name.pdf, a page that draws picture object 5 of objects
// over its top-left side x side points, one pixel a point.
CornerPicture ConvertCornerPicture(const fs::path& scratch, const std::string& name, const std::string& objects,
                                   int side = 64) {
  const fs::path input = scratch / (name + ".pdf");
  const std::string at = std::to_string(side) + " 0 0 " + std::to_string(side) + " 0 " + std::to_string(792 - side);
  orvtest::WriteFile(input, orvtest::MakeSimplePdf("q " + at + " cm /Im1 Do Q", "<< /XObject << /Im1 5 0 R >> >>",
                                                   objects));
  const fs::path out = Output(scratch, name);
  EXPECT_EQ(Convert(input, out).exitCode, 0) << name;
  CornerPicture picture;
  picture.peer = PdftoppmRegion(input, scratch / name, 0, 0, side, side);
  const size_t bytes = static_cast<size_t>(side) * side * 3;
  EXPECT_EQ(picture.peer.size(), bytes) << name << ": pdftoppm's pixels";
  const std::vector<std::string> pngs = RtfPngs(orvtest::ReadFile(out));
  const bool peerBlank = picture.peer.find_first_not_of('\xff') == std::string::npos;
  if (pngs.size() == 1 && picture.peer.size() == bytes) picture.png = pngs[0];
  else if (!pngs.empty() || !peerBlank) ADD_FAILURE() << name << ": " << pngs.size() << " pictures, not one";
  return picture;
}

// A 64 × 64 picture, black but for a red square from 16 to 47 that holds a
// white block from 24 to 39, with masks that paint only the square: what
// they hide is written transparent (or white), not in the picture's own
// colour, and what they show, its white included, is opaque and what
// pdftoppm draws. JPEG data with a mask is decoded, not passed on. A soft
// mask in JPX, which the engine does not decode, is left out and the
// picture drawn opaque; that mask hides nothing, so pdftoppm draws it whole.
TEST(QuenzorEngine, WhatAPicturesMasksHideIsTransparentAndTheRestMatchesPdftoppm) {
  for (const char* tool : {"cjpeg", "opj_compress", "pdftoppm"}) ASSERT_TRUE(orvtest::HaveTool(tool)) << tool;
  const fs::path scratch = orvtest::ScratchDir();
  constexpr int kSide = 64;
  enum Region { kOutside, kRed, kWhite };
  const auto region = [](int x, int y) {
    const auto within = [&](int from, int to) { return x >= from && x < to && y >= from && y < to; };
    return within(24, 40) ? kWhite : within(16, 48) ? kRed : kOutside;
  };
  std::string rgb, alpha, stencil(kSide * kSide / 8, '\0');
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const Region r = region(x, y);
      rgb += {r == kOutside ? '\0' : '\xFF', r == kWhite ? '\xFF' : '\0', r == kWhite ? '\xFF' : '\0'};
      alpha += r == kOutside ? '\0' : '\xFF';
      // A stencil paints where its sample is 0.
      if (r == kOutside) stencil[static_cast<size_t>(y * kSide + x) / 8] |= static_cast<char>(0x80 >> (x % 8));
    }
  }
  orvtest::WriteFile(scratch / "picture.ppm", "P6\n64 64\n255\n" + rgb);
  const std::string jpeg = orvtest::Run({"cjpeg", "-quality", "95", (scratch / "picture.ppm").string()}).output;
  const std::string grayJpeg =
      orvtest::Run({"cjpeg", "-quality", "95", "-grayscale", (scratch / "picture.ppm").string()}).output;
  orvtest::WriteFile(scratch / "opaque.pgm", "P5\n64 64\n255\n" + std::string(kSide * kSide, '\xFF'));
  ASSERT_EQ(orvtest::Run({"opj_compress", "-i", (scratch / "opaque.pgm").string(), "-o",
                          (scratch / "opaque.j2k").string()})
                .exitCode,
            0);
  const std::string picture = "/Type /XObject /Subtype /Image /Width 64 /Height 64 /BitsPerComponent 8 ";
  const std::string softMask = orvtest::StreamObject(
      6, "/Subtype /Image /Width 64 /Height 64 /BitsPerComponent 8 /ColorSpace /DeviceGray /Filter /FlateDecode",
      Deflated(alpha));
  const std::string stencilMask = orvtest::StreamObject(
      6, "/Subtype /Image /Width 64 /Height 64 /ImageMask true /Filter /FlateDecode", Deflated(stencil));
  const struct {
    const char* name;
    std::string objects;  // 5 is the picture, 6 its mask
    bool hides = true;    // the mask hides what lies outside the square
    // Written without alpha, white is the PNG's clear key colour: the
    // square's white block then shows the page's white.
    bool whiteKeyed = false;
  } cases[] = {
      {"flate-rgb-soft-mask",
       orvtest::StreamObject(5, picture + "/ColorSpace /DeviceRGB /Filter /FlateDecode /SMask 6 0 R", Deflated(rgb)) +
           softMask},
      {"rgb-jpeg-soft-mask",
       orvtest::StreamObject(5, picture + "/ColorSpace /DeviceRGB /Filter /DCTDecode /SMask 6 0 R", jpeg) + softMask},
      {"gray-jpeg-soft-mask",
       orvtest::StreamObject(5, picture + "/ColorSpace /DeviceGray /Filter /DCTDecode /SMask 6 0 R", grayJpeg) +
           softMask},
      {"rgb-jpeg-stencil-mask",
       orvtest::StreamObject(5, picture + "/ColorSpace /DeviceRGB /Filter /DCTDecode /Mask 6 0 R", jpeg) + stencilMask},
      {"flate-rgb-stencil-mask",
       orvtest::StreamObject(5, picture + "/ColorSpace /DeviceRGB /Filter /FlateDecode /Mask 6 0 R", Deflated(rgb)) +
           stencilMask},
      // Black is keyed; red, two of whose samples fall in the key's ranges, is not.
      {"flate-rgb-colour-key",
       orvtest::StreamObject(5, picture + "/ColorSpace /DeviceRGB /Filter /FlateDecode /Mask [0 0 0 0 0 0]",
                             Deflated(rgb)),
       true, true},
      {"flate-rgb-jpx-soft-mask",
       orvtest::StreamObject(5, picture + "/ColorSpace /DeviceRGB /Filter /FlateDecode /SMask 6 0 R", Deflated(rgb)) +
           orvtest::StreamObject(
               6, "/Subtype /Image /Width 64 /Height 64 /BitsPerComponent 8 /ColorSpace /DeviceGray /Filter /JPXDecode",
               orvtest::ReadFile(scratch / "opaque.j2k")),
       false},
  };
  for (const auto& c : cases) {
    const CornerPicture picture = ConvertCornerPicture(scratch, c.name, c.objects);
    if (picture.png.empty()) continue;
    const RgbaPixels ours = ReadPngPixels(picture.png);
    ASSERT_EQ(ours.width, kSide) << c.name;
    ASSERT_EQ(ours.height, kSide) << c.name;
    const std::string& peer = picture.peer;
    int wrong = 0;
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        // pdftoppm smooths the edges between regions: two pixels either side of them are left out.
        bool settled = true;
        for (int dy : {-2, 0, 2})
          for (int dx : {-2, 0, 2}) settled = settled && region(x + dx, y + dy) == region(x, y);
        if (!settled) continue;
        const uint8_t* pixel = ours.At(x, y);
        const auto* expected = reinterpret_cast<const uint8_t*>(&peer[static_cast<size_t>(y * kSide + x) * 3]);
        const bool white = pixel[3] == 0 || (pixel[0] == 255 && pixel[1] == 255 && pixel[2] == 255);
        bool right = true;
        if (c.hides && region(x, y) == kOutside) {
          right = white;
        } else {
          // Without a mask a clear pixel shows the white page under it.
          right = pixel[3] == 255 || ((!c.hides || c.whiteKeyed) && white);
          for (int i = 0; i < 3; ++i) right = right && std::abs((pixel[3] ? pixel[i] : 255) - expected[i]) <= 12;
        }
        if (!right && wrong++ < 3) {
          ADD_FAILURE() << c.name << " at " << x << "," << y << ": ours " << int{pixel[0]} << " " << int{pixel[1]}
                        << " " << int{pixel[2]} << " alpha " << int{pixel[3]} << ", pdftoppm " << int{expected[0]}
                        << " " << int{expected[1]} << " " << int{expected[2]};
        }
      }
    }
    EXPECT_EQ(wrong, 0) << c.name;
  }
}

// A picture of 48 × 24 pixels in quadrants of red, green, blue and black
// (a stencil paints all but the last): every turn and flip puts them in an
// order of its own.
constexpr int kQuadrantWidth = 48, kQuadrantHeight = 24;
constexpr uint8_t kQuadrantColours[4][3] = {{255, 0, 0}, {0, 160, 0}, {0, 0, 255}, {0, 0, 0}};

int QuadrantAt(double x, double y) { return (x >= kQuadrantWidth / 2.0) + 2 * (y >= kQuadrantHeight / 2.0); }

struct QuadrantData {
  std::string rgb;      // 8-bit samples
  std::string stencil;  // one bit a pixel, 0 where it paints
};

QuadrantData Quadrants() {
  QuadrantData data{"", std::string(kQuadrantHeight * kQuadrantWidth / 8, '\0')};
  for (int y = 0; y < kQuadrantHeight; ++y) {
    for (int x = 0; x < kQuadrantWidth; ++x) {
      const int quadrant = QuadrantAt(x, y);
      for (uint8_t sample : kQuadrantColours[quadrant]) data.rgb += static_cast<char>(sample);
      if (quadrant == 3)
        data.stencil[static_cast<size_t>(y * kQuadrantWidth + x) / 8] |= static_cast<char>(0x80 >> (x % 8));
    }
  }
  return data;
}

// A point of user space on the page as pdftoppm shows it at 72 dpi (x to
// the right, y down from the top), the page of 612 × 792 points turned by
// its /Rotate; and back.
struct ShownPage {
  int rotate = 0;

  std::pair<double, double> FromUser(double x, double y) const {
    switch (rotate) {
      case 90: return {y, x};
      case 180: return {612 - x, y};
      case 270: return {792 - y, 612 - x};
      default: return {x, 792 - y};
    }
  }
  std::pair<double, double> ToUser(double x, double y) const {
    switch (rotate) {
      case 90: return {y, x};
      case 180: return {612 - x, y};
      case 270: return {612 - y, 792 - x};
      default: return {x, 792 - y};
    }
  }
};

// Pictures drawn turned, flipped, mirrored and skewed by their matrix or by
// the page's /Rotate, as an image XObject (Flate or JPEG), an inline image
// and an inline stencil: the picture written into the document fills the
// box its unit square spans as pdftoppm draws it there, turned alike, clear
// or white where the picture does not reach.
TEST(QuenzorEngine, APictureTurnedFlippedOrSkewedFacesAsPdftoppmDrawsIt) {
  for (const char* tool : {"cjpeg", "pdftoppm"}) ASSERT_TRUE(orvtest::HaveTool(tool)) << tool;
  const fs::path scratch = orvtest::ScratchDir();
  const QuadrantData data = Quadrants();
  orvtest::WriteFile(scratch / "quadrants.ppm", "P6\n48 24\n255\n" + data.rgb);
  const std::string jpeg =
      orvtest::Run({"cjpeg", "-quality", "95", "-sample", "1x1", (scratch / "quadrants.ppm").string()}).output;
  const std::string image =
      "/Type /XObject /Subtype /Image /Width 48 /Height 24 /BitsPerComponent 8 /ColorSpace /DeviceRGB ";
  const std::string flate = orvtest::StreamObject(5, image + "/Filter /FlateDecode", Deflated(data.rgb));
  const std::string dct = orvtest::StreamObject(5, image + "/Filter /DCTDecode", jpeg);
  const std::string inlineRgb = "BI /W 48 /H 24 /BPC 8 /CS /RGB /F /AHx ID " + orvtest::HexData(data.rgb) + " EI";
  const std::string inlineStencil =
      "1 0 0 rg BI /W 48 /H 24 /IM true /F /AHx ID " + orvtest::HexData(data.stencil) + " EI";
  const struct {
    const char* name;
    std::array<double, 6> matrix;
    std::string objects;  // 5 is /Im1; none: the picture is inline
    std::string inlinePicture = "";
    int rotate = 0;
    bool stencil = false;
    std::string under = "";  // drawn first at the same box
  } cases[] = {
      {"upright", {96, 0, 0, 48, 100, 500}, flate},
      {"half-turn", {-96, 0, 0, -48, 196, 548}, flate},
      {"flipped", {96, 0, 0, -48, 100, 548}, flate},
      {"mirrored", {-96, 0, 0, 48, 196, 500}, flate},
      {"quarter-anticlockwise", {0, 96, -48, 0, 148, 500}, flate},
      {"quarter-clockwise", {0, -96, 48, 0, 100, 596}, flate},
      {"quarter-mirrored", {0, 96, 48, 0, 100, 500}, flate},
      {"turned-30-degrees", {83.1384, 48, -24, 41.5692, 130, 480}, flate},
      {"sheared", {96, 0, 32, 48, 100, 500}, flate},
      {"jpeg-quarter-clockwise", {0, -96, 48, 0, 100, 596}, dct},
      {"inline-half-turn", {-96, 0, 0, -48, 196, 548}, "", inlineRgb},
      {"inline-stencil-quarter-anticlockwise", {0, 96, -48, 0, 148, 500}, "", inlineStencil, 0, true},
      {"upright-on-a-page-turned-90", {96, 0, 0, 48, 100, 500}, flate, "", 90},
      {"quarter-clockwise-on-a-page-turned-270", {0, -96, 48, 0, 100, 596}, flate, "", 270},
      // The later picture is painted over the earlier one, and seen.
      {"drawn-over-another-at-its-box", {96, 0, 0, 48, 100, 500},
       flate + orvtest::StreamObject(6, "/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 "
                                        "/ColorSpace /DeviceGray", "\x80"),
       "", 0, false, "/Im2 Do "},
  };
  for (const auto& c : cases) {
    const auto& m = c.matrix;
    std::ostringstream cm;
    cm << "q " << m[0] << " " << m[1] << " " << m[2] << " " << m[3] << " " << m[4] << " " << m[5] << " cm "
       << (c.objects.empty() ? c.inlinePicture : c.under + "/Im1 Do") << " Q";
    const fs::path input = scratch / (std::string(c.name) + ".pdf");
    orvtest::WriteFile(input, orvtest::MakeSimplePdf(cm.str(), "<< /XObject << /Im1 5 0 R /Im2 6 0 R >> >>", c.objects,
                                                     c.rotate ? "/Rotate " + std::to_string(c.rotate) : ""));
    const fs::path out = Output(scratch, c.name);
    ASSERT_EQ(Convert(input, out).exitCode, 0) << c.name;
    const std::vector<std::string> pngs = RtfPngs(orvtest::ReadFile(out));
    ASSERT_EQ(pngs.size(), 1u) << c.name << ": one picture, as a PNG";
    const RgbaPixels ours = ReadPngPixels(pngs[0]);
    ASSERT_GT(ours.width * ours.height, 0) << c.name;
    // The box the unit square spans on the page as shown.
    const ShownPage page{c.rotate};
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    for (double u : {0.0, 1.0}) {
      for (double v : {0.0, 1.0}) {
        const auto [x, y] = page.FromUser(m[0] * u + m[2] * v + m[4], m[1] * u + m[3] * v + m[5]);
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
    EXPECT_NEAR(double(ours.width) / ours.height, (right - left) / (bottom - top), 0.05)
        << c.name << ": the picture keeps the box's proportions, not squeezed into it";
    const int cropX = static_cast<int>(std::floor(left)), cropY = static_cast<int>(std::floor(top));
    const int cropWidth = static_cast<int>(std::ceil(right)) - cropX,
              cropHeight = static_cast<int>(std::ceil(bottom)) - cropY;
    const fs::path drawn = scratch / c.name;
    ASSERT_EQ(orvtest::Run({"pdftoppm", "-r", "72", "-x", std::to_string(cropX), "-y", std::to_string(cropY), "-W",
                            std::to_string(cropWidth), "-H", std::to_string(cropHeight), "-singlefile", input.string(),
                            drawn.string()})
                  .exitCode,
              0);
    const std::string peer = PpmPixels(orvtest::ReadFile(drawn.string() + ".ppm"));
    ASSERT_EQ(peer.size(), size_t(cropWidth) * cropHeight * 3) << c.name;
    const double det = m[0] * m[3] - m[1] * m[2];
    int wrong = 0, compared = 0;
    for (int py = 0; py < cropHeight; ++py) {
      for (int px = 0; px < cropWidth; ++px) {
        const double shownX = cropX + px + 0.5, shownY = cropY + py + 0.5;
        if (shownX < left || shownX >= right || shownY < top || shownY >= bottom) continue;
        // The picture's own pixel there: user space through the inverse matrix.
        const auto [x, y] = page.ToUser(shownX, shownY);
        const double u = (m[3] * (x - m[4]) - m[2] * (y - m[5])) / det,
                     v = (m[0] * (y - m[5]) - m[1] * (x - m[4])) / det;
        const double column = u * kQuadrantWidth, row = (1 - v) * kQuadrantHeight;
        // pdftoppm smooths the edges: a pixel and a half either side of them is left out.
        const auto near = [](double at, double edge) { return std::abs(at - edge) < 1.5; };
        if (near(column, 0) || near(column, kQuadrantWidth / 2.0) || near(column, kQuadrantWidth) || near(row, 0) ||
            near(row, kQuadrantHeight / 2.0) || near(row, kQuadrantHeight))
          continue;
        const bool inside = column > 0 && column < kQuadrantWidth && row > 0 && row < kQuadrantHeight;
        const int quadrant = QuadrantAt(column, row);
        const uint8_t* pixel =
            ours.At(std::min(ours.width - 1, static_cast<int>((shownX - left) / (right - left) * ours.width)),
                    std::min(ours.height - 1, static_cast<int>((shownY - top) / (bottom - top) * ours.height)));
        const auto* expected = reinterpret_cast<const uint8_t*>(&peer[static_cast<size_t>(py * cropWidth + px) * 3]);
        // What the picture puts there: the page's white outside it and where
        // a stencil does not paint, the fill colour where it does.
        static constexpr uint8_t kWhite[3] = {255, 255, 255}, kFill[3] = {255, 0, 0};
        const uint8_t* designed = !inside || (c.stencil && quadrant == 3) ? kWhite
                                  : c.stencil                            ? kFill
                                                                         : kQuadrantColours[quadrant];
        bool right = true;
        for (int i = 0; i < 3; ++i) {
          // A clear pixel shows the white page under it.
          right = right && std::abs(expected[i] - designed[i]) <= 12 &&
                  std::abs((pixel[3] ? pixel[i] : 255) - expected[i]) <= 12;
        }
        ++compared;
        if (!right && wrong++ < 3) {
          ADD_FAILURE() << c.name << " at " << px << "," << py << " (picture " << column << "," << row << "): ours "
                        << int{pixel[0]} << " " << int{pixel[1]} << " " << int{pixel[2]} << " alpha " << int{pixel[3]}
                        << ", pdftoppm " << int{expected[0]} << " " << int{expected[1]} << " " << int{expected[2]};
        }
      }
    }
    EXPECT_GT(compared, 1000) << c.name;
    EXPECT_EQ(wrong, 0) << c.name << ": " << wrong << " of " << compared << " pixels differ";
  }
}

// A scan's photo under a see-through picture at the same box (a stencil, a
// soft mask or a colour key that lets the photo show outside the black
// quadrant): both are kept, the photo first, and the photo's red quadrant
// is what pdftoppm draws there. The overlay drawn again at its box is one
// picture still.
TEST(QuenzorEngine, APictureSeenThroughTheOneDrawnOverItIsKept) {
  ASSERT_TRUE(orvtest::HaveTool("pdftoppm"));
  const fs::path scratch = orvtest::ScratchDir();
  const QuadrantData data = Quadrants();
  const std::string photo = orvtest::StreamObject(
      5, "/Type /XObject /Subtype /Image /Width 48 /Height 24 /BitsPerComponent 8 /ColorSpace /DeviceRGB "
         "/Filter /FlateDecode",
      Deflated(data.rgb));
  // Gray, black where the stencil paints (the black quadrant), white elsewhere.
  std::string gray;
  for (int y = 0; y < kQuadrantHeight; ++y)
    for (int x = 0; x < kQuadrantWidth; ++x) gray += QuadrantAt(x, y) == 3 ? '\0' : '\xff';
  std::string alpha = gray, stencil = data.stencil;  // the stencil paints the black quadrant only
  for (char& a : alpha) a = static_cast<char>(~a);
  for (char& b : stencil) b = static_cast<char>(~b);
  const std::string overlay = "/Type /XObject /Subtype /Image /Width 48 /Height 24 ";
  const struct {
    const char* name;
    std::string objects;  // 6 is the overlay
    std::string drawn;
  } cases[] = {
      {"stencil-over-a-photo",
       orvtest::StreamObject(6, overlay + "/ImageMask true /Filter /FlateDecode", Deflated(stencil)),
       "/Im2 Do"},
      {"soft-mask-over-a-photo",
       orvtest::StreamObject(6, overlay + "/BitsPerComponent 8 /ColorSpace /DeviceGray /SMask 7 0 R", gray) +
           orvtest::StreamObject(7, overlay + "/BitsPerComponent 8 /ColorSpace /DeviceGray", alpha),
       "/Im2 Do"},
      {"colour-key-over-a-photo",
       orvtest::StreamObject(6, overlay + "/BitsPerComponent 8 /ColorSpace /DeviceGray /Mask [255 255]", gray),
       "/Im2 Do"},
      {"stencil-drawn-twice-over-a-photo",
       orvtest::StreamObject(6, overlay + "/ImageMask true /Filter /FlateDecode", Deflated(stencil)),
       "/Im2 Do /Im2 Do"},
  };
  for (const auto& c : cases) {
    const fs::path input = scratch / (std::string(c.name) + ".pdf");
    orvtest::WriteFile(input, orvtest::MakeSimplePdf("q 96 0 0 48 100 500 cm /Im1 Do " + c.drawn + " Q",
                                                     "<< /XObject << /Im1 5 0 R /Im2 6 0 R >> >>", photo + c.objects));
    const fs::path out = Output(scratch, c.name);
    ASSERT_EQ(Convert(input, out).exitCode, 0) << c.name;
    const std::vector<std::string> pngs = RtfPngs(orvtest::ReadFile(out));
    ASSERT_EQ(pngs.size(), 2u) << c.name << ": the photo and the picture over it";
    const RgbaPixels ours = ReadPngPixels(pngs[0]);
    ASSERT_EQ(ours.width, kQuadrantWidth) << c.name;
    // The middle of the red quadrant: 124, 256 from the page's top-left.
    const std::string peer = PdftoppmRegion(input, scratch / c.name, 124, 256, 1, 1);
    ASSERT_EQ(peer.size(), 3u) << c.name;
    const uint8_t* pixel = ours.At(12, 6);
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(pixel[i], static_cast<uint8_t>(peer[static_cast<size_t>(i)]), 12) << c.name << " channel " << i;
  }
}

// Two pages that share their resources, each drawing the picture of object
// 6 by its own content.
std::string TwoPagesDrawing(const std::string& first, const std::string& second, const std::string& picture) {
  return orvtest::FillPdfTemplate(
      "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
      "2 0 obj\n<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 612 792] "
      "/Resources << /XObject << /Im1 6 0 R >> >> >>\nendobj\n"
      "3 0 obj\n<< /Type /Page /Parent 2 0 R /Contents 5 0 R >>\nendobj\n"
      "4 0 obj\n<< /Type /Page /Parent 2 0 R /Contents 7 0 R >>\nendobj\n" +
      orvtest::StreamObject(5, "", first) + picture + orvtest::StreamObject(7, "", second) +
      "{{xref}}trailer\n<< /Size {{size}} /Root 1 0 R >>\nstartxref\n{{startxref}}\n%%EOF\n");
}

// A picture drawn again at the place of the page's last one is written
// where it shows something new: a logo at one place on two pages is on
// both, a stencil drawn red and then blue at one place keeps both, the blue
// over the red. The last page shows at the picture's middle what pdftoppm
// draws there.
TEST(QuenzorEngine, APictureDrawnAgainAtItsPlaceIsKeptOnANewPageOrInANewColour) {
  ASSERT_TRUE(orvtest::HaveTool("pdftoppm"));
  const fs::path scratch = orvtest::ScratchDir();
  const std::string image = "/Type /XObject /Subtype /Image /Width 8 /Height 4 ";
  std::string green;
  for (int i = 0; i < 8 * 4; ++i) green += std::string("\x20\xa0\x40", 3);
  const std::string logo = orvtest::StreamObject(6, image + "/BitsPerComponent 8 /ColorSpace /DeviceRGB", green);
  const std::string stencil = image + "/ImageMask true";  // every sample paints
  const std::string drawn = "q 96 0 0 48 100 500 cm /Im1 Do Q";
  const struct {
    const char* name;
    std::string pdf;
    std::vector<int> picturesPerPage;
  } cases[] = {
      {"logo-on-two-pages", TwoPagesDrawing(drawn, drawn, logo), {1, 1}},
      {"stencil-red-then-blue",
       orvtest::MakeSimplePdf("q 96 0 0 48 100 500 cm 1 0 0 rg /Im1 Do 0 0 1 rg /Im1 Do Q",
                              "<< /XObject << /Im1 5 0 R >> >>", orvtest::StreamObject(5, stencil, std::string(4, '\0'))),
       {2}},
  };
  for (const auto& c : cases) {
    const fs::path input = scratch / (std::string(c.name) + ".pdf");
    orvtest::WriteFile(input, c.pdf);
    const fs::path out = Output(scratch, c.name);
    ASSERT_EQ(Convert(input, out).exitCode, 0) << c.name;
    const std::string rtf = orvtest::ReadFile(out);
    EXPECT_EQ(orvtest::PicturesPerPage(rtf), c.picturesPerPage) << c.name;
    const std::vector<std::string> pngs = RtfPngs(rtf);
    ASSERT_FALSE(pngs.empty()) << c.name;
    const RgbaPixels ours = ReadPngPixels(pngs.back());
    ASSERT_GT(ours.width, 0) << c.name;
    // The picture's middle: 148, 268 from the page's top-left.
    const int lastPage = static_cast<int>(c.picturesPerPage.size());
    const std::string peer = PdftoppmRegion(input, scratch / c.name, 148, 268, 1, 1, lastPage);
    ASSERT_EQ(peer.size(), 3u) << c.name;
    const uint8_t* pixel = ours.At(ours.width / 2, ours.height / 2);
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(pixel[i], static_cast<uint8_t>(peer[static_cast<size_t>(i)]), 12) << c.name << " channel " << i;
  }
}

// A man page through groff and Ghostscript: the Symbol font's angle brackets
// (codes 0xE1 and 0xF1) and the word gaps Ghostscript sets as character
// spacing ("TA" "RM" with a wide Tc) or at font changes.
TEST(QuenzorEngine, GroffManPageKeepsSymbolCharactersAndWordGaps) {
  if (!orvtest::HaveTool("groff") || !orvtest::HaveTool("ps2pdf")) GTEST_SKIP() << "needs groff and Ghostscript";
  const fs::path scratch = orvtest::ScratchDir();
  const fs::path source = scratch / "tar.1";
  orvtest::WriteFile(source,
                     ".TH TAR 1 \"July 13, 2020\" \"TAR\" \"GNU TAR Manual\"\n"
                     ".SH NAME\ntar \\- an archiving utility\n"
                     ".SH \"BUG REPORTS\"\n"
                     "Report bugs to the bug-reporting address \\(labug-tar@gnu.org\\(ra.\n"
                     "An email archive of the list is kept.\n");
  const fs::path pdf = scratch / "tar.pdf";
  const auto made = orvtest::Run({"sh", "-c", "groff -man -Tps '" + source.string() + "' | ps2pdf - '" +
                                                  pdf.string() + "'"});
  ASSERT_TRUE(fs::exists(pdf)) << made.output;
  const fs::path out = Output(scratch, "groff");
  ASSERT_EQ(Convert(pdf, out).exitCode, 0);
  const std::string rtf = orvtest::ReadFile(out);
  struct {
    const char* text;
    const char* why;
  } expected[] = {
      {"GNU TAR Manual", "a word gap set as character spacing"},
      {"\\u9001?", "the left angle bracket through the Symbol font's encoding"},
      {"\\u9002?", "the right angle bracket"},
      {". An email", "a word gap inside a string of two words"},
  };
  for (const auto& e : expected) EXPECT_NE(rtf.find(e.text), std::string::npos) << e.why;
  EXPECT_EQ(rtf.find("\\'e1"), std::string::npos) << "the bracket's code taken as a Windows-1252 letter";
}

// Runs of white space as one blank, so that pdftotext's line breaks and
// the document's paragraphs compare alike.
std::string Squeezed(const std::string& text) {
  std::string out;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f';
    if (!blank) out += c;
    else if (!out.empty() && out.back() != ' ') out += ' ';
  }
  return out;
}

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// A peer that extracts a PDF's text.
struct TTextPeer {
  const char* tool;
  std::vector<std::string> (*command)(const fs::path& pdf);
};

const TTextPeer kPdftotext = {"pdftotext", [](const fs::path& pdf) {
                                return std::vector<std::string>{"pdftotext", "-q", pdf.string(), "-"};
                              }};
const TTextPeer kMutool = {"mutool", [](const fs::path& pdf) {
                             return std::vector<std::string>{"mutool", "draw", "-q", "-F", "txt", "-o", "-", pdf.string()};
                           }};

// Each fixture's line is what the peer extracts, and the document holds it
// once; the engine ends normally, silently, in time.
void ExpectLinesKept(const std::vector<orvtest::TextFixture>& fixtures, const TTextPeer& peer = kPdftotext,
                     const std::string& images = "yes") {
  const fs::path scratch = orvtest::ScratchDir();
  const bool havePeer = orvtest::HaveTool(peer.tool);
  for (const orvtest::TextFixture& f : fixtures) {
    const fs::path input = scratch / (f.name + ".pdf");
    orvtest::WriteFile(input, f.pdf);
    if (havePeer) {
      const std::string extracted = orvtest::Run(peer.command(input)).output;
      EXPECT_NE(Squeezed(extracted).find(f.line), std::string::npos) << f.name << ": " << peer.tool << " gives "
                                                                       << extracted;
    }
    const fs::path out = Output(scratch, f.name);
    const auto result = Convert(input, out, kNoPassword, "", images);
    ASSERT_FALSE(result.timedOut) << f.name;
    ASSERT_EQ(result.signal, 0) << f.name;
    EXPECT_EQ(result.exitCode, 0) << f.name << ": " << result.output;
    EXPECT_EQ(result.output, "") << f.name;
    EXPECT_EQ(Occurrences(Squeezed(orvtest::RtfParagraphsText(orvtest::ReadFile(out))), f.line), 1u)
        << f.name << ": " << f.why;
  }
}

TEST(QuenzorEngine, TextInFormsType3FontsAndTopDownPagesReachesTheDocument) {
  ExpectLinesKept(orvtest::FormAndType3Fixtures());
}

TEST(QuenzorEngine, HighObjectNumbersAreReadAsListed) { ExpectLinesKept(orvtest::HighObjectNumberFixtures()); }

// mutool, as qpdf, reads the object stream whose /N overstates its header;
// pdftotext refuses it. mutool drops the page whose /MediaBox is unreadable
// beside a sound /CropBox; pdftotext reads it.
TEST(QuenzorEngine, FlawsOtherReadersReadPastKeepTheText) {
  std::vector<orvtest::TextFixture> byMutool, byPdftotext;
  for (orvtest::TextFixture& f : orvtest::FlawsOtherReadersReadPast())
    (f.name == "unreadable-media-box-beside-crop-box" ? byPdftotext : byMutool).push_back(std::move(f));
  ExpectLinesKept(byMutool, kMutool);
  ExpectLinesKept(byPdftotext);
}

// A page listed twice in /Kids is a page each time, as pdftotext reads it.
TEST(QuenzorEngine, APageListedTwiceIsConvertedEachTime) {
  const fs::path scratch = orvtest::ScratchDir();
  for (const orvtest::TextFixture& f : orvtest::FlawsOtherReadersReadPast()) {
    if (f.name != "page-listed-twice") continue;
    const fs::path input = scratch / (f.name + ".pdf");
    orvtest::WriteFile(input, f.pdf);
    if (orvtest::HaveTool(kPdftotext.tool)) {
      EXPECT_EQ(Occurrences(Squeezed(orvtest::Run(kPdftotext.command(input)).output), "Logbook page 1"), 2u);
    }
    const fs::path out = Output(scratch, f.name);
    ASSERT_EQ(Convert(input, out).exitCode, 0);
    EXPECT_EQ(Occurrences(Squeezed(orvtest::RtfParagraphsText(orvtest::ReadFile(out))), "Logbook page 1"), 2u);
  }
}

const std::string kPilots = "Harbour pilots board at dawn";
const std::string kPilotsLine = "BT /F1 12 Tf 72 600 Td (" + kPilots + ") Tj ET";

// A page of text after content whose stream a one-line mend must read past.
orvtest::TextFixture LineAfter(const std::string& name, const std::string& content, const std::string& why,
                               const std::string& resources = kFontResources, const std::string& objects = "") {
  return {name, orvtest::MakeSimplePdf(content + "\n" + kPilotsLine, resources, objects), kPilots, why};
}

// 16 x 16 samples of one component holding "EI(", as random samples may.
std::string SamplesHoldingEI() { return std::string(100, '\x80') + " EI(" + std::string(152, '\x80'); }

// bytes as RunLengthDecode data of literal runs, "EI(" kept as it is.
std::string RunLengthLiterals(const std::string& bytes) {
  std::string data;
  for (size_t at = 0; at < bytes.size(); at += 128) {
    const std::string run = bytes.substr(at, 128);
    data += static_cast<char>(run.size() - 1) + run;
  }
  return data + '\x80';
}

// A stream of text lines whose /Length says 100 bytes: the number is
// overwritten in place, so that the cross-reference stays right.
std::string LengthFarTooShort() {
  std::string filler;
  for (int i = 0; i < 2000; ++i) filler += "q Q\n";
  std::string pdf = orvtest::MakeSimplePdf(filler + kPilotsLine, kFontResources);
  const std::string declared = "/Length " + std::to_string(filler.size() + kPilotsLine.size());
  const std::string shortLength = "/Length 100";
  pdf.replace(pdf.find(declared), declared.size(), shortLength + std::string(declared.size() - shortLength.size(), ' '));
  return pdf;
}

// The page of text whose content, object 4, has lengthEntry in place of a
// sound /Length.
orvtest::TextFixture UnusableLength(const std::string& name, const std::string& lengthEntry, const std::string& why) {
  return {name,
          orvtest::FillPdfTemplate("%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
                                   "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
                                   "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources " +
                                   kFontResources + " /Contents 4 0 R >>\nendobj\n4 0 obj\n<< " + lengthEntry +
                                   " >>\nstream\n" + kPilotsLine + "\nendstream\nendobj\n"
                                   "{{xref}}trailer\n<< /Size {{size}} /Root 1 0 R >>\nstartxref\n{{startxref}}\n%%EOF\n"),
          kPilots, why};
}

// Damage in a content stream other readers read past: the text after it is kept.
std::vector<orvtest::TextFixture> ContentFlawsReadPast() {
  const std::string deviceN =
      "<< " + std::string(kHelveticaF1) +
      " /ColorSpace << /Ink [/DeviceN [/Spot] /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] "
      "/C1 [0 0 0 1] /N 1 >>] >> >>";
  return {
      LineAfter("lineto-without-start", "1 0 0 RG 100 100 l S", "l with no current point"),
      LineAfter("curveto-without-start", "1 2 3 4 5 6 c S", "c with no current point"),
      LineAfter("path-continued-after-paint", "10 10 m 20 20 l S 30 30 l S", "l after the path was painted"),
      LineAfter("font-without-subtype", "", "a font dictionary without /Subtype",
                "<< /Font << /F1 << /Type /Font /BaseFont /Helvetica >> >> >>"),
      LineAfter("standard-font-space-named-notdef", "",
                "Helvetica not embedded, its space named .notdef: the standard width of code 32 parts the words",
                "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                "/Encoding << /Differences [32 /.notdef] >> >> >> >>"),
      {"length-far-too-short", LengthFarTooShort(), kPilots, "8 KB of content under /Length 100"},
      UnusableLength("length-missing", "", "a content stream without /Length"),
      UnusableLength("length-misspelt", "/Qength 44", "a /Length key misspelt"),
      UnusableLength("length-a-real", "/Length 81.0", "a /Length written as a real"),
      UnusableLength("length-a-name", "/Length /Three", "a name for /Length"),
      UnusableLength("length-a-string", "/Length ()", "a string for /Length"),
      UnusableLength("length-in-an-absent-object", "/Length 99 0 R", "a /Length in object 99, which is not there"),
      LineAfter("inline-device-n-holding-EI",
                "q 16 0 0 16 72 700 cm BI /W 16 /H 16 /CS /Ink /BPC 8 ID " + SamplesHoldingEI() + "\nEI Q",
                "inline samples holding EI in a DeviceN space the extractor does not read", deviceN),
  };
}

// 10 × 8 samples of one bit: rows of 10 bits take two bytes each, and the
// second half of the data holds "EI (".
std::string OneBitRowsHoldingEI() { return std::string(8, '\x80') + " EI (" + std::string(3, '\x80'); }

// A 16 × 16 grey JPEG whose comment segment holds " EI ", as a producer's
// note may.
std::string GreyJpegHoldingEI() {
  const fs::path scratch = orvtest::ScratchDir();
  orvtest::WriteFile(scratch / "grey.pgm", "P5\n16 16\n255\n" + std::string(256, '\x60'));
  const std::string jpeg = orvtest::Run({"cjpeg", "-grayscale", (scratch / "grey.pgm").string()}).output;
  return jpeg.substr(0, 2) + std::string("\xFF\xFE\x00\x06 EI ", 8) + jpeg.substr(2);
}

std::vector<orvtest::TextFixture> InlineDataHoldingEI() {
  using orvtest::TDeflateLevel;
  return {
      LineAfter("inline-one-bit-rows-holding-EI",
                "q 10 0 0 8 72 700 cm BI /W 10 /H 8 /CS /G /BPC 1 ID " + OneBitRowsHoldingEI() + "\nEI Q",
                "rows of one-bit samples end on whole bytes"),
      LineAfter("inline-gray-holding-EI",
                "q 16 0 0 16 72 700 cm BI /W 16 /H 16 /CS /G /BPC 8 ID " + SamplesHoldingEI() + "\nEI Q",
                "unfiltered inline samples holding EI, not read with pictures off"),
      LineAfter("inline-run-length-holding-EI",
                "q 16 0 0 16 72 700 cm BI /W 16 /H 16 /CS /G /BPC 8 /F /RL ID " + RunLengthLiterals(SamplesHoldingEI()) +
                    "\nEI Q",
                "filtered inline data holding EI, not read with pictures off"),
      // Stored deflate blocks keep the "EI" of the data under them.
      LineAfter("inline-flate-run-length-holding-EI",
                "q 16 0 0 16 72 700 cm BI /W 16 /H 16 /CS /G /BPC 8 /F [/Fl /RL] ID " +
                    Deflated(RunLengthLiterals(SamplesHoldingEI()), TDeflateLevel::Stored) + "\nEI Q",
                "deflated run-length data holding EI"),
      LineAfter("inline-flate-dct-holding-EI",
                "q 16 0 0 16 72 700 cm BI /W 16 /H 16 /CS /G /BPC 8 /F [/Fl /DCT] ID " +
                    Deflated(GreyJpegHoldingEI(), TDeflateLevel::Stored) + "\nEI Q",
                "deflated JPEG data whose comment holds EI"),
  };
}

// A line whose operators and operands are spread over the streams of a
// /Contents array, none ending in white space: each stream's end ends its
// last word, and operands run on into the next stream.
TEST(QuenzorEngine, TheStreamsOfAContentsArrayReadAsOneWithWhiteSpaceBetween) {
  const std::string pdf = orvtest::FillPdfTemplate(
      "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
      "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
      "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources " + kFontResources +
      " /Contents [4 0 R 5 0 R 6 0 R] >>\nendobj\n" + orvtest::StreamObject(4, "", "BT /F1 12") +
      orvtest::StreamObject(5, "", "Tf 72 600 Td (" + kPilots + ") Tj") + orvtest::StreamObject(6, "", "ET") +
      "{{xref}}trailer\n<< /Size {{size}} /Root 1 0 R >>\nstartxref\n{{startxref}}\n%%EOF\n");
  ExpectLinesKept({{"contents-array-of-three-streams", pdf, kPilots, "Tf's operands in the stream before it"}});
}

TEST(QuenzorEngine, ContentDamageOtherReadersReadPastKeepsTheText) {
  ExpectLinesKept(ContentFlawsReadPast());
  ExpectLinesKept(InlineDataHoldingEI(), kPdftotext, "no");
}

// A page whose content stream is deflated at the given zlib level (0 keeps
// it in stored blocks).
std::string DeflatedContentPdf(const std::string& content, int level) {
  uLongf size = compressBound(static_cast<uLong>(content.size()));
  std::string data(size, '\0');
  compress2(reinterpret_cast<Bytef*>(data.data()), &size, reinterpret_cast<const Bytef*>(content.data()),
            static_cast<uLong>(content.size()), level);
  data.resize(size);
  return orvtest::FillPdfTemplate(
      "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
      "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
      "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources " + kFontResources +
      " /Contents 4 0 R >>\nendobj\n" + orvtest::StreamObject(4, "/Filter /FlateDecode", data) +
      "{{xref}}trailer\n<< /Size {{size}} /Root 1 0 R >>\nstartxref\n{{startxref}}\n%%EOF\n");
}

// Small inline pictures repeated down a page, each before a line of text, in
// a deflated content stream: the pictures' bytes come out of data already
// inflated. Every line and every picture is kept, with pictures or without.
TEST(QuenzorEngine, InlinePicturesInDeflatedContentKeepTheTextAfterThem) {
  const std::string pictures[] = {"BI /W 2 /H 2 /CS /G /BPC 8 ID " + std::string("\0\xFF\xFF\0", 4) + " EI",
                                  "BI /W 3 /H 3 /IM true ID \x40\xE0\x40 EI"};
  const char* words[] = {"Anchor", "Bridge", "Cabin", "Deck", "Engine", "Funnel"};
  std::string content, lines;
  for (int i = 0; i < 6; ++i) {
    const std::string y = std::to_string(700 - 30 * i);
    const std::string line = "Line " + std::to_string(i + 1) + " " + words[i];
    content += "q 8 0 0 8 72 " + y + " cm " + pictures[i % 2] + " Q\nBT /F1 12 Tf 90 " + y + " Td (" + line +
               ") Tj ET\n";
    lines += (lines.empty() ? "" : " ") + line;
  }
  const std::vector<orvtest::TextFixture> fixtures = {
      {"deflated-content-pictures", DeflatedContentPdf(content, Z_BEST_COMPRESSION), lines, "deflated content"},
      {"stored-content-pictures", DeflatedContentPdf(content, 0), lines, "content in a stored block"},
  };
  ExpectLinesKept(fixtures);
  ExpectLinesKept(fixtures, kPdftotext, "no");
  const fs::path scratch = orvtest::ScratchDir();
  for (const orvtest::TextFixture& f : fixtures) {
    const fs::path input = scratch / (f.name + ".pdf");
    orvtest::WriteFile(input, f.pdf);
    if (orvtest::HaveTool("pdfimages")) {
      const std::string listed = orvtest::Run({"pdfimages", "-list", input.string()}).output;
      EXPECT_EQ(Occurrences(listed, "\n"), 2u + 6u) << "pdfimages lists " << listed;
    }
    const fs::path out = Output(scratch, f.name);
    ASSERT_EQ(Convert(input, out).exitCode, 0) << f.name;
    EXPECT_EQ(orvtest::PictureCount(orvtest::ReadFile(out)), 6) << f.name;
  }
}

// Text whose glyphs stand upside down or mirrored on the page as shown, by
// the text rendering matrix as a whole: a negative font size turns glyph
// space half round, a negative horizontal scaling or text matrix mirrors
// it, and the page's /Rotate turns it further. Each reads whole and in order.
TEST(QuenzorEngine, TextTurnedOrMirroredByItsSizeScaleOrMatrixReadsInOrder) {
  const std::string times = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >> >> >>";
  auto page = [&](const std::string& content, const std::string& entries = "") {
    return orvtest::MakeSimplePdf(content, times, "", entries);
  };
  // Lines run down the page as shown: up user space on a /Rotate 180 page.
  // Each word set on its own (spaces between), in a TJ with word gaps, and
  // in one string.
  const std::string turnedPage =
      "BT /F1 -15 Tf 1 0 0 1 500 100 Tm (Harbour) Tj ( ) Tj (dues) Tj ( ) Tj (for) Tj ( ) Tj (winter) Tj ET\n"
      "BT /F1 -15 Tf 1 0 0 1 500 122 Tm [(Vessels)-300(pay)-300(the)-300(reduced)-300(rate)] TJ ET\n"
      "BT /F1 -15 Tf 1 0 0 1 500 144 Tm (and moor along the wall) Tj ET";
  // pdftotext reads mirrored text in page order, its letters reversed;
  // mutool reads it as drawn.
  const std::string mirroredLines = "(Mirrored words here) Tj 0 -20 Td [(Second)-300(mirrored)-300(line)] TJ ET";
  const std::vector<orvtest::TextFixture> turned = {
      {"negative-size", page("BT /F1 -12 Tf 1 0 0 1 200 700 Tm (Upside down words here) Tj ET"),
       "Upside down words here", "a negative size turns the glyphs half round: read leftwards"},
      {"turned-matrix", page("BT /F1 12 Tf -1 0 0 -1 200 700 Tm (Upside down words here) Tj ET"),
       "Upside down words here", "the text matrix turns the glyphs half round"},
      {"negative-size-rotate-180", page(turnedPage, "/Rotate 180"),
       "Harbour dues for winter Vessels pay the reduced rate and moor along the wall",
       "the page's half turn rights text the negative size turned: words whole, lines top to bottom"},
  };
  ExpectLinesKept(turned);
  const std::vector<orvtest::TextFixture> mirrored = {
      {"mirrored-matrix", page("BT /F1 12 Tf -1 0 0 1 300 700 Tm " + mirroredLines),
       "Mirrored words here Second mirrored line", "a mirroring text matrix: lines top to bottom, not turned"},
      {"negative-scaling", page("BT /F1 12 Tf -100 Tz 300 700 Td " + mirroredLines),
       "Mirrored words here Second mirrored line", "a negative horizontal scaling mirrors the glyphs alike"},
  };
  ExpectLinesKept(mirrored, kMutool);
}

// A page's /Rotate turns the page, not the text on it: text upright in the
// page's box reads as pdftotext reads it, lines in order, on pages turned
// each way, and so does text a landscape page's content turns a quarter in
// place of a /Rotate, or a scan's text layer set a degree and a half askew.
// A heading level as shown on a turned page is a line of its own, above
// the page's lines where they reach its foot; so is a label set sideways
// on an ordinary page, and lines running up beside lines running down
// keep each their own block.
TEST(QuenzorEngine, TextUprightOnATurnedPageReadsInOrder) {
  const std::string times = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >> >> >>";
  const std::string lines = "BT /F1 14 Tf 72 700 Td (Harbour dues for winter) Tj "
                            "0 -20 Td (Vessels pay the reduced rate) Tj 0 -20 Td (and moor along the wall) Tj ET";
  const std::string read = "Harbour dues for winter Vessels pay the reduced rate and moor along the wall";
  std::vector<orvtest::TextFixture> turned;
  for (int rotate : {90, 180, 270}) {
    turned.push_back({"upright-rotate-" + std::to_string(rotate),
                      orvtest::MakeSimplePdf(lines, times, "", "/Rotate " + std::to_string(rotate)), read,
                      "the page's turn alone stands the lines on end or upside down"});
  }
  // Lines of a landscape page, turned onto the portrait box either way.
  std::string landscape = lines;
  landscape.replace(landscape.find("72 700"), 6, "72 500");
  for (const auto& [name, turn] : {std::pair{"content-turned-clockwise", "0 -1 1 0 0 792"},
                                   std::pair{"content-turned-anticlockwise", "0 1 -1 0 612 0"}}) {
    turned.push_back({name, orvtest::MakeSimplePdf("q " + std::string(turn) + " cm " + landscape + " Q", times), read,
                      "the content alone turns the lines a quarter, without /Rotate"});
  }
  const std::string headed =
      orvtest::MakeSimplePdf(lines + " BT /F1 16 Tf 0 1 -1 0 560 300 Tm (Winter Tide Notice) Tj ET", times, "",
                             "/Rotate 90");
  turned.push_back({"heading-level-as-shown", headed, "Winter Tide Notice",
                    "the heading turned back to read level as shown is kept beside the most text"});
  turned.push_back({"lines-beside-the-heading", headed, read, "and the lines upright in the box read in order"});
  std::string tideTable = "BT /F1 12 Tf 72 720 Td";
  std::string tideLines;
  for (int line = 1; line <= 36; ++line) {
    tideTable += " (Line " + std::to_string(line) + " of the tide table) Tj 0 -20 Td";
    tideLines += " Line " + std::to_string(line) + " of the tide table";
  }
  const std::string tidePage = orvtest::MakeSimplePdf(
      tideTable + " ET BT /F1 16 Tf 0 1 -1 0 560 300 Tm (Winter Tide Notice) Tj ET", times, "", "/Rotate 90");
  turned.push_back({"lines-reaching-the-foot", tidePage, tideLines.substr(1),
                    "lines upright in the box down to its foot read in order"});
  turned.push_back({"sideways-label-on-an-ordinary-page",
                    orvtest::MakeSimplePdf(lines + " BT /F1 12 Tf 0 1 -1 0 560 300 Tm (Page 2 - blue, 90) Tj ET", times),
                    "Page 2 - blue, 90", "a label running up a page of level lines is a line of its own"});
  std::string askew;
  const double tilt = 1.5 * std::numbers::pi / 180;
  const std::vector<std::string> askewLines = {"Harbour dues for the winter season",
                                               "Vessels pay the reduced rate", "and moor along the inner wall"};
  for (size_t line = 0; line < askewLines.size(); ++line) {
    askew += "BT /F1 12 Tf " + std::to_string(std::cos(tilt)) + " " + std::to_string(std::sin(tilt)) + " " +
             std::to_string(-std::sin(tilt)) + " " + std::to_string(std::cos(tilt)) + " 72 " +
             std::to_string(700 - 20 * static_cast<int>(line)) + " Tm (" + askewLines[line] + ") Tj ET\n";
  }
  turned.push_back({"page-set-askew", orvtest::MakeSimplePdf(askew, times),
                    askewLines[0] + " " + askewLines[1] + " " + askewLines[2],
                    "a page whose every line runs a degree and a half askew reads in that frame"});
  std::string upAndDown;
  for (int line = 0; line < 3; ++line) {
    upAndDown += "BT /F1 12 Tf 0 -1 1 0 " + std::to_string(500 - 16 * line) + " 700 Tm (Down line " +
                 std::to_string(line + 1) + " runs here) Tj ET\n";
  }
  for (int line = 0; line < 2; ++line) {
    upAndDown += "BT /F1 12 Tf 0 1 -1 0 " + std::to_string(100 + 16 * line) + " 100 Tm (Up line " +
                 std::to_string(line + 1) + " runs here) Tj ET\n";
  }
  turned.push_back({"lines-running-down", orvtest::MakeSimplePdf(upAndDown, times),
                    "Down line 1 runs here Down line 2 runs here Down line 3 runs here",
                    "the lines running down read in order, none taking in a line running up"});
  turned.push_back({"lines-running-up", orvtest::MakeSimplePdf(upAndDown, times),
                    "Up line 1 runs here Up line 2 runs here", "and the lines running up are a block of their own"});
  ExpectLinesKept(turned);
  // Labels running up a page its level lines fill, with room neither below
  // nor above them, follow the page's text, as mutool reads them; pdftotext
  // sets them among its lines.
  std::string fullPage;
  for (int line = 0; line < 46; ++line)
    fullPage += "BT /F1 11 Tf 72 " + std::to_string(800 - 16 * line) + " Td (Level line " + std::to_string(line + 10) +
                " runs across the page) Tj ET\n";
  std::string labelsRead;
  for (int label = 0; label < 15; ++label) {
    const std::string name = "Header" + std::to_string(label + 10);
    fullPage += "BT /F1 9 Tf 0 1 -1 0 " + std::to_string(380 + 12 * label) + " 300 Tm (" + name + ") Tj ET\n";
    labelsRead += " " + name;
  }
  // Lines at 45 degrees whose frame, turned back, starts at the page's left
  // edge keep their first letters, as mutool reads them.
  std::string steep;
  std::string steepRead;
  for (int line = 0; line < 10; ++line) {
    const double step = 16 * std::numbers::sqrt2 / 2;
    steep += "BT /F1 11 Tf 0.70711 -0.70711 0.70711 0.70711 " + std::to_string(150 - step * line) + " " +
             std::to_string(700 - step * line) + " Tm (Line" + std::to_string(line + 10) + " of the steep frame) Tj ET\n";
    steepRead += " Line" + std::to_string(line + 10) + " of the steep frame";
  }
  // Lines a few degrees apart, each level in its own frame, read as one
  // page: a scan's lines drifting, a spread's two pages each set askew, a
  // second block of lines at another small angle.
  auto aslant = [](double degrees, double x, double y, const std::string& text) {
    const double turn = degrees * std::numbers::pi / 180;
    return "BT /F1 10 Tf " + std::to_string(std::cos(turn)) + " " + std::to_string(std::sin(turn)) + " " +
           std::to_string(-std::sin(turn)) + " " + std::to_string(std::cos(turn)) + " " + std::to_string(x) + " " +
           std::to_string(y) + " Tm (" + text + ") Tj ET\n";
  };
  std::string drifting, drifted, spread, spreadRead, twoBlocks, twoBlocksRead;
  for (int line = 0; line < 20; ++line) {
    const std::string number = std::to_string(line + 10);
    drifting += aslant(1.5 + 1.6 * line / 19, 72, 760 - 30 * line, "Drift line " + number + " reads along here");
    drifted += " Drift line " + number + " reads along here";
    spread += aslant(1.5, 40, 760 - 30 * line, "Left page line " + number) +
              aslant(-1.5, 320, 760 - 30 * line, "Right page line " + number);
    spreadRead += " Left page line " + number + " Right page line " + number;
  }
  for (int line = 0; line < 16; ++line) {
    twoBlocks += aslant(2, 72, 780 - 20 * line, "Main line " + std::to_string(line + 10) + " at two degrees");
    twoBlocksRead += " Main line " + std::to_string(line + 10) + " at two degrees";
  }
  for (int line = 0; line < 4; ++line) {
    twoBlocks += aslant(3.3, 72, 400 - 20 * line, "Second frame line " + std::to_string(line + 10));
    twoBlocksRead += " Second frame line " + std::to_string(line + 10);
  }
  std::string levelAndSlanted, levelAndSlantedRead;
  for (int line = 0; line < 16; ++line) {
    levelAndSlanted += aslant(0, 72, 780 - 20 * line, "Level line " + std::to_string(line + 10) + " of the page");
    levelAndSlantedRead += " Level line " + std::to_string(line + 10) + " of the page";
  }
  for (int line = 0; line < 6; ++line) {
    const double turn = 20 * std::numbers::pi / 180;
    levelAndSlanted += aslant(20, 300 + 14 * line * std::sin(turn), 300 - 14 * line * std::cos(turn),
                              "Slanted note " + std::to_string(line + 10));
    levelAndSlantedRead += " Slanted note " + std::to_string(line + 10);
  }
  ExpectLinesKept({{"lines-at-45-degrees", orvtest::MakeSimplePdf(steep, times), steepRead.substr(1),
                    "the first letters, left of the frame's ink, come in with it"},
                   {"lines-drifting-askew", orvtest::MakeSimplePdf(drifting, times), drifted.substr(1),
                    "lines from 1.5 to 3.1 degrees are one page's"},
                   {"spread-set-both-ways", orvtest::MakeSimplePdf(spread, times), spreadRead.substr(1),
                    "pages at +1.5 and -1.5 degrees are one page's"},
                   {"second-block-aslant", orvtest::MakeSimplePdf(twoBlocks, times), twoBlocksRead.substr(1),
                    "four lines at 3.3 degrees beside sixteen at 2 are kept"},
                   {"block-aslant-beside-level-lines", orvtest::MakeSimplePdf(levelAndSlanted, times),
                    levelAndSlantedRead.substr(1), "six lines at 20 degrees follow the level page, not a label"}},
                  kMutool);
  ExpectLinesKept({{"labels-beside-a-full-page", orvtest::MakeSimplePdf(fullPage, times),
                    "Level line 55 runs across the page" + labelsRead,
                    "labels with no room beside the page's lines follow them, never laid over them"}},
                  kMutool);
  // The heading beside them stands above them, where the page has room,
  // not past its foot after pages of empty paragraphs.
  const fs::path scratch = orvtest::ScratchDir();
  const fs::path tide = scratch / "tide.pdf";
  orvtest::WriteFile(tide, tidePage);
  const fs::path tideOut = Output(scratch, "tide");
  ASSERT_EQ(Convert(tide, tideOut).exitCode, 0);
  const std::string tideText = Squeezed(orvtest::RtfParagraphsText(orvtest::ReadFile(tideOut)));
  EXPECT_LT(tideText.find("Winter Tide Notice"), tideText.find("Line 1 of the tide table")) << tideText;
  // A file of four pages turned 90, 180, 270 and 0 degrees, a line on each.
  const fs::path out = Output(scratch, "habibi-rotated");
  ASSERT_EQ(Convert(Corpus("habibi-rotated.pdf"), out).exitCode, 0);
  if (orvtest::HaveTool(kPdftotext.tool)) {
    EXPECT_EQ(Occurrences(orvtest::Run(kPdftotext.command(Corpus("habibi-rotated.pdf"))).output, "habibi"), 4u);
  }
  EXPECT_EQ(Occurrences(orvtest::RtfParagraphsText(orvtest::ReadFile(out)), "habibi"), 4u);
}

// Text written vertically (a composite font over Identity-V) moves down the
// column by each glyph's vertical advance, /W2's where it gives one, else
// /DW2's, else an em: a column reads whole as pdftotext reads it, a letter
// met again included, and a column set in two strings joins where the
// first one's advances end.
TEST(QuenzorEngine, TextWrittenVerticallyReadsDownEachColumn) {
  // Codes are the letters' own Unicode values.
  const std::u16string letters = u"ABCDEFGHIJKLMNOPQRSTUVWXYZあのイーハトヴォすきとおった風";
  std::string toUnicode = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Letters def\n"
                          "1 begincodespacerange <0000> <FFFF> endcodespacerange\n" +
                          std::to_string(letters.size()) + " beginbfchar\n";
  char code[32];
  for (char16_t letter : letters) {
    std::snprintf(code, sizeof code, "<%04X> <%04X>\n", static_cast<unsigned>(letter), static_cast<unsigned>(letter));
    toUnicode += code;
  }
  toUnicode += "endbfchar endcmap CMapName currentdict /CMap defineresource pop end end";
  auto hex = [&](const std::u16string& text) {
    std::string digits = "<";
    for (char16_t letter : text) {
      std::snprintf(code, sizeof code, "%04X", static_cast<unsigned>(letter));
      digits += code;
    }
    return digits + ">";
  };
  auto page = [&](const std::string& content, const std::string& metrics, const std::string& picture = "") {
    return orvtest::MakeSimplePdf(
        content,
        "<< /Font << /F1 << /Type /Font /Subtype /Type0 /BaseFont /Arial /Encoding /Identity-V /ToUnicode 5 0 R "
        "/DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Arial /CIDSystemInfo << /Registry (Adobe) "
        "/Ordering (Identity) /Supplement 0 >> /DW 600 " +
            metrics + " /FontDescriptor << /Type /FontDescriptor /FontName /Arial /Flags 32 /FontBBox [0 -200 1000 900] "
                      "/ItalicAngle 0 /Ascent 900 /Descent -200 /CapHeight 700 /StemV 80 >> >>] >> >> " +
            (picture.empty() ? "" : "/XObject << /Im1 6 0 R >> ") + ">>",
        orvtest::StreamObject(5, "", toUnicode) + picture);
  };
  const std::string columns = "BT /F1 20 Tf 1 0 0 1 500 700 Tm " + hex(u"BALLOON") + " Tj 1 0 0 1 460 700 Tm " +
                              hex(u"COFFEE") + " Tj ET";
  // 0.6 em a letter: the second string starts three letters, 36 points,
  // down, where an em a letter would set its first letter over the last.
  const std::string split = "BT /F1 20 Tf 1 0 0 1 500 700 Tm " + hex(u"BAL") + " Tj 1 0 0 1 500 664 Tm " +
                            hex(u"LOON") + " Tj ET";
  // A TJ number moves the pen down the column, a positive one further down.
  const std::u16string kana = u"あのイーハトーヴォのすきとおった風";
  auto adjusted = [&](const std::string& amount) {
    std::string shown = "BT /F1 12 Tf 1 0 0 1 500 760 Tm [";
    for (char16_t letter : kana) shown += hex(std::u16string(1, letter)) + " " + amount + " ";
    return shown + "] TJ ET";
  };
  const std::string kanaLine = "あのイーハトーヴォのすきとおった風";
  // Horizontal scaling narrows the glyphs, not the steps down a column.
  const std::string narrowed = "BT /F1 20 Tf 50 Tz 1 0 0 1 500 700 Tm " + hex(u"BALLOON") + " Tj 1 0 0 1 460 700 Tm " +
                               hex(u"COFFEE") + " Tj ET";
  ExpectLinesKept({
      {"vertical-column", page(columns, ""), "BALLOON", "an em down a letter: its doubled letters stay"},
      {"vertical-second-column", page(columns, ""), "COFFEE", "the column beside it reads alike"},
      {"vertical-advances-of-dw2", page(split, "/DW2 [880 -600]"), "BALLOON",
       "the default advance /DW2 gives joins the two strings"},
      {"vertical-advances-of-w2", page(split, "/W2 [65 90 -600 300 880]"), "BALLOON",
       "the advances /W2 gives its letters join the two strings"},
      {"vertical-adjustment-of-fifty", page(adjusted("-50"), ""), kanaLine, "a twentieth of an em up a letter"},
      {"vertical-adjustment-of-three-hundred", page(adjusted("-300"), ""), kanaLine,
       "letters closed up by almost a third of an em"},
      {"vertical-adjustment-forward", page(adjusted("200"), ""), kanaLine,
       "a positive number opens the column a fifth of an em a letter, no word gap between kana"},
      {"vertical-column-scaled", page(narrowed, ""), "BALLOON", "a column at 50 Tz steps down an em a letter"},
      {"vertical-second-column-scaled", page(narrowed, ""), "COFFEE", "and so does the column beside it"},
  });
  // A portrait page of columns and a photo stays portrait, its lines run
  // down in columns, and the photo stands upright as drawn, as mutool and
  // pdftoppm draw the page.
  std::string columnsPage = "q 150 0 0 75 60 680 cm /Im1 Do Q";
  for (int column = 0; column < 9; ++column)
    columnsPage += " BT /F1 12 Tf 1 0 0 1 " + std::to_string(520 - 20 * column) + " 760 Tm " + hex(kana) + " Tj ET";
  const QuadrantData quadrants = Quadrants();
  const std::string photo = orvtest::StreamObject(
      6, "/Type /XObject /Subtype /Image /Width 48 /Height 24 /BitsPerComponent 8 /ColorSpace /DeviceRGB",
      quadrants.rgb);
  const fs::path scratch = orvtest::ScratchDir();
  const fs::path input = scratch / "columns-and-photo.pdf";
  orvtest::WriteFile(input, page(columnsPage, "", photo));
  const fs::path out = Output(scratch, "columns-and-photo");
  ASSERT_EQ(Convert(input, out).exitCode, 0);
  const std::string rtf = orvtest::ReadFile(out);
  EXPECT_NE(rtf.find("\\stextflow1\\dntblnsbdb\\pgwsxn12240\\pghsxn15840"), std::string::npos)
      << "a letter page of lines running down in columns, right to left";
  const std::vector<std::string> pngs = RtfPngs(rtf);
  ASSERT_EQ(pngs.size(), 1u);
  const RgbaPixels pixels = ReadPngPixels(pngs[0]);
  EXPECT_EQ(pixels.width, 48) << "the photo upright, not turned with the columns";
  EXPECT_NE(rtf.find("\\shpleft1200\\shptop740\\shpright4200\\shpbottom2240\\shpfhdr0\\shpbxpage"),
            std::string::npos)
      << "where the page shows it, from the page's corner";
  EXPECT_EQ(Occurrences(Squeezed(orvtest::RtfParagraphsText(rtf)), kanaLine), 9u) << "each column read down";
}

// Files whose every page qpdf turned a quarter either way convert into the
// text of the files as made, whether the turn is the pages' /Rotate or qpdf
// flattened it into their content.
TEST(QuenzorEngine, FilesTurnedByAQuarterConvertIntoTheTextOfTheFilesAsMade) {
  if (!orvtest::HaveTool("qpdf")) GTEST_SKIP() << "qpdf not installed";
  const fs::path scratch = orvtest::ScratchDir();
  for (const std::string file : {"multicolumn.pdf", "pdflatex-4-pages.pdf"}) {
    const fs::path asMade = Output(scratch, file);
    ASSERT_EQ(Convert(Corpus(file), asMade).exitCode, 0) << file;
    const std::string text = orvtest::RtfParagraphsText(orvtest::ReadFile(asMade));
    for (const std::string turn : {"+90", "+270"}) {
      const fs::path turned = scratch / (turn.substr(1) + "-" + file);
      ASSERT_EQ(orvtest::Run({"qpdf", "--rotate=" + turn, Corpus(file).string(), turned.string()}).exitCode, 0);
      const fs::path flattened = scratch / ("flattened-" + turned.filename().string());
      ASSERT_EQ(orvtest::Run({"qpdf", "--flatten-rotation", turned.string(), flattened.string()}).exitCode, 0);
      for (const fs::path& input : {turned, flattened}) {
        const fs::path out = Output(scratch, input.stem().string());
        ASSERT_EQ(Convert(input, out).exitCode, 0) << input;
        const std::string got = orvtest::RtfParagraphsText(orvtest::ReadFile(out));
        EXPECT_TRUE(got == text) << input.filename() << ": " << got.size() << " characters of " << text.size();
      }
    }
  }
}

// A page of text and a picture turned a quarter by its /Rotate, or by its
// content where qpdf flattened the /Rotate into it, is laid out before the
// turn, as its text reads: the picture turns back with it and is written as
// on the page as made.
TEST(QuenzorEngine, APictureOnAPageTurnedBackForItsTextFacesAsOnThePageAsMade) {
  const QuadrantData data = Quadrants();
  const std::string picture = orvtest::StreamObject(
      5, "/Type /XObject /Subtype /Image /Width 48 /Height 24 /BitsPerComponent 8 /ColorSpace /DeviceRGB", data.rgb);
  std::string content = "q 96 0 0 48 100 500 cm /Im1 Do Q BT /F1 12 Tf";
  for (int line = 0; line < 6; ++line)
    content += " 72 " + std::to_string(700 - 20 * line) + " Td (Line " + std::to_string(line) + " of the page) Tj";
  content += " ET";
  const std::string resources = "<< /XObject << /Im1 5 0 R >> /Font << /F1 << /Type /Font /Subtype /Type1 "
                                "/BaseFont /Helvetica >> >> >>";
  const fs::path scratch = orvtest::ScratchDir();
  std::string madeText, madePng;
  for (const int rotate : {0, 90, 270}) {
    const std::string name = "turned-" + std::to_string(rotate);
    const fs::path input = scratch / (name + ".pdf");
    orvtest::WriteFile(input, orvtest::MakeSimplePdf(content, resources, picture,
                                                     rotate ? "/Rotate " + std::to_string(rotate) : ""));
    std::vector<fs::path> inputs = {input};
    if (rotate != 0 && orvtest::HaveTool("qpdf")) {
      inputs.push_back(scratch / ("flattened-" + name + ".pdf"));
      ASSERT_EQ(orvtest::Run({"qpdf", "--flatten-rotation", input.string(), inputs.back().string()}).exitCode, 0);
    }
    for (const fs::path& turned : inputs) {
      const fs::path out = Output(scratch, turned.stem().string());
      ASSERT_EQ(Convert(turned, out).exitCode, 0) << turned.stem();
      const std::string rtf = orvtest::ReadFile(out);
      const std::vector<std::string> pngs = RtfPngs(rtf);
      ASSERT_EQ(pngs.size(), 1u) << turned.stem();
      const RgbaPixels pixels = ReadPngPixels(pngs[0]);
      const std::string text = orvtest::RtfParagraphsText(rtf);
      const std::string png(pixels.rgba.begin(), pixels.rgba.end());
      if (rotate == 0) {
        madeText = text, madePng = png;
        ASSERT_EQ(pixels.width, 48) << "the picture as made is upright";
        continue;
      }
      EXPECT_EQ(text, madeText) << turned.stem();
      EXPECT_TRUE(png == madePng) << turned.stem() << ": " << pixels.width << " x " << pixels.height;
    }
  }
}

// A name's #xx escape is the byte it writes (ISO 32000-1, 7.3.5): resources
// keyed in one writing of a name and used in another are the same resource.
TEST(QuenzorEngine, ResourcesNamedWithEscapesAreFoundByTheirNames) {
  const std::string helvetica = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
  auto fonts = [&](const std::string& key) { return "<< /Font << /" + key + " " + helvetica + " >> >>"; };
  auto shown = [](const std::string& font, const std::string& line) {
    return "BT /" + font + " 24 Tf 72 700 Td (" + line + ") Tj ET";
  };
  const std::string form = orvtest::StreamObject(
      5, "/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources " + fonts("F1"),
      shown("F1", "Text of a form keyed escaped"));
  std::string phrase = "Lorem";
  for (const char* word : {"ipsum", "dolor", "sit", "amet", "consectetur", "adipiscing", "elit", "sed", "do", "eiusmod",
                           "tempor", "incididunt", "ut", "labore", "et", "dolore", "magna", "aliqua", "Ut", "enim",
                           "minim"})
    phrase += std::string("#20") + word;
  const std::vector<orvtest::TextFixture> fixtures = {
      {"escaped-font-key", orvtest::MakeSimplePdf(shown("F1", "Font keyed escaped"), fonts("F#31")),
       "Font keyed escaped", "the key is /F#31, the content shows /F1"},
      {"escaped-font-use", orvtest::MakeSimplePdf(shown("F#31", "Font used escaped"), fonts("F1")),
       "Font used escaped", "the key is /F1, the content shows /F#31"},
      {"escaped-high-bytes", orvtest::MakeSimplePdf(shown("\x82l\x82r", "Font keyed in Shift-JIS"), fonts("#82l#82r")),
       "Font keyed in Shift-JIS", "bytes above 127 escaped in the key, plain in the content"},
      {"escaped-form-key",
       orvtest::MakeSimplePdf("/X1 Do", "<< /XObject << /X#31 5 0 R >> >>", form), "Text of a form keyed escaped",
       "an XObject keyed /X#31 drawn as /X1"},
      {"phrase-for-a-name", orvtest::MakeSimplePdf(shown(phrase, "Font named by a phrase"), fonts(phrase)),
       "Font named by a phrase", "a name of 176 characters as written, its blanks escaped"},
      {"name-of-200-characters",
       orvtest::MakeSimplePdf(shown(std::string(200, 'F'), "Font of a long name"), fonts(std::string(200, 'F'))),
       "Font of a long name", "a name of 200 plain characters"},
  };
  ExpectLinesKept(fixtures);
}

// A code that maps to a long text (a ligature spelled out, a range's
// array of strings) keeps all of it, as far as pdftotext reads one: 63
// UTF-16 units, 252 hex digits.
TEST(QuenzorEngine, LongToUnicodeDestinationsKeepTheirWholeText) {
  std::string text, hex;
  char unit[8];
  for (int i = 0; i < 63; ++i) {
    text += static_cast<char>('a' + i % 26);
    std::snprintf(unit, sizeof unit, "00%02X", static_cast<unsigned char>(text.back()));
    hex += unit;
  }
  auto page = [](const std::string& mapping) {
    const std::string cmap = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Long def\n"
                             "1 begincodespacerange <00> <FF> endcodespacerange\n" +
                             mapping + "\nendcmap CMapName currentdict /CMap defineresource pop end end";
    return orvtest::MakeSimplePdf(
        "BT /F1 24 Tf 72 650 Td (A) Tj ET",
        "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 5 0 R >> >> >>",
        orvtest::StreamObject(5, "", cmap));
  };
  ExpectLinesKept({
      {"bfchar-of-63-units", page("1 beginbfchar\n<41> <" + hex + ">\nendbfchar"), text, "a single code's string"},
      {"bfrange-array-of-63-units", page("1 beginbfrange\n<41> <41> [<" + hex + ">]\nendbfrange"), text,
       "the string of a range's array"},
  });
}

// An embedded CMap that builds on a predefined one reads that one's codes,
// whether its program names it (usecmap) or its stream's /UseCMap does, by
// name or through another embedded CMap: a Shift-JIS line under 90ms-RKSJ-H,
// マーケット as pdftotext reads it.
TEST(QuenzorEngine, EmbeddedCMapsReadTheCodesOfTheCMapsTheyBuildOn) {
  const fs::path scratch = orvtest::ScratchDir();
  for (const auto& c : orvtest::UsedCMapPages()) {
    const fs::path input = scratch / (c.name + ".pdf");
    orvtest::WriteFile(input, c.pdf);
    EXPECT_NE(orvtest::Run({"pdftotext", input.string(), "-"}).output.find(orvtest::kUsedCMapLine), std::string::npos)
        << c.name << ": pdftotext reads the line";
    const fs::path out = Output(scratch, c.name);
    ASSERT_EQ(Convert(input, out).exitCode, 0) << c.name;
    EXPECT_NE(orvtest::ReadFile(out).find("\\u12510?\\u12540?\\u12465?\\u12483?\\u12488?"), std::string::npos)
        << c.name;
  }
}

// The page of MakeSimplePdf with its /Contents entry blanked out, the
// offsets kept.
std::string WithoutContents(std::string pdf) {
  const std::string entry = " /Contents 4 0 R";
  return pdf.replace(pdf.find(entry), entry.size(), std::string(entry.size(), ' '));
}

// Text as the document writes it: each UTF-16 unit a signed \uN with "?"
// for readers without Unicode.
std::string RtfUnicodeEscapes(std::string_view utf8) {
  std::string escaped;
  for (const char16_t unit : orv::cp1252::FromUtf8(utf8))
    escaped += "\\u" + std::to_string(static_cast<int16_t>(unit)) + "?";
  return escaped;
}

// CJK text in a font not embedded, read as pdftotext reads it, through
// every line of its CMaps.
TEST(QuenzorEngine, CJKTextReadsEveryLineOfItsCMaps) {
  const fs::path scratch = orvtest::ScratchDir();
  for (const orvtest::TextFixture& f : orvtest::CJKTextPages()) {
    const fs::path input = scratch / (f.name + ".pdf");
    orvtest::WriteFile(input, f.pdf);
    EXPECT_NE(orvtest::Run({"pdftotext", input.string(), "-"}).output.find(f.line), std::string::npos)
        << f.name << ": pdftotext reads the line";
    const fs::path out = Output(scratch, f.name);
    ASSERT_EQ(Convert(input, out).exitCode, 0) << f.name;
    EXPECT_NE(orvtest::ReadFile(out).find(RtfUnicodeEscapes(f.line)), std::string::npos) << f.name << ": " << f.why;
  }
}

// A ToUnicode map that names an encoding CMap with usecmap (Identity-H,
// UniJIS-UCS2-H) maps codes to CIDs there, which are no text: the name is
// passed over, and the page reads as it does without it, its own lines for
// あいう and the collection's Unicode map for the CIDs of A and B, where
// the map's CIDs once came out as characters (U+0022, combining marks).
// pdftotext reads the map's own lines alike; both peers lose A and B even
// without the name.
TEST(QuenzorEngine, AToUnicodeMapNamingAnEncodingCMapReadsAsOneNamingNone) {
  const fs::path scratch = orvtest::ScratchDir();
  const auto text = [&](const std::string& name, const std::string& uses) {
    const fs::path input = scratch / (name + ".pdf"), out = Output(scratch, name);
    orvtest::WriteFile(input, orvtest::ToUnicodeUsingPage(uses));
    EXPECT_EQ(Convert(input, out).exitCode, 0) << name;
    // The line, from its first character to its paragraph's end.
    const std::string rtf = orvtest::ReadFile(out);
    const size_t first = rtf.find("\\u12354?");
    return first == std::string::npos ? rtf : rtf.substr(first, rtf.find("\\par", first) - first);
  };
  const std::string plain = text("naming-none", "");
  EXPECT_EQ(plain, RtfUnicodeEscapes("\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86") + "AB");
  for (const char* cmap : {"Identity-H", "UniJIS-UCS2-H"})
    EXPECT_EQ(text(cmap, "/" + std::string(cmap) + " usecmap"), plain) << cmap;
}

// The appearances of annotations a viewer shows are the page's text, as
// pdftotext reads them: not a hidden one, one kept from view, a popup, nor
// the state /AS does not choose. Each word stands between the page's own.
TEST(QuenzorEngine, AppearancesOfTheAnnotationsAViewerShowsAreConverted) {
  const std::string font = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";
  auto appearance = [&](int number, const std::string& word) {
    return orvtest::StreamObject(number, "/Type /XObject /Subtype /Form /BBox [0 0 60 20] /Resources " + font,
                                 "BT /F1 12 Tf 2 6 Td (" + word + ") Tj ET");
  };
  const std::string objects = appearance(5, "Beta") + appearance(6, "Secret");
  auto page = [&](const std::string& annotation, const std::string& more = "") {
    return orvtest::MakeSimplePdf("BT /F1 12 Tf 72 700 Td (Alpha) Tj ET BT /F1 12 Tf 220 700 Td (Omega) Tj ET",
                                  font, objects + more + "9 0 obj << /Type /Annot /Rect [120 694 180 714] " +
                                            annotation + " >> endobj\n",
                                  "/Annots [9 0 R]");
  };
  ExpectLinesKept({
      {"annotation-free-text", page("/Subtype /FreeText /AP << /N 5 0 R >>"), "Alpha Beta Omega",
       "a free text annotation's appearance"},
      {"annotation-stamp-state", page("/Subtype /Stamp /AP << /N << /On 5 0 R /Off 6 0 R >> >> /AS /On"),
       "Alpha Beta Omega", "the state /AS chooses"},
      {"annotation-stamp-scaled-box",
       page("/Subtype /Stamp /AP << /N 10 0 R >>",
            orvtest::StreamObject(10, "/Type /XObject /Subtype /Form /BBox [100 100 130 110] /Resources " + font,
                                  "BT /F1 6 Tf 101 103 Td (Beta) Tj ET")),
       "Alpha Beta Omega", "a box elsewhere and smaller, fitted to the rectangle"},
      {"annotation-box-through-its-matrix",
       page("/Subtype /FreeText /AP << /N 10 0 R >>",
            orvtest::StreamObject(10, "/Type /XObject /Subtype /Form /BBox [100 100 160 120] "
                                      "/Matrix [1 0 0 1 -100 -100] /Resources " + font,
                                  "BT /F1 12 Tf 102 106 Td (Beta) Tj ET")),
       "Alpha Beta Omega", "a box its /Matrix moves onto the rectangle's size"},
      {"annotation-page-without-contents", WithoutContents(page("/Subtype /FreeText /AP << /N 5 0 R >>")), "Beta",
       "a page of notes only, with no content stream"},
      {"annotation-hidden", page("/Subtype /FreeText /F 2 /AP << /N 6 0 R >>"), "Alpha Omega", "the hidden flag"},
      {"annotation-no-view", page("/Subtype /FreeText /F 32 /AP << /N 6 0 R >>"), "Alpha Omega", "/NoView"},
      {"widget-no-view", page("/Subtype /Widget /FT /Tx /F 32 /AP << /N 6 0 R >>"), "Alpha Omega",
       "a print-only field"},
  });
  // pdftotext draws a popup's appearance; mutool, as viewers, opens it only on demand.
  ExpectLinesKept({{"annotation-popup", page("/Subtype /Popup /AP << /N 6 0 R >>"), "Alpha Omega", "a popup"}},
                  kMutool);
}

// Optional content that the document's default configuration turns off:
// groups off by /OFF or by /BaseState /OFF, membership dictionaries,
// expressions, forms that carry /OC and hidden sections nested in shown ones.
// The hidden words stand between shown ones, so that what the peer leaves
// out leaves the shown words side by side.
std::vector<orvtest::TextFixture> OptionalContentFixtures() {
  const std::string groups =
      "5 0 obj << /Type /OCG /Name (Shown) >> endobj\n6 0 obj << /Type /OCG /Name (Hidden) >> endobj\n"
      "7 0 obj << /Type /OCMD /OCGs [5 0 R 6 0 R] /P /AllOn >> endobj\n"
      "8 0 obj << /Type /OCMD /VE [/Or [/Not 5 0 R] 6 0 R] >> endobj\n"
      "9 0 obj << /Type /OCMD /OCGs [5 0 R 6 0 R] /P /AnyOn >> endobj\n";
  const std::string offList = "/OCProperties << /OCGs [5 0 R 6 0 R] /D << /OFF [6 0 R] >> >> ";
  const std::string baseOff = "/OCProperties << /OCGs [5 0 R 6 0 R] /D << /BaseState /OFF /ON [5 0 R] >> >> ";
  const std::string resources = std::string("<< ") + kHelveticaF1 +
                                " /Properties << /Shown 5 0 R /Hidden 6 0 R /AllOn 7 0 R /Expression 8 0 R "
                                "/AnyOn 9 0 R >> /XObject << /Fm 10 0 R >> >>";
  // Form 10 shows "Gamma" unless its own entries hide it.
  auto form = [&](const std::string& entries, const std::string& content) {
    return orvtest::StreamObject(10, "/Type /XObject /Subtype /Form /BBox [0 0 612 792] " + entries +
                                         " /Resources " + resources,
                                 content);
  };
  const std::string gammaForm = form("", "BT /F1 12 Tf 160 700 Td (Gamma) Tj ET");
  auto page = [&](const std::string& middle, const std::string& catalog, const std::string& formObject) {
    return orvtest::MakeSimplePdf("BT /F1 12 Tf 72 700 Td (Alpha) Tj ET " + middle +
                                      " BT /F1 12 Tf 220 700 Td (Omega) Tj ET",
                                  resources, groups + formObject, "", catalog);
  };
  const std::string hiddenWords = "BT /F1 12 Tf 112 700 Td (Secret) Tj ET";
  return {
      {"oc-group-off", page("/OC /Hidden BDC " + hiddenWords + " EMC", offList, gammaForm), "Alpha Omega",
       "a group the configuration's /OFF lists"},
      {"oc-base-state-off", page("/OC /Hidden BDC " + hiddenWords + " EMC", baseOff, gammaForm), "Alpha Omega",
       "/BaseState /OFF, the group not among /ON"},
      {"oc-shown-group", page("/OC /Shown BDC /Fm Do EMC", baseOff, gammaForm), "Alpha Gamma Omega",
       "a group /ON turns on again under /BaseState /OFF"},
      {"oc-membership-all-on", page("/OC /AllOn BDC " + hiddenWords + " EMC /OC /AnyOn BDC /Fm Do EMC", offList,
                                    gammaForm),
       "Alpha Gamma Omega", "a membership dictionary needing all its groups on, then one needing any"},
      {"oc-expression", page("/OC /Expression BDC " + hiddenWords + " EMC", offList, gammaForm), "Alpha Omega",
       "a visibility expression that comes out off"},
      {"oc-form-entry", page("/Fm Do", offList, form("/OC 6 0 R", "BT /F1 12 Tf 112 700 Td (Secret) Tj ET")),
       "Alpha Omega", "a form whose own /OC is off"},
      {"oc-inside-form", page("/Fm Do", offList,
                              form("", "/OC /Hidden BDC BT /F1 12 Tf 112 700 Td (Secret) Tj ET EMC "
                                       "BT /F1 12 Tf 160 700 Td (Gamma) Tj ET")),
       "Alpha Gamma Omega", "a hidden section inside a shown form"},
      {"oc-nested", page("/OC /Hidden BDC /Span << >> BDC /OC /Shown BDC " + hiddenWords + " EMC EMC /X BMC EMC "
                         "BT /F1 12 Tf 160 700 Td (Delta) Tj ET EMC",
                         offList, gammaForm),
       "Alpha Omega", "sections nested in a hidden one stay hidden, shown groups or not"},
      {"oc-unbalanced", page("EMC EMC /OC /Hidden BDC " + hiddenWords + " EMC EMC /Fm Do", offList, gammaForm),
       "Alpha Gamma Omega", "EMC with nothing open is dropped"},
      {"oc-inline-hidden-then-shown",
       page("/OC << /Type /OCMD /OCGs [6 0 R] >> BDC " + hiddenWords + " EMC /OC << /Type /OCMD /OCGs [5 0 R] >> BDC "
            "BT /F1 12 Tf 160 700 Td (Delta) Tj ET EMC",
            offList, gammaForm),
       "Alpha Delta Omega", "an inline dictionary is judged for itself, not as the one freed before it"},
  };
}

// pdftotext reads no inline /OC dictionary (it shows what it marks); mutool judges it.
TEST(QuenzorEngine, TextTheOptionalContentConfigurationHidesIsLeftOut) {
  std::vector<orvtest::TextFixture> byPdftotext, byMutool;
  for (orvtest::TextFixture& f : OptionalContentFixtures())
    (f.name.starts_with("oc-inline") ? byMutool : byPdftotext).push_back(std::move(f));
  ExpectLinesKept(byPdftotext);
  ExpectLinesKept(byMutool, kMutool);
}

// Pictures inside hidden optional content, or whose own /OC is off, are not
// written, as pdfimages lists only those that show; a hidden picture claims
// so many pixels that, were it decoded, the page's picture budget would
// leave out the one drawn after it.
TEST(QuenzorEngine, PicturesTheOptionalContentConfigurationHidesAreLeftOut) {
  ASSERT_TRUE(orvtest::HaveTool("pdfimages"));
  const fs::path scratch = orvtest::ScratchDir();
  const std::string gray = "/Type /XObject /Subtype /Image /BitsPerComponent 8 /ColorSpace /DeviceGray ";
  const std::string objects =
      "5 0 obj << /Type /OCG /Name (Hidden) >> endobj\n6 0 obj << /Type /OCG /Name (Shown) >> endobj\n" +
      orvtest::StreamObject(7, gray + "/Width 2 /Height 2", "\x10\x80\xc0\xff") +
      orvtest::StreamObject(8, gray + "/Width 2 /Height 2 /OC 5 0 R", "\x10\x80\xc0\xff") +
      orvtest::StreamObject(9, gray + "/Width 16384 /Height 8192 /Filter /FlateDecode",
                            Deflated(std::string(1024, '\0'))) +
      orvtest::StreamObject(10, "/Type /XObject /Subtype /Form /BBox [0 0 1 1] /OC 5 0 R /Resources << /XObject "
                                "<< /Im 7 0 R >> >>",
                            "/Im Do") +
      "11 0 obj << /Type /OCMD /OCGs [5 0 R 6 0 R] /P /AnyOff >> endobj\n";
  const std::string resources =
      "<< /XObject << /Im 7 0 R /OffIm 8 0 R /Huge 9 0 R /OffFm 10 0 R >> /Properties << /Off 5 0 R /On 6 0 R "
      "/AnyOff 11 0 R >> >>";
  const std::string content =
      "q 100 0 0 100 72 600 cm /OC /Off BDC /Huge Do /Im Do EMC /OffIm Do /OffFm Do /OC /AnyOff BDC /Im Do EMC Q "
      "q 100 0 0 100 200 600 cm /OC /On BDC /Im Do EMC Q q 100 0 0 100 330 600 cm /Im Do Q";
  const fs::path input = scratch / "optional-pictures.pdf";
  orvtest::WriteFile(input, orvtest::MakeSimplePdf(content, resources, objects, "",
                                                   "/OCProperties << /OCGs [5 0 R 6 0 R] /D << /OFF [5 0 R] >> >> "));
  const std::string listed = orvtest::Run({"pdfimages", "-list", input.string()}).output;
  // Two header lines, then a line a picture drawn: under the membership
  // dictionary (any group off), the group that is on and outside.
  const int peer = static_cast<int>(std::count(listed.begin(), listed.end(), '\n')) - 2;
  EXPECT_EQ(peer, 3) << listed;
  const fs::path out = Output(scratch, "optional-pictures");
  ASSERT_EQ(Convert(input, out).exitCode, 0);
  EXPECT_EQ(orvtest::PictureCount(orvtest::ReadFile(out)), peer);
}

// The most common colour pdftoppm draws in a region of the page at 72 dpi,
// white left out: the ink of the text there.
std::array<int, 3> InkColour(const fs::path& pdf, const fs::path& stem, int x, int y, int width, int height) {
  const std::string pixels = PdftoppmRegion(pdf, stem, x, y, width, height);
  std::map<std::array<int, 3>, int> counts;
  for (size_t at = 0; at + 3 <= pixels.size(); at += 3) {
    const std::array<int, 3> pixel = {static_cast<uint8_t>(pixels[at]), static_cast<uint8_t>(pixels[at + 1]),
                                      static_cast<uint8_t>(pixels[at + 2])};
    if (pixel != std::array<int, 3>{255, 255, 255}) ++counts[pixel];
  }
  const auto most = std::max_element(counts.begin(), counts.end(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
  return most == counts.end() ? std::array<int, 3>{255, 255, 255} : most->first;
}

// Text in Separation and DeviceN colours, whose tint transforms are
// calculator and sampled functions, is written in the colour pdftoppm draws.
TEST(QuenzorEngine, TextInSpotColoursHasTheColourPdftoppmDraws) {
  ASSERT_TRUE(orvtest::HaveTool("pdftoppm"));
  const fs::path scratch = orvtest::ScratchDir();
  const std::string oneInk = "/FunctionType 4 /Domain [0 1] ";
  const std::string twoInks = "/FunctionType 4 /Domain [0 1 0 1] ";
  const struct {
    const char* name;
    std::string space;  // the tint transform is object 5
    std::string function;
    std::string tints;
    std::string before = "";  // drawn before the word, below it
  } cases[] = {
      {"pantone-red-cmyk", "[/Separation /PANTONE#20Red#20032#20C /DeviceCMYK 5 0 R]",
       orvtest::StreamObject(5, oneInk + "/Range [0 1 0 1 0 1 0 1]", "{ dup 0.9 mul exch 0.86 mul 0 3 1 roll 0 }"),
       "1"},
      {"separation-rgb", "[/Separation /Spot /DeviceRGB 5 0 R]",
       orvtest::StreamObject(5, oneInk + "/Range [0 1 0 1 0 1]", "{ dup 0.2 mul exch 0.6 mul 0 3 1 roll }"),
       "0.8"},
      {"devicen-cmyk", "[/DeviceN [/Magenta /Yellow] /DeviceCMYK 5 0 R]",
       orvtest::StreamObject(5, twoInks + "/Range [0 1 0 1 0 1 0 1]", "{ 0 3 1 roll 0 }"), "0.3 1"},
      {"devicen-sampled-rgb", "[/DeviceN [/Blue /Green] /DeviceRGB 5 0 R]",
       orvtest::StreamObject(5, "/FunctionType 0 /Domain [0 1 0 1] /Range [0 1 0 1 0 1] /Size [2 2] "
                                "/BitsPerSample 8",
                             std::string("\0\0\0\0\0\xff\0\xff\0\0\xff\xff", 12)),
       "1 0"},
      // Each small word a tint of its own, so that each runs the 12 KB program.
      {"after-700-spot-words", "[/Separation /PANTONE#20Red#20032#20C /DeviceCMYK 5 0 R]",
       orvtest::StreamObject(5, oneInk + "/Range [0 1 0 1 0 1 0 1]",
                             orvtest::LongCalculatorProgram(12000, "dup 0.9 mul exch 0.86 mul 0 3 1 roll 0")),
       "1", [] {
         std::string words;
         for (int i = 0; i < 700; ++i)
           words += "/CS0 cs " + std::to_string((i + 1) / 701.0) + " scn BT /F1 3 Tf " + std::to_string(20 + i % 40 * 14) +
                    " " + std::to_string(20 + i / 40 * 6) + " Td (ink) Tj ET\n";
         return words;
       }()},
  };
  for (const auto& c : cases) {
    const fs::path input = scratch / (std::string(c.name) + ".pdf");
    orvtest::WriteFile(
        input, orvtest::MakeSimplePdf(
                   c.before + "/CS0 cs " + c.tints + " scn BT /F1 72 Tf 72 600 Td (Rouge) Tj ET",
                   "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >> >> /ColorSpace << "
                   "/CS0 " + c.space + " >> >>",
                   c.function));
    // The word's glyphs stand within x 72 .. 320, y 600 .. 660 up the page.
    const std::array<int, 3> ink = InkColour(input, scratch / c.name, 72, 792 - 660, 250, 60);
    const fs::path out = Output(scratch, c.name);
    ASSERT_EQ(Convert(input, out).exitCode, 0) << c.name;
    const auto colour = orvtest::RtfTextColour(orvtest::ReadFile(out), "Rouge");
    ASSERT_TRUE(colour) << c.name;
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR((*colour)[i], ink[i], 3) << c.name << ": channel " << i << ", pdftoppm draws " << ink[0] << " "
                                           << ink[1] << " " << ink[2];
  }
}

// Pictures in Separation and DeviceN spaces, drawn through calculator and
// sampled tint transforms, palettes over DeviceN included, are written as
// pdftoppm draws them at their place, or left out where it draws nothing;
// each picture's samples run across and down it.
TEST(QuenzorEngine, PicturesInSpotColourSpacesMatchPdftoppm) {
  ASSERT_TRUE(orvtest::HaveTool("pdftoppm"));
  const fs::path scratch = orvtest::ScratchDir();
  constexpr int kSide = 64;
  std::string across, both;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      across += static_cast<char>(x * 4);
      both += {static_cast<char>(x * 4), static_cast<char>(y * 4)};
    }
  }
  const std::string picture = "/Type /XObject /Subtype /Image /Width 64 /Height 64 /BitsPerComponent 8 ";
  const std::string twoInks = "/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1 0 1]";
  const struct {
    const char* name;
    std::string objects;  // 5 is the picture
    int side = kSide;
  } cases[] = {
      {"separation-calculator",
       orvtest::StreamObject(5, picture + "/ColorSpace [/Separation /PANTONE#20Red /DeviceCMYK 6 0 R]", across) +
           orvtest::StreamObject(6, "/FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1 0 1]",
                                 "{ dup 0.9 mul exch 0.86 mul 0 3 1 roll 0 }")},
      {"devicen-calculator",
       orvtest::StreamObject(5, picture + "/ColorSpace [/DeviceN [/Magenta /Yellow] /DeviceCMYK 6 0 R]", both) +
           orvtest::StreamObject(6, twoInks, "{ 0 3 1 roll 0 }")},
      {"devicen-sampled",
       orvtest::StreamObject(5, picture + "/ColorSpace [/DeviceN [/Red /Blue] /DeviceRGB 6 0 R]", both) +
           orvtest::StreamObject(6, "/FunctionType 0 /Domain [0 1 0 1] /Range [0 1 0 1 0 1] /Size [2 2] "
                                    "/BitsPerSample 8",
                                 std::string("\0\0\0\xff\0\0\0\0\xff\xff\0\xff", 12))},
      {"indexed-over-devicen",
       orvtest::StreamObject(5, picture + "/ColorSpace [/Indexed [/DeviceN [/Cyan /Black] /DeviceCMYK 6 0 R] 63 7 0 R]",
                             across) +
           orvtest::StreamObject(6, twoInks, "{ 0 0 3 -1 roll }") + [&] {
             std::string lookup;
             for (int i = 0; i < 64; ++i) lookup += {static_cast<char>(i * 4), static_cast<char>(255 - i * 4)};
             return orvtest::StreamObject(7, "", lookup);
           }()},
      // 4096 colours, each a run of a 6 KB program.
      {"devicen-long-calculator",
       orvtest::StreamObject(5, picture + "/ColorSpace [/DeviceN [/Magenta /Yellow] /DeviceCMYK 6 0 R]", both) +
           orvtest::StreamObject(6, twoInks, orvtest::LongCalculatorProgram(6144, "0 3 1 roll 0"))},
      // 82,944 colours, more than are converted one by one: the rest are
      // read off a grid of converted ones.
      {"devicen-three-inks-many-colours",
       orvtest::InkRampsPicture(3, orvtest::kThreeInksSquared),
       288},
      // 77,288 colours of four inks, the last 11,752 read off a grid of 13
      // points an ink, between which they fall.
      {"devicen-four-inks-between-grid-points",
       orvtest::InkRampsPicture(4, orvtest::kFourInksLinear),
       288},
      // Four colours of nine inks over more pixels than there are exact
      // conversions: each colour converted once, all of them exact.
      {"devicen-nine-inks-four-colours",
       orvtest::NineInkQuartersPicture(orvtest::kNineInksSquared),
       288},
      // A tint transform that cannot be read (a calculator without a Range):
      // pdftoppm draws nothing there.
      {"separation-unreadable-tint",
       orvtest::StreamObject(5, picture + "/ColorSpace [/Separation /Spot /DeviceCMYK 6 0 R]", across) +
           orvtest::StreamObject(6, "/FunctionType 4 /Domain [0 1]", "{ 0 0 0 }")},
      {"indexed-over-devicen-unreadable-tint",
       orvtest::StreamObject(5, picture + "/ColorSpace [/Indexed [/DeviceN [/Cyan /Black] /DeviceCMYK 6 0 R] 63 7 0 R]",
                             across) +
           orvtest::StreamObject(6, "/FunctionType 4 /Domain [0 1 0 1]", "{ 0 0 }") +
           orvtest::StreamObject(7, "", std::string(128, '\x80'))},
  };
  for (const auto& c : cases) {
    const CornerPicture picture = ConvertCornerPicture(scratch, c.name, c.objects, c.side);
    if (picture.png.empty()) continue;
    const std::unique_ptr<orv::TBitmap> ours =
        orv::PNGToBitmap({reinterpret_cast<const uint8_t*>(picture.png.data()), picture.png.size()});
    ASSERT_EQ(ours->Width(), c.side) << c.name;
    ASSERT_EQ(ours->Height(), c.side) << c.name;
    const std::string& peer = picture.peer;
    int wrong = 0;
    for (int y = 0; y < c.side; ++y) {
      for (int x = 0; x < c.side; ++x) {
        const orv::TColor pixel = ours->Pixel(x, y);
        const int mine[3] = {static_cast<int>(pixel & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
                             static_cast<int>((pixel >> 16) & 0xFF)};
        const auto* expected = reinterpret_cast<const uint8_t*>(&peer[static_cast<size_t>(y * c.side + x) * 3]);
        bool right = true;
        for (int i = 0; i < 3; ++i) right = right && std::abs(mine[i] - expected[i]) <= 6;
        if (!right && wrong++ < 3) {
          ADD_FAILURE() << c.name << " at " << x << "," << y << ": ours " << mine[0] << " " << mine[1] << " "
                        << mine[2] << ", pdftoppm " << int{expected[0]} << " " << int{expected[1]} << " "
                        << int{expected[2]};
        }
      }
    }
    EXPECT_EQ(wrong, 0) << c.name;
  }
}

TEST(QuenzorEngine, CrossReferenceDataBeyondReadingIsRebuiltAndTheTextKept) {
  ExpectLinesKept(orvtest::DamagedXRefFixtures());
  // Each held to the peer that reads it.
  std::vector<orvtest::TextFixture> readByMutool, readByPdftotext;
  for (orvtest::DamagedStructure& damaged :
       orvtest::DamagedStructures("[0 0 612 792]", kFontResources, kPilotsLine)) {
    const bool mutool = damaged.readers == orvtest::PeerReaders::MutoolOnly ||
                        damaged.readers == orvtest::PeerReaders::MutoolWherePopplerDiffers;
    (mutool ? readByMutool : readByPdftotext)
        .push_back({damaged.name, std::move(damaged.pdf), kPilots, damaged.why});
  }
  ExpectLinesKept(readByMutool, kMutool);
  ExpectLinesKept(readByPdftotext);
  // Files with nothing to rebuild still fail with their messages.
  const fs::path scratch = orvtest::ScratchDir();
  const struct {
    std::string name, bytes, message;
  } failures[] = {
      {"empty", "", "Invalid PDF Document"},
      {"not-a-pdf", "Dear reader,\nthis is no PDF.\n", "startxref not found"},
  };
  for (const auto& f : failures) {
    const fs::path input = scratch / (f.name + ".pdf");
    orvtest::WriteFile(input, f.bytes);
    const auto result = Convert(input, Output(scratch, f.name));
    orvtest::ExpectOneLineFailure(result, f.name);
    EXPECT_NE(result.output.find(f.message), std::string::npos) << f.name << ": " << result.output;
  }
}

TEST(QuenzorEngine, OutputIntoAMissingFolderFailsWithAMessage) {
  const fs::path scratch = orvtest::ScratchDir();
  orvtest::ExpectOneLineFailure(Convert(Sample(), scratch / "no-such-folder" / "out.doc"), "missing folder");
  EXPECT_FALSE(fs::exists(scratch / "no-such-folder"));
}

// A folder has no extension, so the converter would otherwise write beside it.
TEST(QuenzorEngine, OutputNamingAFolderFailsWithAMessage) {
  const fs::path scratch = orvtest::ScratchDir();
  orvtest::ExpectOneLineFailure(Convert(Sample(), scratch), "a folder as output");
  EXPECT_FALSE(fs::exists(scratch.string() + ".rtf")) << "nothing written beside the folder";
}

TEST(QuenzorEngine, BadCommandLinesFail) {
  const std::vector<std::vector<std::string>> lines = {
      {},
      {"-i", Sample().string()},
      {"startergui", "-o", "/tmp/x.doc"},
      {"startergui", "-i " + Sample().string(), "-o /tmp/x.doc", "-f Fancy"},
      {"startergui", "-i " + Sample().string(), "-o /tmp/x.doc", "-m maybe"},
      {"startergui", "-i " + Sample().string(), "-o"},
  };
  for (const auto& line : lines) {
    std::vector<std::string> argv{Engine().string()};
    argv.insert(argv.end(), line.begin(), line.end());
    auto result = orvtest::Run(argv, true);
    EXPECT_NE(result.exitCode, 0);
    EXPECT_FALSE(result.output.empty());
  }
}

// ---- the output document ------------------------------------------------

// A document the user had before the run, to be kept byte for byte.
const std::string kPreviousDocument = [] {
  std::string text;
  for (int line = 0; text.size() < 2800; ++line)
    text += "{\\rtf1 previous document, line " + std::to_string(line) + "}\n";
  return text;
}();

std::vector<std::string> FolderEntries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Text pages enough to keep the engine busy for seconds (it turns a few
// thousand such pages a second).
std::string LongPdf(int pages) {
  std::string kids, objects;
  for (int i = 0; i < pages; ++i) kids += std::to_string(4 + 2 * i) + " 0 R ";
  std::string text = "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n2 0 obj\n<< /Type /Pages /Kids [" +
                     kids + "] /Count " + std::to_string(pages) + " >>\nendobj\n3 0 obj\n" +
                     "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>\nendobj\n";
  for (int i = 0; i < pages; ++i) {
    std::string content = "BT /F1 12 Tf 72 700 Td (Page " + std::to_string(i) + " of a long document) Tj ET";
    text += std::to_string(4 + 2 * i) + " 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] " +
            "/Resources << /Font << /F1 3 0 R >> >> /Contents " + std::to_string(5 + 2 * i) + " 0 R >>\nendobj\n" +
            std::to_string(5 + 2 * i) + " 0 obj\n<< /Length " + std::to_string(content.size()) + " >>\nstream\n" +
            content + "\nendstream\nendobj\n";
  }
  return orvtest::FillPdfTemplate(text +
                                  "{{xref}}trailer\n<< /Size {{size}} /Root 1 0 R >>\nstartxref\n{{startxref}}\n%%EOF\n");
}

// Until the new document is whole, the old one stays as it was, and a run
// that ends early leaves no part of the new one beside it.
TEST(QuenzorEngine, RunThatEndsEarlyKeepsThePreviousDocumentAndLeavesNothingBeside) {
  const fs::path scratch = orvtest::ScratchDir();
  orvtest::WriteFile(scratch / "long.pdf", LongPdf(40000));
  const fs::path previous = scratch / "previous.doc";

  orvtest::WriteFile(previous, kPreviousDocument);
  auto killed =
      orvtest::RunEngine({scratch / "long.pdf", previous, kNoPassword, "", "yes"}, std::chrono::seconds(1));
  EXPECT_TRUE(killed.timedOut) << "killed mid-run";
  EXPECT_EQ(orvtest::ReadFile(previous), kPreviousDocument) << "killed mid-run";
  EXPECT_EQ(FolderEntries(scratch), (std::vector<std::string>{"long.pdf", "previous.doc"})) << "killed mid-run";

  // A full disk: a file size limit of 4 KiB, well below the document's size.
  orvtest::WriteFile(previous, kPreviousDocument);
  auto full = orvtest::Run({"/bin/sh", "-c", "ulimit -f 4; exec \"$@\"", "sh", Engine().string(), "startergui",
                            "-i " + Sample().string(), "-o " + previous.string(), "-p ----------"},
                           true);
  orvtest::ExpectOneLineFailure(full, "a full disk");
  EXPECT_NE(full.output.find("File too large"), std::string::npos) << full.output;
  EXPECT_EQ(orvtest::ReadFile(previous), kPreviousDocument) << "a full disk";
  EXPECT_EQ(FolderEntries(scratch), (std::vector<std::string>{"long.pdf", "previous.doc"})) << "a full disk";
}

TEST(QuenzorEngine, OutputThatIsTheInputIsRefusedAndTheInputKept) {
  const fs::path scratch = orvtest::ScratchDir();
  const std::string pdf = orvtest::ReadFile(Sample());
  orvtest::WriteFile(scratch / "a.pdf", pdf);
  fs::create_hard_link(scratch / "a.pdf", scratch / "hard.pdf");
  const std::string outputs[] = {"a.pdf", "./a.pdf", "../" + scratch.filename().string() + "/a.pdf", "hard.pdf"};
  for (const std::string& output : outputs) {
    auto result = orvtest::Run({Engine().string(), "startergui", "-i a.pdf", "-o " + output, "-p ----------"}, true,
                               scratch);
    orvtest::ExpectOneLineFailure(result, output);
    EXPECT_NE(result.output.find("It is the input file"), std::string::npos) << output << ": " << result.output;
    EXPECT_EQ(orvtest::ReadFile(scratch / "a.pdf"), pdf) << output;
  }
  EXPECT_EQ(FolderEntries(scratch), (std::vector<std::string>{"a.pdf", "hard.pdf"}));
}

// Only a regular file the user may write is replaced; root, who may write
// anything, is held to the same rule.
TEST(QuenzorEngine, OnlyAWritableRegularFileAtTheOutputPathIsReplaced) {
  const fs::path scratch = orvtest::ScratchDir();
  orvtest::WriteFile(scratch / "protected.doc", kPreviousDocument);
  fs::permissions(scratch / "protected.doc", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  ASSERT_EQ(mkfifo((scratch / "fifo.doc").c_str(), 0644), 0);
  fs::create_symlink("/dev/null", scratch / "device.doc");
  struct {
    const char* name;
    const char* reason;
  } refused[] = {
      {"protected.doc", "Permission denied"},
      {"fifo.doc", "Not a regular file"},
      {"device.doc", "Not a regular file"},
  };
  for (const auto& c : refused) {
    auto result = Convert(Sample(), scratch / c.name);
    orvtest::ExpectOneLineFailure(result, c.name);
    EXPECT_EQ(result.output.rfind("Cannot create file", 0), 0u) << result.output;
    EXPECT_NE(result.output.find(c.reason), std::string::npos) << result.output;
  }
  EXPECT_EQ(orvtest::ReadFile(scratch / "protected.doc"), kPreviousDocument);
  EXPECT_TRUE(fs::is_fifo(scratch / "fifo.doc"));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_EQ(FolderEntries(scratch), (std::vector<std::string>{"device.doc", "fifo.doc", "protected.doc"}));

  // A link to a document replaces the document and stays a link.
  orvtest::WriteFile(scratch / "real.doc", kPreviousDocument);
  fs::create_symlink("real.doc", scratch / "link.doc");
  ASSERT_EQ(Convert(Sample(), scratch / "link.doc").exitCode, 0);
  EXPECT_TRUE(fs::is_symlink(scratch / "link.doc"));
  EXPECT_EQ(orvtest::ReadFile(scratch / "real.doc").rfind("{\\rtf1", 0), 0u);
}

bool IsWholeDocument(const std::string& rtf) {
  int depth = 0;
  for (size_t i = 0; i < rtf.size(); ++i) {
    if (rtf[i] == '\\') {
      ++i;
    } else if (rtf[i] == '{') {
      ++depth;
    } else if (rtf[i] == '}' && --depth < 0) {
      return false;
    }
  }
  return depth == 0 && rtf.rfind("{\\rtf1", 0) == 0 && rtf.back() == '}';
}

TEST(QuenzorEngine, TwoConversionsToOnePathLeaveOneWholeDocument) {
  const fs::path scratch = orvtest::ScratchDir();
  const fs::path other = Corpus("pdflatex-4-pages.pdf");
  const fs::path out = scratch / "shared.doc";
  for (int round = 0; round < 10; ++round) {
    orvtest::RunResult first, second;
    std::thread racer([&] { first = Convert(Sample(), out); });
    second = Convert(other, out);
    racer.join();
    EXPECT_EQ(first.exitCode, 0) << first.output;
    EXPECT_EQ(second.exitCode, 0) << second.output;
    const std::string rtf = orvtest::ReadFile(out);
    EXPECT_TRUE(IsWholeDocument(rtf)) << "round " << round;
    bool fromSample = rtf.find("Quarterly field report") != std::string::npos;
    bool fromOther = orvtest::SectionCount(rtf) == 4;
    EXPECT_NE(fromSample, fromOther) << "round " << round << ": one document, not a mix";
  }
  EXPECT_EQ(FolderEntries(scratch), std::vector<std::string>{"shared.doc"});
}

}  // namespace
