#include <gtest/gtest.h>

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Bitmap.h"
#include "EngineCommand.h"
#include "ExecuteCMD.h"
#include "PdfFixture.h"
#include "RtfInspect.h"
#include "Subprocess.h"
#include "TestPaths.h"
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

TEST(QuenzorEngine, PageRangeConvertsExactlyThosePages) {
  const fs::path scratch = orvtest::ScratchDir();
  const fs::path pdf = Corpus("pdflatex-4-pages.pdf");
  struct {
    std::string range;
    int pages;
  } cases[] = {{"", 4}, {"2", 1}, {"2-3", 2}, {"1, 4", 2}, {"x, 3", 1}};
  for (const auto& c : cases) {
    fs::path out = Output(scratch, "range");
    auto result = Convert(pdf, out, kNoPassword, c.range);
    ASSERT_EQ(result.exitCode, 0) << c.range << ": " << result.output;
    EXPECT_EQ(orvtest::SectionCount(orvtest::ReadFile(out)), c.pages) << c.range;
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
      {"soft-mask-in-JBIG2",
       orvtest::StreamObject(5, rgb + " /SMask 7 0 R", pixels) + sound +
           orvtest::StreamObject(7, "/Subtype /Image /Width 2 /Height 1 /BitsPerComponent 1 /ColorSpace /DeviceGray "
                                    "/Filter /JBIG2Decode",
                                 std::string(4, '\0')),
       1},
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

// The pixels of a PNG file of 8-bit truecolour, with or without alpha, as
// red, green, blue and alpha bytes (255 without an alpha channel).
struct RgbaPixels {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

uint32_t BigEndian32(std::string_view bytes) {
  return static_cast<uint32_t>(static_cast<uint8_t>(bytes[0])) << 24 |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[2])) << 8 | static_cast<uint8_t>(bytes[3]);
}

// A reader of its own, with every row filter, so that what the engine
// writes is judged as a PNG reader sees it.
RgbaPixels ReadTruecolourPng(std::string_view png) {
  RgbaPixels out;
  std::string header, compressed;
  for (size_t at = 8; at + 12 <= png.size();) {
    const size_t length = BigEndian32(png.substr(at));
    const std::string_view type = png.substr(at + 4, 4);
    if (type == "IHDR") header = png.substr(at + 8, length);
    if (type == "IDAT") compressed += png.substr(at + 8, length);
    if (type == "IEND") break;
    at += 12 + length;
  }
  if (header.size() != 13 || header[8] != 8 || (header[9] != 2 && header[9] != 6)) {
    ADD_FAILURE() << "not an 8-bit truecolour PNG";
    return out;
  }
  out.width = static_cast<int>(BigEndian32(header));
  out.height = static_cast<int>(BigEndian32(header.substr(4)));
  const size_t channels = header[9] == 6 ? 4 : 3;
  const size_t stride = static_cast<size_t>(out.width) * channels;
  std::vector<uint8_t> rows((stride + 1) * static_cast<size_t>(out.height));
  uLongf size = static_cast<uLongf>(rows.size());
  if (uncompress(rows.data(), &size, reinterpret_cast<const Bytef*>(compressed.data()),
                 static_cast<uLong>(compressed.size())) != Z_OK || size != rows.size()) {
    ADD_FAILURE() << "damaged PNG rows";
    return out;
  }
  std::vector<uint8_t> previous(stride, 0), line(stride);
  for (int y = 0; y < out.height; ++y) {
    const uint8_t* row = rows.data() + static_cast<size_t>(y) * (stride + 1);
    for (size_t i = 0; i < stride; ++i) {
      const int left = i >= channels ? line[i - channels] : 0, up = previous[i];
      const int corner = i >= channels ? previous[i - channels] : 0;
      const int p = left + up - corner, pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - corner);
      const int paeth = pa <= pb && pa <= pc ? left : pb <= pc ? up : corner;
      const int predictions[] = {0, left, up, (left + up) / 2, paeth};
      line[i] = static_cast<uint8_t>(row[1 + i] + predictions[row[0] % 5]);
    }
    for (int x = 0; x < out.width; ++x) {
      const uint8_t* pixel = &line[static_cast<size_t>(x) * channels];
      out.rgba.insert(out.rgba.end(), {pixel[0], pixel[1], pixel[2], channels == 4 ? pixel[3] : uint8_t{255}});
    }
    previous = line;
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

// The pixels pdftoppm draws at 72 dpi in a region of the page, from its
// top-left corner: red, green and blue bytes row by row.
std::string PdftoppmRegion(const fs::path& pdf, const fs::path& stem, int x, int y, int width, int height) {
  orvtest::Run({"pdftoppm", "-r", "72", "-x", std::to_string(x), "-y", std::to_string(y), "-W",
                std::to_string(width), "-H", std::to_string(height), "-singlefile", pdf.string(), stem.string()});
  return PpmPixels(orvtest::ReadFile(stem.string() + ".ppm"));
}

// A picture of 64 x 64 samples as the document holds it and as pdftoppm
// draws it at its place.
struct CornerPicture {
  std::string png;   // empty, after a failure, unless the document holds one picture
  std::string peer;  // red, green and blue bytes row by row
};

// Converts scratch/name.pdf, a page that draws picture object 5 of objects
// over its top-left 64 x 64 points, one pixel a point.
CornerPicture ConvertCornerPicture(const fs::path& scratch, const std::string& name, const std::string& objects) {
  const fs::path input = scratch / (name + ".pdf");
  orvtest::WriteFile(input, orvtest::MakeSimplePdf("q 64 0 0 64 0 728 cm /Im1 Do Q", "<< /XObject << /Im1 5 0 R >> >>",
                                                   objects));
  const fs::path out = Output(scratch, name);
  EXPECT_EQ(Convert(input, out).exitCode, 0) << name;
  CornerPicture picture;
  picture.peer = PdftoppmRegion(input, scratch / name, 0, 0, 64, 64);
  EXPECT_EQ(picture.peer.size(), size_t{64} * 64 * 3) << name << ": pdftoppm's pixels";
  const std::vector<std::string> pngs = RtfPngs(orvtest::ReadFile(out));
  if (pngs.size() == 1 && picture.peer.size() == size_t{64} * 64 * 3) picture.png = pngs[0];
  else ADD_FAILURE() << name << ": " << pngs.size() << " pictures, not one";
  return picture;
}

// A 64 × 64 picture, black but for a red square from 16 to 47, with masks
// that paint only the square: what they hide is written transparent (or
// white), not in the picture's own colour, and what they show is what
// pdftoppm draws. JPEG data with a mask is decoded, not passed on.
TEST(QuenzorEngine, WhatAPicturesMasksHideIsTransparentAndTheRestMatchesPdftoppm) {
  for (const char* tool : {"cjpeg", "pdftoppm"}) ASSERT_TRUE(orvtest::HaveTool(tool)) << tool;
  const fs::path scratch = orvtest::ScratchDir();
  constexpr int kSide = 64;
  const auto inSquare = [](int x, int y) { return x >= 16 && x < 48 && y >= 16 && y < 48; };
  std::string rgb, alpha, stencil(kSide * kSide / 8, '\0');
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      rgb += {inSquare(x, y) ? '\xFF' : '\0', '\0', '\0'};
      alpha += inSquare(x, y) ? '\xFF' : '\0';
      // A stencil paints where its sample is 0.
      if (!inSquare(x, y)) stencil[static_cast<size_t>(y * kSide + x) / 8] |= static_cast<char>(0x80 >> (x % 8));
    }
  }
  orvtest::WriteFile(scratch / "picture.ppm", "P6\n64 64\n255\n" + rgb);
  const std::string jpeg = orvtest::Run({"cjpeg", "-quality", "95", (scratch / "picture.ppm").string()}).output;
  const std::string grayJpeg =
      orvtest::Run({"cjpeg", "-quality", "95", "-grayscale", (scratch / "picture.ppm").string()}).output;
  const std::string picture = "/Type /XObject /Subtype /Image /Width 64 /Height 64 /BitsPerComponent 8 ";
  const std::string softMask = orvtest::StreamObject(
      6, "/Subtype /Image /Width 64 /Height 64 /BitsPerComponent 8 /ColorSpace /DeviceGray /Filter /FlateDecode",
      Deflated(alpha));
  const std::string stencilMask = orvtest::StreamObject(
      6, "/Subtype /Image /Width 64 /Height 64 /ImageMask true /Filter /FlateDecode", Deflated(stencil));
  const struct {
    const char* name;
    std::string objects;  // 5 is the picture, 6 its mask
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
  };
  for (const auto& c : cases) {
    const CornerPicture picture = ConvertCornerPicture(scratch, c.name, c.objects);
    if (picture.png.empty()) continue;
    const RgbaPixels ours = ReadTruecolourPng(picture.png);
    ASSERT_EQ(ours.width, kSide) << c.name;
    ASSERT_EQ(ours.height, kSide) << c.name;
    const std::string& peer = picture.peer;
    int wrong = 0;
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        const uint8_t* pixel = &ours.rgba[static_cast<size_t>(y * kSide + x) * 4];
        const auto* expected = reinterpret_cast<const uint8_t*>(&peer[static_cast<size_t>(y * kSide + x) * 3]);
        // pdftoppm smooths the square's edge: two pixels either side of it are left out.
        const bool inside = inSquare(x - 2, y - 2) && inSquare(x + 2, y + 2);
        const bool outside = !inSquare(x, y) && !inSquare(x - 2, y) && !inSquare(x + 2, y) && !inSquare(x, y - 2) &&
                             !inSquare(x, y + 2);
        bool right = true;
        if (inside) {
          right = pixel[3] == 255;
          for (int i = 0; i < 3; ++i) right = right && std::abs(pixel[i] - expected[i]) <= 12;
        } else if (outside) {
          right = pixel[3] == 0 || (pixel[0] == 255 && pixel[1] == 255 && pixel[2] == 255);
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
      {"length-far-too-short", LengthFarTooShort(), kPilots, "8 KB of content under /Length 100"},
      LineAfter("inline-device-n-holding-EI",
                "q 16 0 0 16 72 700 cm BI /W 16 /H 16 /CS /Ink /BPC 8 ID " + SamplesHoldingEI() + "\nEI Q",
                "inline samples holding EI in a DeviceN space the extractor does not read", deviceN),
  };
}

std::vector<orvtest::TextFixture> InlineDataHoldingEI() {
  return {
      LineAfter("inline-gray-holding-EI",
                "q 16 0 0 16 72 700 cm BI /W 16 /H 16 /CS /G /BPC 8 ID " + SamplesHoldingEI() + "\nEI Q",
                "unfiltered inline samples holding EI, not read with pictures off"),
      LineAfter("inline-run-length-holding-EI",
                "q 16 0 0 16 72 700 cm BI /W 16 /H 16 /CS /G /BPC 8 /F /RL ID " + RunLengthLiterals(SamplesHoldingEI()) +
                    "\nEI Q",
                "filtered inline data holding EI, not read with pictures off"),
  };
}

TEST(QuenzorEngine, ContentDamageOtherReadersReadPastKeepsTheText) {
  ExpectLinesKept(ContentFlawsReadPast());
  ExpectLinesKept(InlineDataHoldingEI(), kPdftotext, "no");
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
  };
  ExpectLinesKept(fixtures);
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
  };
}

