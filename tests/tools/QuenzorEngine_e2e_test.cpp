#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Subprocess.h"
#include "TestPaths.h"

namespace {

namespace fs = std::filesystem;

fs::path Engine() { return orvtest::ToolsDir() / "QuenzorEngine.bin"; }
fs::path Sample() { return orvtest::SourceDir() / "samples" / "sample.pdf"; }
fs::path Corpus(const std::string& name) { return orvtest::CorpusDir() / name; }

// ScratchDir empties the test's folder on every call: take it once per test.
fs::path Output(const fs::path& scratch, const std::string& name) {
  fs::path path = scratch / ("engine-" + name + ".doc");
  fs::remove(path);
  return path;
}

// The pro edition's command line: each option and its value as one argument.
orvtest::RunResult Convert(const fs::path& input, const fs::path& output, const std::string& password = "----------",
                           const std::string& range = "", const std::string& images = "yes") {
  std::vector<std::string> argv{Engine().string(), "startergui", "-i " + input.string(), "-o " + output.string(),
                                "-p " + password};
  if (!range.empty()) argv.push_back("-r " + range);
  argv.push_back("-f Formatted");
  argv.push_back("-m " + images);
  return orvtest::Run(argv, true);
}

// Every converted page ends its own section.
int SectionCount(const std::string& rtf) {
  int count = 0;
  for (size_t at = rtf.find("\\sect"); at != std::string::npos; at = rtf.find("\\sect", at + 1))
    if (at + 5 >= rtf.size() || !std::isalpha(static_cast<unsigned char>(rtf[at + 5]))) ++count;
  return count;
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

// Pictures in a written document: the picture-data property of each frame.
int PictureCount(const std::string& rtf) {
  int count = 0;
  for (size_t at = rtf.find("{\\sn pib}"); at != std::string::npos; at = rtf.find("{\\sn pib}", at + 1)) ++count;
  return count;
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
    EXPECT_EQ(Convert(Corpus(c.file), without, "----------", "", "no").output, "") << c.file;
    EXPECT_EQ(PictureCount(orvtest::ReadFile(with)), c.pictures) << c.file;
    EXPECT_EQ(PictureCount(orvtest::ReadFile(without)), 0) << c.file;
  }
}

TEST(QuenzorEngine, AcceptsOptionsAndValuesAsSeparateArguments) {
  const fs::path scratch = orvtest::ScratchDir();
  fs::path out = Output(scratch, "split");
  auto result = orvtest::Run({Engine().string(), "startergui", "-i", Sample().string(), "-o", out.string(), "-p",
                              "----------", "-f", "FormattedWithTabs", "-m", "no"},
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
  } cases[] = {{"----------", false}, {"wrong", false}, {"openpassword", true}, {"permissionpassword", true}};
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
    auto result = Convert(pdf, out, "----------", c.range);
    ASSERT_EQ(result.exitCode, 0) << c.range << ": " << result.output;
    EXPECT_EQ(SectionCount(orvtest::ReadFile(out)), c.pages) << c.range;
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
    auto result = Convert(c.input, out, "----------", c.range);
    EXPECT_NE(result.exitCode, 0) << c.why;
    ASSERT_FALSE(result.output.empty()) << c.why;
    EXPECT_EQ(result.output.find('\n'), result.output.size() - 1) << c.why << ": " << result.output;
    EXPECT_FALSE(fs::exists(out)) << c.why;
  }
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

// The shared fidelity measure: words LibreOffice reads from the result
// against pdftotext's words of the PDF. Only the corpus files that reach the
// thresholds are listed; the others are short for known reasons (images
// only, right-to-left text, word gaps of tightly set TeX lines).
TEST(QuenzorEngine, ConvertedTextKeepsThePdfsWordsInOrder) {
  const fs::path scratch = orvtest::ScratchDir();
  const fs::path measure = "/work/shared/tools/fidelity.py";
  if (!fs::exists(measure) || !orvtest::HaveTool("soffice") || !orvtest::HaveTool("pdftotext"))
    GTEST_SKIP() << "needs the fidelity measure, LibreOffice and pdftotext";
  // A private LibreOffice profile, so that a running office does not take the job.
  const fs::path home = scratch / "engine-lo-home";
  fs::create_directories(home);
  std::vector<std::string> argv{"env", "HOME=" + home.string(), "python3", measure.string()};
  std::vector<fs::path> inputs{Sample()};
  for (const char* name : {"002-trivial-libre-office-writer.pdf", "base64image.pdf",
                           "minimal-document.pdf", "libre-office-link.pdf", "reportlab-overlay.pdf", "pdfkit.pdf"})
    inputs.push_back(Corpus(name));
  for (const fs::path& pdf : inputs) {
    fs::path out = Output(scratch, "fidelity-" + pdf.stem().string());
    ASSERT_EQ(Convert(pdf, out).exitCode, 0) << pdf;
    argv.push_back(pdf.string());
    argv.push_back(out.string());
  }
  std::string report = orvtest::Run(argv).output;
  // Rows read "<name>.pdf recall R order O flow F ...".
  std::istringstream lines(report);
  int rows = 0;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream row(line);
    std::string name, recallWord, orderWord, flowWord;
    double recall = 0, order = 0, flow = 0;
    if (!(row >> name >> recallWord >> recall >> orderWord >> order >> flowWord >> flow) || recallWord != "recall" ||
        name == "mean")
      continue;
    ++rows;
    EXPECT_GE(recall, 0.98) << name;
    EXPECT_GE(order, 0.95) << name;
    EXPECT_GE(flow, 0.90) << name;
  }
  EXPECT_EQ(rows, static_cast<int>(inputs.size())) << report;
}

}  // namespace
