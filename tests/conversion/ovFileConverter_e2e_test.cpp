/*
 * Runs whole PDF-to-document conversions through TovPDFConverter and checks the events raised, the
 * files written and the way conversions fail. Hook records progress phases, job starts and job
 * ends into a TEventLog that the handlers capture by reference, so the log must outlive every
 * conversion. Damaged thirty-page fixtures are written into the scratch folder before use. Each
 * test sets the page range in the output settings before ConvertFile. Several run a second
 * conversion on the same converter to show that a failure leaves it usable.
 */
#include "ovFileConverter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "Exception.h"
#include "PdfFixture.h"
#include "TestPaths.h"
#include "ovPDFConverter.h"
#include "ovTypes.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

fs::path FourPages() { return orvtest::CorpusDir() / "pdflatex-4-pages.pdf"; }

// Page counts start at -1 so that a job event which never fires can be told apart from one that
// reports 0.
struct TEventLog {
  std::vector<int> phases;
  int startJobs = 0;
  int endJobs = 0;
  int pagesConverted = -1;
  int pagesInRange = -1;
  std::string reportedOutput;
};

void Hook(TovPDFConverter& converter, TEventLog& log) {
  converter.SetOnProgress([&](TovFileConverter*, TovProgressEventArgs& args) { log.phases.push_back(args.ProgressPhase); });
  converter.SetOnStartJob([&](TovFileConverter*, TovStartJobEventArgs& args) {
    ++log.startJobs;
    log.pagesInRange = args.PagesInRange;
  });
  converter.SetOnEndJob([&](TovFileConverter*, TovEndJobEventArgs& args) {
    ++log.endJobs;
    log.pagesConverted = args.PagesConverted;
    log.reportedOutput = args.OutputFileName;
  });
}

TEST(FileConverter, RangeOfTwoPagesRaisesTwoProgressPairsAndWritesUnderRtf) {
  TovPDFConverter converter(nullptr);
  TEventLog log;
  Hook(converter, log);
  // Two pages give the phases 0 then 1, once for each page.
  converter.GetOutputSettings().SetPageRange("2-3");
  fs::path out = orvtest::ScratchDir() / "converter-range";
  // The old file is removed so that its existence afterwards proves this run wrote it.
  fs::remove(out.string() + ".rtf");
  converter.ConvertFile(FourPages().string(), "", out.string());
  EXPECT_EQ(log.phases, (std::vector<int>{0, 1, 0, 1}));
  EXPECT_EQ(log.pagesInRange, 2);
  EXPECT_EQ(log.pagesConverted, 2);
  EXPECT_EQ(log.reportedOutput, out.string()) << "events report the name as passed";
  // The name passed has no extension, so the converter adds .rtf, while the events keep the name
  // as passed.
  EXPECT_EQ(converter.GetOutputFileName(), out.string() + ".rtf");
  EXPECT_TRUE(fs::exists(out.string() + ".rtf"));
  // A second conversion on the same component works with fresh objects.
  converter.ConvertFile(FourPages().string(), "", out.string());
  EXPECT_EQ(log.endJobs, 2);
}

TEST(FileConverter, RangeWithoutPagesFailsWithoutEndingTheJob) {
  TovPDFConverter converter(nullptr);
  TEventLog log;
  Hook(converter, log);
  // A reversed range admits no page, so the job starts but fails before any progress.
  converter.GetOutputSettings().SetPageRange("3-1");
  fs::path out = orvtest::ScratchDir() / "converter-empty.doc";
  fs::remove(out);
  EXPECT_THROW(converter.ConvertFile(FourPages().string(), "", out.string()), EPDFProcessor);
  EXPECT_EQ(log.startJobs, 1);
  EXPECT_EQ(log.endJobs, 0);
  EXPECT_TRUE(log.phases.empty());
  EXPECT_FALSE(fs::exists(out));
  // The failed conversion released its objects: the next one runs normally.
  converter.GetOutputSettings().SetPageRange("1");
  converter.ConvertFile(FourPages().string(), "", out.string());
  EXPECT_TRUE(fs::exists(out));
}

// A fixture of thirty pages of text whose page 12 has a damaged entry.
fs::path DamagedPageOfThirty(const fs::path& folder, const std::string& name) {
  const fs::path pdf = folder / (name + ".pdf");
  // Writes the fixture whose name matches; with no match nothing is written, which the caller's
  // existence check catches.
  for (const orvtest::TextFixture& f : orvtest::FlawsOtherReadersReadPast())
    if (f.name == name) orvtest::WriteFile(pdf, f.pdf);
  return pdf;
}

