/*
 * Checks the facade against outside PDF readers run as subprocesses: pdfinfo, mutool, pdftoppm and
 * qpdf. It compares page counts and error codes on open, and compares drawn pictures pixel by
 * pixel. It also runs the render_pages harness binary and compares its printed lines with expected
 * text, once the per-page milliseconds are dropped. Damaged variants are written to the scratch
 * folder, either from the corpus files or from a three-page PDF built in place, and each is
 * checked against whichever peer still reads it. A test skips when a peer tool it needs is not
 * installed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "PeerRendering.h"
#include "PdfFixture.h"
#include "PdxFacade.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace orv::pdx {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The corpus-wide test skips this file because it needs a password; the encrypted-file test opens
// it with each password instead.
constexpr char kEncrypted[] = "libreoffice-writer-password.pdf";
constexpr char kUserPassword[] = "openpassword";
constexpr char kOwnerPassword[] = "permissionpassword";
// Its /Prev points at no section and the objects it lists, the page tree's
// root among them, are overwritten by zeros: peers count its page objects,
// the rebuild from a scan finds no page tree, so it answers damaged.
constexpr char kLostPageTree[] = "unreadablemetadata.pdf";

// The number on a peer's "Pages:" line, -1 when it printed none.
int PagesLine(const orvtest::RunResult& run) {
  // The search includes the newline, so a "Pages:" line is found only after the first line. The
  // offset 7 is the length of "\nPages:". std::stoi skips the blanks before the number, so
  // "\nPages:          4" gives 4.
  const size_t at = run.output.find("\nPages:");
  return at == std::string::npos ? -1 : std::stoi(run.output.substr(at + 7));
}

// "-upw" and the password go on the command line only when a password is given; the default empty
// string opens the file without one.
int PdfinfoPages(const fs::path& file, const std::string& password = "") {
  std::vector<std::string> argv = {"pdfinfo"};
  if (!password.empty()) argv.insert(argv.end(), {"-upw", password});
  argv.push_back(file.string());
  return PagesLine(orvtest::Run(argv));
}

// mutool's info output carries a "Pages:" line too, so the same parser reads both peers.
int MutoolPages(const fs::path& file) { return PagesLine(orvtest::Run({"mutool", "info", file.string()})); }

// The harness's output with the milliseconds of each page line left out.
std::string WithoutTimes(const std::string& output) {
  // Each line gets a newline back, including a last line that had none, so the result can be
  // compared with the expected text row for row.
  std::istringstream lines(output);
  std::string result;
  for (std::string line; std::getline(lines, line);) {
    // A "page " line loses everything after its last blank but keeps the blank. For example "page
    // 2 596x842 13" becomes "page 2 596x842 ", which is why the expected rows end in a space.
    if (line.rfind("page ", 0) == 0) line.erase(line.rfind(' ') + 1);
    result += line + "\n";
  }
  return result;
}

// The number after "LastError " on the first line, empty when missing.
std::string LastErrorOf(const std::string& output) {
  const std::string prefix = "LastError ";
  // Only a first line that begins with the prefix counts; output that starts with anything else
  // gives an empty string, which fails every allowed code.
  if (output.rfind(prefix, 0) != 0) return {};
  // When there is no newline, find returns npos, so the substring runs to the end of the output.
  return output.substr(prefix.size(), output.find('\n') - prefix.size());
}

fs::path RenderPages() { return orvtest::BinaryDir() / "bench" / "render_pages"; }

orvtest::RunResult RunRenderPages(std::vector<std::string> arguments) {
  // The harness path is put first, as argv[0], ahead of the caller's options and files.
  arguments.insert(arguments.begin(), RenderPages().string());
  return orvtest::Run(arguments, false, {}, 120s);
}

// Every corpus file except the encrypted one must open with the page count pdfinfo prints. The
// file with the lost page tree is expected to fail instead.
TEST(PdxFacadePeers, EveryCorpusFileOpensWithPdfinfosPageCount) {
  if (!orvtest::HaveTool("pdfinfo")) GTEST_SKIP() << "pdfinfo missing";
  for (const fs::path& file : orvtest::CorpusFiles()) {
    const std::string name = file.filename().string();
    if (name == kEncrypted) continue;
    TPdxFacade facade;
    const int32_t opened = facade.OpenDocumentFile(file.string(), "");
    if (name == kLostPageTree) {
      EXPECT_EQ(opened, 0) << name;
      EXPECT_EQ(facade.LastError(), kPdxErrorUnreadable) << name;
      // A failed open does not replace the selection, so the facade still holds its blank one-page
      // document.
      EXPECT_EQ(facade.CountPages(), 1) << name << ": the blank document stays selected";
      continue;
    }
    EXPECT_EQ(opened, 1) << name;
    EXPECT_EQ(facade.LastError(), kPdxErrorNone) << name;
    EXPECT_EQ(facade.CountPages(), PdfinfoPages(file)) << name;
  }
}

TEST(PdxFacadePeers, AnEncryptedFileNeedsTheUserOrTheOwnerPassword) {
  const fs::path file = orvtest::CorpusDir() / kEncrypted;
  if (!fs::exists(file) || !orvtest::HaveTool("pdfinfo")) GTEST_SKIP() << "corpus file or pdfinfo missing";
  // The reference count comes from pdfinfo reading the file with the user password.
  const int pages = PdfinfoPages(file, kUserPassword);
  struct Row {
    std::string password;
    int32_t result, error;
    const char* why;
  };
  const Row rows[] = {
      {"", 0, kPdxErrorPassword, "no password"},
      {"wrong", 0, kPdxErrorPassword, "a wrong password"},
      {kUserPassword, 1, kPdxErrorNone, "the user password"},
      {kOwnerPassword, 1, kPdxErrorNone, "the owner password"},
  };
  // One facade serves every row, so the failing opens come first and the later rows show that a
  // good password still opens after a refused one.
  TPdxFacade facade;
  for (const Row& row : rows) {
    EXPECT_EQ(facade.OpenDocumentFile(file.string(), row.password), row.result) << row.why;
    EXPECT_EQ(facade.LastError(), row.error) << row.why;
    // The page count is checked only for rows where the open succeeds; a refused open leaves the
    // earlier selection in place.
    if (row.result == 1) {
      EXPECT_EQ(facade.CountPages(), pages) << row.why;
    }
  }
}

// Cut short, cut in the middle of the cross-reference, or with a run of
// bytes overwritten in the middle.
std::vector<std::pair<std::string, std::string>> Damaged(const std::string& text) {
  // 64 bytes from the middle on are overwritten with 0xFF minus i mod 7, for example 0xFD at i =
  // 100. The bound on the size stops the loop early on files shorter than that run.
  std::string overwritten = text;
  for (size_t i = overwritten.size() / 2; i < overwritten.size() / 2 + 64 && i < overwritten.size(); ++i)
    overwritten[i] = static_cast<char>(0xFF - i % 7);
  // Without any "xref" text, only the first 10 bytes are kept. Otherwise the file is cut 20 bytes
  // past the start of the last "xref" found.
  const size_t xref = text.rfind("xref");
  return {
      {"half", text.substr(0, text.size() / 2)},
      {"tail", text.substr(0, text.size() > 40 ? text.size() - 40 : 0)},
      {"xref", xref == std::string::npos ? text.substr(0, 10) : text.substr(0, xref + 20)},
      {"overwritten", overwritten},
  };
}

// Each damaged variant must neither hang nor die from a signal, and must exit with 0 or 1. The
// harness must report LastError 0, 401 (as for a missing file) or 404 (as for an encrypted file
// opened without a password).
TEST(PdxFacadePeers, DamagedFilesAnswerUnreadableOrOpenThroughTheHarness) {
  const fs::path dir = orvtest::ScratchDir();
  for (const fs::path& file : orvtest::CorpusFiles()) {
    for (const auto& [kind, text] : Damaged(orvtest::ReadFile(file))) {
      const fs::path damaged = dir / (file.stem().string() + "-" + kind + ".pdf");
      orvtest::WriteFile(damaged, text);
      // The harness draws each damaged file at 10 DPI into the "out" folder.
      const orvtest::RunResult run = RunRenderPages({"-r", "10", damaged.string(), (dir / "out").string()});
      const std::string what = damaged.filename().string();
      EXPECT_FALSE(run.timedOut) << what;
      EXPECT_EQ(run.signal, 0) << what;
      EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1) << what;
      const std::string error = LastErrorOf(run.output);
      EXPECT_TRUE(error == "0" || error == "401" || error == "404") << what << ": " << run.output;
      // The output folder and the damaged file are removed before the next variant, so no picture
      // is left over from one file to the next.
      fs::remove_all(dir / "out");
      fs::remove(damaged);
    }
  }
}

// Each row runs the harness once and compares its exit code and its text, with timings dropped.
TEST(PdxFacadePeers, TheHarnessShowsOpensPagesAndPictures) {
  const fs::path out = orvtest::ScratchDir();
  const fs::path encrypted = orvtest::CorpusDir() / kEncrypted;
  const fs::path fourPages = orvtest::CorpusDir() / "pdflatex-4-pages.pdf";
  const fs::path rotated = orvtest::CorpusDir() / "habibi-rotated.pdf";
  struct Row {
    std::vector<std::string> arguments;
    int exitCode;
    std::string output;
    const char* why;
  };
  // A4 is 595.28 by 841.89 points; at 72 DPI, rounded up, that is 596x842. The rotated page, at
  // the default 96 DPI and turned, is 841.89·96/72 = 1122.5 → 1123 wide and 595.28·96/72 = 793.7 →
  // 794 high. Asking for pages 4 to 5 of a 4-page file exits with 1 after drawing only page 4. Its
  // line still prints, but the expected text has no page line for it.
  const Row rows[] = {
      {{encrypted.string()}, 1, "LastError 404\n", "no password"},
      {{"-p", kOwnerPassword, encrypted.string()}, 0, "LastError 0\nPages 1\n", "the owner password"},
      {{(out / "missing.pdf").string()}, 1, "LastError 401\n", "a missing file"},
      {{"-r", "72", "-f", "2", "-l", "3", fourPages.string(), out.string()}, 0,
       "LastError 0\nPages 4\npage 2 596x842 \npage 3 596x842 \n", "pages 2 to 3 of A4 at 72 DPI, rounded up"},
      {{"-r", "72", "-f", "4", "-l", "5", fourPages.string(), out.string()}, 1, "LastError 0\nPages 4\n",
       "a page past the end"},
      {{"-l", "1", rotated.string(), out.string()}, 0, "LastError 0\nPages 4\npage 1 1123x794 \n",
       "a page turned by /Rotate at 96 DPI"},
  };
  for (const Row& row : rows) {
    orvtest::RunResult run = RunRenderPages(row.arguments);
    EXPECT_EQ(run.exitCode, row.exitCode) << row.why;
    EXPECT_EQ(WithoutTimes(run.output), row.output) << row.why;
  }
  EXPECT_TRUE(fs::exists(out / "page-2.bmp"));
  // The size is a 54-byte header plus 842 rows of 596·3 = 1788 bytes. 1788 is a multiple of 4, so
  // the rows need no padding, and the total is 1,505,550 bytes.
  EXPECT_EQ(fs::file_size(out / "page-2.bmp"), 54u + 596u * 3 * 842) << "a 24-bit BMP of the page";
}

}  // namespace
}  // namespace orv::pdx

namespace orv::pdx {
namespace {

// Three pages of shapes; page 1 differs from the others.
std::string ThreePagePdf() {
  // Page 1 draws a red and a blue rectangle and a black line. Pages 2 and 3 share content stream
  // 7, a green square. The {{xref}}, {{size}} and {{startxref}} placeholders are filled by
  // FillPdfTemplate.
  return orvtest::FillPdfTemplate(
      "%PDF-1.4\n"
      "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
      "2 0 obj\n<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 /MediaBox [0 0 200 150] >>\nendobj\n"
      "3 0 obj\n<< /Type /Page /Parent 2 0 R /Contents 6 0 R /Resources << >> >>\nendobj\n"
      "4 0 obj\n<< /Type /Page /Parent 2 0 R /Contents 7 0 R /Resources << >> >>\nendobj\n"
      "5 0 obj\n<< /Type /Page /Parent 2 0 R /Contents 7 0 R /Resources << >> >>\nendobj\n" +
      orvtest::StreamObject(6, "", "1 0 0 rg 10 10 120 60 re f 0 0 1 rg 60 50 100 80 re f 0 g 4 w 10 140 m 190 20 l S") +
      orvtest::StreamObject(7, "", "0 1 0 rg 20 20 50 50 re f") +
      "{{xref}}trailer\n<< /Size {{size}} /Root 1 0 R >>\nstartxref\n{{startxref}}\n%%EOF\n");
}

// The last "/Key N" of the text (trailers and cross-reference streams).
std::string LastNumberAfter(const std::string& text, const std::string& key) {
  // A match followed by a blank is preferred; the bare key is the fallback. For "/Root 1 0 R" the
  // digits read are "1", and for "/Size 8" they are "8".
  size_t at = text.rfind(key + " ");
  if (at == std::string::npos) at = text.rfind(key);
  at += key.size();
  while (at < text.size() && text[at] == ' ') ++at;
  size_t end = at;
  while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
  return text.substr(at, end - at);
}

// Every object a few or many bytes after where the cross-reference says,
// by a comment after the header; startxref still names its section.
std::string ObjectsShifted(const std::string& text, size_t bytes) {
  // The comment line is inserted right after the header line. It is bytes long in total: "%",
  // bytes − 2 x's and a newline, so 700 gives 1 + 698 + 1. Every object moves by that amount,
  // while the table offsets stay as they were.
  const size_t line = text.find('\n') + 1;
  std::string shifted = text;
  shifted.insert(line, "%" + std::string(bytes - 2, 'x') + "\n");
  // startxref is moved by the same count, so it still finds the table, whose entries now point
  // short of their objects.
  return orvtest::WithStartXRef(shifted, orvtest::StartXRef(text) + static_cast<int64_t>(bytes));
}

// Every table entry in use says its object starts some bytes later than it
// does (inside its header).
std::string EntriesMoved(const std::string& text, int bytes) {
  std::string moved = text;
  // Each in-use entry with generation 00000 has its 10-digit offset just before " 00000 n". The at
  // ≥ 10 check keeps the read inside the text.
  for (size_t at = moved.find(" 00000 n"); at != std::string::npos && at >= 10; at = moved.find(" 00000 n", at + 1)) {
    const std::string offset = std::to_string(std::stoll(moved.substr(at - 10, 10)) + bytes);
    // The new offset is zero-padded back to 10 digits, so the table keeps its fixed width. For
    // example "0000000009" moved by 2 becomes "0000000011".
    moved.replace(at - 10, 10, std::string(10 - offset.size(), '0') + offset);
  }
  return moved;
}

// An incremental update that adds an Info dictionary and whose /Prev points
// 200 bytes before the older section (blanks put in before that section).
std::string UpdateWithPrevBefore(const std::string& text) {
  // The added object takes the number equal to the old /Size, and the new trailer keeps the old
  // /Root.
  const int size = std::stoi(LastNumberAfter(text, "/Size"));
  const std::string root = LastNumberAfter(text, "/Root");
  const int64_t older = orvtest::StartXRef(text);
  std::string pdf = text;
  // 200 bytes (199 blanks and a newline) go in at the old section's offset. That section now
  // starts 200 bytes later, while /Prev below still names the old offset.
  pdf.insert(static_cast<size_t>(older), std::string(199, ' ') + "\n");
  const size_t object = pdf.size();
  pdf += std::to_string(size) + " 0 obj\n<< /Producer (update) >>\nendobj\n";
  const size_t xref = pdf.size();
  char entry[32];
  // %010zu gives the 10-digit offset; with " 00000 n \n" each entry is 20 bytes long.
  std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", object);
  pdf += "xref\n" + std::to_string(size) + " 1\n" + entry + "trailer\n<< /Size " + std::to_string(size + 1) +
         " /Root " + root + " 0 R /Info " + std::to_string(size) + " 0 R /Prev " + std::to_string(older) +
         " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

// One way of damaging a file's cross-reference: its name, the function that returns the damaged
// text, and which peer can read the result.
struct DamagedKind {
  const char* name;
  std::string (*damage)(const std::string&);
  // pdfinfo reads it also when the objects are in object streams; where it
  // refuses those, mutool is the peer.
  bool popplerReadsStreams;
};

// The damages are: cut before startxref, so there is no startxref or %%EOF; startxref aimed at
// object 1; an update whose /Prev lands early; entries 2 bytes off; and every object 700 bytes
// late.
const DamagedKind kRepairedKinds[] = {
    {"no-startxref-no-eof", [](const std::string& t) { return t.substr(0, t.rfind("startxref")); }, false},
    {"startxref-on-an-object",
     [](const std::string& t) { return orvtest::WithStartXRef(t, static_cast<int64_t>(t.find("1 0 obj"))); }, false},
    {"prev-before-older-section", UpdateWithPrevBefore, true},
    {"offsets-a-few-bytes-off", [](const std::string& t) { return EntriesMoved(t, 2); }, false},
    {"offsets-far-off", [](const std::string& t) { return ObjectsShifted(t, 700); }, false},
};

// The file as written, and rewritten by qpdf with a cross-reference stream
// and object streams.
std::vector<std::pair<std::string, std::string>> RepairSources(const fs::path& dir) {
  // qpdf's exit status is not checked; the %%EOF assertion in the test catches a missing or
  // partial rewrite.
  const std::string table = ThreePagePdf();
  orvtest::WriteFile(dir / "source.pdf", table);
  orvtest::Run({"qpdf", "--object-streams=generate", (dir / "source.pdf").string(), (dir / "streams.pdf").string()});
  return {{"table", table}, {"streams", orvtest::ReadFile(dir / "streams.pdf")}};
}

TEST(PdxFacadePeers, DamagedCrossReferencesOpenAndDrawLikeThePeers) {
  for (const char* tool : {"pdfinfo", "pdftoppm", "mutool", "qpdf"})
    if (!orvtest::HaveTool(tool)) GTEST_SKIP() << tool << " missing";
  const fs::path dir = orvtest::ScratchDir();
  for (const auto& [source, text] : RepairSources(dir)) {
    ASSERT_NE(text.find("%%EOF"), std::string::npos) << source;
    for (const DamagedKind& kind : kRepairedKinds) {
      const fs::path file = dir / (source + "-" + kind.name + ".pdf");
      orvtest::WriteFile(file, kind.damage(text));
      // mutool is the peer only for the object-stream source, and only for damages that pdfinfo
      // refuses there.
      const bool mutool = source == "streams" && !kind.popplerReadsStreams;
      const std::string what = file.filename().string() + (mutool ? " against mutool" : " against poppler");
      const int pages = mutool ? MutoolPages(file) : PdfinfoPages(file);
      // The peer must find all 3 pages; otherwise there is nothing to compare the facade with.
      ASSERT_EQ(pages, 3) << what << ": the peer reads the damaged file";
      TPdxFacade facade;
      EXPECT_EQ(facade.OpenDocumentFile(file.string(), ""), 1) << what;
      EXPECT_EQ(facade.LastError(), kPdxErrorNone) << what;
      EXPECT_EQ(facade.CountPages(), pages) << what;
      // Both pictures are drawn at 72 DPI and compared through ComparePixels and MatchesReference.
      const orvtest::RgbImage ours = orvtest::FacadePicture(file, 72);
      const orvtest::RgbImage peer = orvtest::PeerPicture(mutool ? "mutool" : "pdftoppm", file, 72);
      ASSERT_GT(peer.width, 0) << what << ": the peer draws the page";
      EXPECT_TRUE(orvtest::MatchesReference(orvtest::ComparePixels(ours, peer))) << what;
      // Zero channel bytes come from the black line and the pure red and blue rectangles on page
      // 1. A picture without any means the content was not drawn.
      EXPECT_GT(std::count(ours.rgb.begin(), ours.rgb.end(), 0), 0) << what << ": page 1's shapes are drawn";
    }
  }
}

// mutool and qpdf read these; the facade opens them with mutool's page count
// and draws their first page as mutool does (a page turned by an inherited
// real /Rotate among them).
TEST(PdxFacadePeers, FlawsOtherReadersReadPastOpenAndDrawLikeMutool) {
  if (!orvtest::HaveTool("mutool")) GTEST_SKIP() << "mutool missing";
  const fs::path dir = orvtest::ScratchDir();
  // Each fixture is written out, mutool's page count is taken as the reference, and the facade's
  // picture at 36 DPI is compared with mutool's.
  for (const orvtest::TextFixture& f : orvtest::FlawsOtherReadersReadPast()) {
    const fs::path file = dir / (f.name + ".pdf");
    orvtest::WriteFile(file, f.pdf);
    const int pages = MutoolPages(file);
    ASSERT_GT(pages, 0) << f.name << ": mutool reads the file";
    TPdxFacade facade;
    EXPECT_EQ(facade.OpenDocumentFile(file.string(), ""), 1) << f.name;
    EXPECT_EQ(facade.LastError(), kPdxErrorNone) << f.name << ": " << f.why;
    EXPECT_EQ(facade.CountPages(), pages) << f.name;
    const orvtest::RgbImage ours = orvtest::FacadePicture(file, 36);
    const orvtest::RgbImage peer = orvtest::PeerPicture("mutool", file, 36);
    EXPECT_TRUE(orvtest::MatchesReference(orvtest::ComparePixels(ours, peer))) << f.name << ": " << f.why;
  }
}

// pdfinfo refuses each of these. A file holding a catalog with a page tree
// opens from it whatever became of its trailer, as mutool opens a file
// without one; without a catalog it stays unreadable.
TEST(PdxFacadePeers, FilesWithoutACatalogStayUnreadable) {
  if (!orvtest::HaveTool("pdfinfo")) GTEST_SKIP() << "pdfinfo missing";
  const fs::path dir = orvtest::ScratchDir();
  const std::string pdf = ThreePagePdf();
  // The body is kept, so the old startxref offset still finds the table; only /Root is missing
  // from the trailer.
  const std::string withoutRoot = pdf.substr(0, pdf.find("trailer")) + "trailer\n<< /Size 8 >>\nstartxref\n" +
                                  std::to_string(orvtest::StartXRef(pdf)) + "\n%%EOF\n";
  std::string withoutCatalog = withoutRoot;
  // 14 is the length of "/Type /Catalog", so object 1 keeps its /Pages but no longer has a type.
  withoutCatalog.erase(withoutCatalog.find("/Type /Catalog"), 14);
  const struct {
    const char* name;
    std::string text;
    // For a row with pages greater than 0, the open must return 1 with that page count. For 0, the
    // open must return 0 and the count stays 1 from the blank document.
    int pages;  // 0: unreadable, the blank document stays selected
  } rows[] = {
      {"header-only", "%PDF-1.4\n%%EOF\n", 0},
      {"no-objects", "%PDF-1.4\ntrailer\n<< /Size 3 /Root 1 0 R >>\nstartxref\n9\n%%EOF\n", 0},
      {"trailer-without-root-nor-catalog", withoutCatalog, 0},
      {"no-trailer-anywhere", pdf.substr(0, pdf.find("trailer")), 3},
      {"trailer-without-root", withoutRoot, 3},
  };
  for (const auto& row : rows) {
    const fs::path file = dir / (std::string(row.name) + ".pdf");
    orvtest::WriteFile(file, row.text);
    // Each row must first be one that pdfinfo refuses.
    ASSERT_EQ(PdfinfoPages(file), -1) << row.name << ": the peer refuses it";
    TPdxFacade facade;
    EXPECT_EQ(facade.OpenDocumentFile(file.string(), ""), row.pages > 0 ? 1 : 0) << row.name;
    EXPECT_EQ(facade.CountPages(), row.pages > 0 ? row.pages : 1) << row.name;
    // Only unreadable rows go on to the harness, which must exit with 1 and print nothing but
    // "LastError 401".
    if (row.pages > 0) continue;
    const orvtest::RunResult run = RunRenderPages({"-r", "10", file.string(), (dir / "out").string()});
    EXPECT_FALSE(run.timedOut) << row.name;
    EXPECT_EQ(run.exitCode, 1) << row.name;
    EXPECT_EQ(run.output, "LastError 401\n") << row.name;
  }
}

}  // namespace
}  // namespace orv::pdx