TEST(QuenzorEngine, TextTheOptionalContentConfigurationHidesIsLeftOut) { ExpectLinesKept(OptionalContentFixtures()); }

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
  };
  for (const auto& c : cases) {
    const fs::path input = scratch / (std::string(c.name) + ".pdf");
    orvtest::WriteFile(
        input, orvtest::MakeSimplePdf(
                   "/CS0 cs " + c.tints + " scn BT /F1 72 Tf 72 600 Td (Rouge) Tj ET",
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
// pdftoppm draws them at their place; each 64 x 64 picture's samples run
// across and down it.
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
  };
  for (const auto& c : cases) {
    const CornerPicture picture = ConvertCornerPicture(scratch, c.name, c.objects);
    if (picture.png.empty()) continue;
    const std::unique_ptr<orv::TBitmap> ours =
        orv::PNGToBitmap({reinterpret_cast<const uint8_t*>(picture.png.data()), picture.png.size()});
    ASSERT_EQ(ours->Width(), kSide) << c.name;
    ASSERT_EQ(ours->Height(), kSide) << c.name;
    const std::string& peer = picture.peer;
    int wrong = 0;
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        const orv::TColor pixel = ours->Pixel(x, y);
        const int mine[3] = {static_cast<int>(pixel & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
                             static_cast<int>((pixel >> 16) & 0xFF)};
        const auto* expected = reinterpret_cast<const uint8_t*>(&peer[static_cast<size_t>(y * kSide + x) * 3]);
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
