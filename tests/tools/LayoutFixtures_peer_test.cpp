// PDFs made here whose conversions once lost, repeated or scattered their
// words, read back by LibreOffice: the words in order, the marks they carry
// and the tables of the source's shape.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "EngineCommand.h"
#include "FidelityReport.h"
#include "LayoutFixtures.h"
#include "LibreOffice.h"
#include "PeerRequirement.h"
#include "Subprocess.h"
#include "TestPaths.h"
#include "WordMatch.h"

namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes. A path that cannot be opened yields an empty string.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// pdftotext keeps a ligature glyph's own character (U+FB01); its letters
// are the word a reader searches for.
std::string LigatureLetters(std::string text) {
  static const std::pair<std::string, std::string> kLigatures[] = {
      {"\uFB00", "ff"}, {"\uFB01", "fi"}, {"\uFB02", "fl"}, {"\uFB03", "ffi"}, {"\uFB04", "ffl"}};
  for (const auto& [ligature, letters] : kLigatures) {
    for (size_t at = text.find(ligature); at != std::string::npos; at = text.find(ligature, at))
      text.replace(at, ligature.size(), letters);
  }
  return text;
}

// The text with every run of white space one blank.
std::string FoldedSpace(const std::string& text) {
  // Leading white space adds no blank because folded is still empty. Trailing white space leaves
  // one blank at the end, so "  a \n b  " gives "a b ".
  std::string folded;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
    if (!blank) folded += c;
    else if (!folded.empty() && folded.back() != ' ') folded += ' ';
  }
  return folded;
}

// Whether the words of expected stand in got in their order, other words
// between them allowed.
bool InOrder(const std::vector<std::string>& expected, const std::vector<std::string>& got) {
  // A greedy subsequence match: next counts the expected words seen so far in order. {"a","b"}
  // against {"a","x","b"} reaches 2 and passes. Against {"b","a"} it stops at 1. An empty expected
  // list always passes.
  size_t next = 0;
  for (const std::string& word : got) {
    if (next < expected.size() && word == expected[next]) ++next;
  }
  return next == expected.size();
}

// Each fixture's PDF is written to scratch and converted by the engine. LibreOffice then reads
// back all the conversions as UTF-8 text in one call, and table fidelity is measured for every
// pair before each fixture is checked.
TEST(LayoutFixtures, EachReadsBackWithItsWordsInOrderAndItsTables) {
  if (!orvtest::CanMeasureFidelity()) GTEST_SKIP() << "needs LibreOffice and pdftotext";
  const fs::path scratch = orvtest::ScratchDir() / "layout-fixtures";
  fs::create_directories(scratch);
  std::vector<orvtest::TLayoutFixture> fixtures;
  std::vector<std::pair<fs::path, fs::path>> pairs;
  std::vector<fs::path> documents;
  for (orvtest::TLayoutFixture& fixture : orvtest::LayoutFixtures()) {
    // Skipping a fixture that has no bytes keeps fixtures, pairs and documents at the same
    // indices. The texts returned later depend on that.
    if (fixture.pdf.empty()) {
      std::cout << fixture.name << ": not made (a tool or font it needs is missing)\n";
      orvtest::ReportMissing("a tool or font the fixture " + fixture.name + " needs");
      continue;
    }
    const fs::path pdf = scratch / (fixture.name + ".pdf");
    std::ofstream(pdf, std::ios::binary) << fixture.pdf;
    pairs.emplace_back(pdf, orvtest::ConvertSilently(pdf, scratch));
    documents.push_back(pairs.back().second);
    fixtures.push_back(std::move(fixture));
  }
  if (fixtures.empty()) GTEST_SKIP() << "no fixture could be made";
  const auto texts = orvtest::ConvertWithOffice(documents, "txt:Text (encoded):UTF8");
  const auto rows = orvtest::MeasureFidelity(pairs);
  for (size_t i = 0; i < fixtures.size(); ++i) {
    const orvtest::TLayoutFixture& fixture = fixtures[i];
    SCOPED_TRACE(fixture.name + ": " + fixture.why);
    const std::string text = ReadAll(texts[i]);
    const std::vector<std::string> expected = orvtest::Words(fixture.words);
    const std::vector<std::string> got = orvtest::Words(text);
    EXPECT_EQ(orvtest::WordRecall(expected, got), 1.0) << text;
    EXPECT_TRUE(InOrder(expected, got)) << text;
    // pdftotext reads the source PDF, not the engine's conversion, and only when peerReads is set.
    const std::string peer =
        fixture.peerReads ? orvtest::Run({"pdftotext", pairs[i].first.string(), "-"}).output : std::string();
    if (fixture.peerReads) {
      EXPECT_TRUE(InOrder(expected, orvtest::Words(LigatureLetters(peer)))) << "pdftotext: " << peer;
    }
    for (const std::string& phrase : fixture.phrases) {
      // Phrases are searched for in the folded text, so they must be written with single blanks.
      EXPECT_NE(FoldedSpace(text).find(phrase), std::string::npos) << phrase << " in " << text;
      if (fixture.peerReads) {
        EXPECT_NE(FoldedSpace(peer).find(phrase), std::string::npos) << phrase << " in pdftotext's " << peer;
      }
    }
    if (fixture.onlyThese) {
      // The words must match exactly, in number and in order, with no extra words between them.
      EXPECT_EQ(got, expected) << text;
    }
    // A lead byte and the continuation bytes after it (top bits 10) form one mark. A three-byte
    // dash is therefore searched for whole, never byte by byte.
    for (size_t at = 0; at < fixture.marks.size();) {
      // One UTF-8 character at a time.
      size_t length = 1;
      while (at + length < fixture.marks.size() && (fixture.marks[at + length] & 0xC0) == 0x80) ++length;
      EXPECT_NE(text.find(fixture.marks.substr(at, length)), std::string::npos) << fixture.marks.substr(at, length);
      at += length;
    }
    // Rows are keyed by the PDF's file name. A missing row ends the whole test here, not just this
    // fixture.
    ASSERT_EQ(rows.count(fixture.name + ".pdf"), 1u);
    EXPECT_EQ(rows.at(fixture.name + ".pdf").tables, fixture.tables);
  }
}

}  // namespace