// Page 12 of 30 is left out only when its content cannot be reached, and
// the pages around it converted; a range of that page alone fails with its
// error, not as a range without pages. A page whose /MediaBox, /CropBox or
// /Rotate cannot be read falls back on what can and is converted.
TEST(FileConverter, OnlyAPageWhoseContentCannotBeReachedIsLeftOut) {
  const fs::path scratch = orvtest::ScratchDir();
  // converted is how many of pages 11 to 13 come out; alone is the error expected for page 12 by
  // itself, and is empty when that page converts.
  const struct {
    const char* name;
    int converted;
    const char* alone;
  } cases[] = {
      {"unreachable-contents-of-thirty", 2, "Bad Page object"},
      {"one-bad-page-of-thirty", 3, ""},
      {"one-bad-crop-box-of-thirty", 3, ""},
      {"one-bad-rotate-of-thirty", 3, ""},
  };
  for (const auto& c : cases) {
    const std::string name = c.name;
    const fs::path pdf = DamagedPageOfThirty(scratch, name);
    ASSERT_TRUE(fs::exists(pdf)) << name;
    TovPDFConverter converter(nullptr);
    TEventLog log;
    Hook(converter, log);
    converter.GetOutputSettings().SetPageRange("11-13");
    // message stays empty unless a conversion throws, and the second try overwrites it only when
    // it fails.
    std::string message;
    try {
      converter.ConvertFile(pdf.string(), "", (scratch / "around.doc").string());
    } catch (const EPDFProcessor& error) {
      message = error.what();
    }
    EXPECT_EQ(message, "") << name;
    EXPECT_EQ(log.pagesInRange, 3) << name;
    EXPECT_EQ(log.pagesConverted, c.converted) << name;
    converter.GetOutputSettings().SetPageRange("12");
    // Removed first so the file's presence reflects only the single-page run.
    fs::remove(scratch / "alone.doc");
    try {
      converter.ConvertFile(pdf.string(), "", (scratch / "alone.doc").string());
    } catch (const EPDFProcessor& error) {
      message = error.what();
    }
    EXPECT_EQ(message, c.alone) << name;
    // The document exists exactly when page 12 alone converted.
    EXPECT_EQ(fs::exists(scratch / "alone.doc"), message.empty()) << name;
  }
}

// The converter says when its pages are done, before the document is
// written, also when the range holds a damaged page it leaves out; a
// handler that fails there leaves the old document as it was.
TEST(FileConverter, TheEndOfThePagesComesOnceBeforeTheDocumentIsWritten) {
  const fs::path scratch = orvtest::ScratchDir();
  const fs::path pdf = DamagedPageOfThirty(scratch, "unreachable-contents-of-thirty");
  const fs::path out = scratch / "out.doc";
  struct Case {
    const char* range;
    bool failAtTheEnd;
    const char* why;
  };
  const Case cases[] = {
      {"11-12", false, "the damaged page ends the range"},
      {"12-13", false, "the damaged page opens the range"},
      {"1-3", false, "no damaged page"},
      {"11-12", true, "a handler that fails at the end of the pages"},
  };
  for (const Case& c : cases) {
    // Each case starts from a file holding "old", so an early write would show in the handler.
    orvtest::WriteFile(out, "old");
    TovPDFConverter converter(nullptr);
    int pagesEnded = 0;
    std::vector<int> pagesEndedAtTheEnd;
    std::vector<std::string> documentAtTheEnd;
    converter.SetOnEndPage([&](TovFileConverter*, TovPageEventArgs&) { ++pagesEnded; });
    converter.SetOnEndPages([&](TovFileConverter*, TovConverterEventArgs&) {
      pagesEndedAtTheEnd.push_back(pagesEnded);
      // Reads the output during the end-of-pages event; it must still hold the old text.
      documentAtTheEnd.push_back(orvtest::ReadFile(out));
      if (c.failAtTheEnd) throw EPDFProcessor("stopped");
    });
    converter.GetOutputSettings().SetPageRange(c.range);
    if (c.failAtTheEnd) {
      EXPECT_THROW(converter.ConvertFile(pdf.string(), "", out.string()), EPDFProcessor) << c.why;
    } else {
      converter.ConvertFile(pdf.string(), "", out.string());
    }
    // Counting the pages seen when the event fires proves that it comes once, after the last page.
    EXPECT_EQ(pagesEndedAtTheEnd, std::vector<int>{pagesEnded}) << c.why << ": once, after every page";
    EXPECT_EQ(documentAtTheEnd, std::vector<std::string>{"old"}) << c.why << ": before the document is written";
    // Without a failing handler the file becomes RTF; when the handler throws, the old text is
    // left in place.
    EXPECT_EQ(orvtest::ReadFile(out).starts_with("{\\rtf"), !c.failAtTheEnd) << c.why;
  }
}

TEST(FileConverter, OutputNamingAFolderFailsBeforeTheJobAndWritesNothingBesideIt) {
  TovPDFConverter converter(nullptr);
  TEventLog log;
  Hook(converter, log);
  const fs::path folder = orvtest::ScratchDir() / "converter-folder";
  fs::create_directories(folder);
  fs::remove(folder.string() + ".rtf");
  // A folder as output raises before any job starts, and no file appears beside it.
  EXPECT_THROW(converter.ConvertFile(FourPages().string(), "", folder.string()), TException);
  EXPECT_EQ(log.startJobs, 0);
  EXPECT_FALSE(fs::exists(folder.string() + ".rtf"));
  EXPECT_TRUE(fs::is_directory(folder));
}

TEST(FileConverter, PasswordHandlerSuppliesTheMissingPassword) {
  const fs::path pdf = orvtest::CorpusDir() / "libreoffice-writer-password.pdf";
  fs::path out = orvtest::ScratchDir() / "converter-password.doc";
  struct {
    std::string supplied;
    bool opens;
  } cases[] = {{"openpassword", true}, {"nonsense", false}};
  for (const auto& c : cases) {
    TovPDFConverter converter(nullptr);
    int asked = 0;
    // The handler is asked once per conversion; a wrong password then fails with EPDFProcessor.
    converter.SetOnNeedPassword([&](void*, std::string& password) {
      ++asked;
      password = c.supplied;
    });
    if (c.opens)
      EXPECT_NO_THROW(converter.ConvertFile(pdf.string(), "", out.string()));
    else
      EXPECT_THROW(converter.ConvertFile(pdf.string(), "", out.string()), EPDFProcessor);
    EXPECT_EQ(asked, 1) << c.supplied;
  }
}

}  // namespace
}  // namespace orv
