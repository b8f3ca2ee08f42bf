#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "EngineCommand.h"
#include "PdfFixture.h"
#include "RtfInspect.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace {

namespace fs = std::filesystem;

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
const char* const kFontResources = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";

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

}  // namespace
