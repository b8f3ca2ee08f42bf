/*
 * Checks the batch list's free functions against tables of cases, and each case carries the reason
 * printed when an expectation fails. Sizes, list-file text, list-file names and paired statuses
 * are pure mappings of strings and enums. Only the folder test touches the disk, in the scratch
 * folder that the test paths give.
 */
#include "BatchList.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "TestPaths.h"

namespace {

TEST(BatchList, SizeTextUsesWholeUnitsRoundingHalvesToEven) {
  struct Case {
    uint64_t bytes;
    const char* expected;
    const char* why;
  };
  const Case cases[] = {
      {0, "0", "an empty file"},
      {1023, "1023", "below a kilobyte: the number alone"},
      {1024, "1 KB", "exactly one kilobyte"},
      {1536, "2 KB", "1.5 rounds to the even 2"},
      {2560, "2 KB", "2.5 rounds to the even 2"},
      {1048575, "1024 KB", "one byte short of a megabyte stays in kilobytes"},
      {1048576, "1 MB", "exactly one megabyte"},
      {5u * 1048576 / 2, "2 MB", "2.5 MB rounds to the even 2"},
  };
  for (const Case& c : cases) EXPECT_EQ(orv::SizeText(c.bytes), c.expected) << c.why;
}

// Writing ends every path with CR LF, the last one included. Reading accepts CR LF, LF or CR
// alone, and it keeps empty lines and lines that are not PDFs.
TEST(BatchList, ListFileWritesCrLfAfterEveryPathAndReadsAnyLineEnd) {
  EXPECT_EQ(orv::ListFileText({"/a/one.pdf", "/b/two.pdf", "/c/three.pdf"}),
            "/a/one.pdf\r\n/b/two.pdf\r\n/c/three.pdf\r\n");
  EXPECT_EQ(orv::ListFileText({}), "");
  struct Case {
    const char* text;
    std::vector<std::string> lines;
    const char* why;
  };
  // LF followed by CR is not a pair, so the nothing between them is an empty line; only CR
  // followed by LF counts as one line end.
  const Case cases[] = {
      {"a.pdf\r\nb.pdf\r\n", {"a.pdf", "b.pdf"}, "CR LF, as written"},
      {"a.pdf\nb.pdf", {"a.pdf", "b.pdf"}, "LF, the last line without an end"},
      {"a.pdf\rb.pdf\r", {"a.pdf", "b.pdf"}, "CR alone"},
      {"a.pdf\r\n\r\nnotes.doc\nb.pdf", {"a.pdf", "", "notes.doc", "b.pdf"}, "empty and other lines stay for the job"},
      {"a.pdf\n\rb.pdf", {"a.pdf", "", "b.pdf"}, "LF then CR is two line ends"},
      {"", {}, "an empty file"},
  };
  for (const Case& c : cases) EXPECT_EQ(orv::ListFileLines(c.text), c.lines) << c.why;
}

// ".lst" is added unless the name already ends in it, in any letter case; a name with another
// extension keeps it and gets ".lst" after it.
TEST(BatchList, ListFileNameGetsTheExtensionOnce) {
  struct Case {
    const char* chosen;
    const char* expected;
  };
  const Case cases[] = {{"/tmp/list", "/tmp/list.lst"},
                        {"/tmp/list.lst", "/tmp/list.lst"},
                        {"/tmp/LIST.LST", "/tmp/LIST.LST"},
                        {"/tmp/list.txt", "/tmp/list.txt.lst"}};
  for (const Case& c : cases) EXPECT_EQ(orv::ListFileName(c.chosen), c.expected) << c.chosen;
}

// Each waiting or finished status has a with-password twin; BaseStatus maps a twin back to its
// plain form and leaves a plain status as it is.
TEST(BatchList, StatusesPairWithAndWithoutPassword) {
  EXPECT_EQ(orv::WaitingStatus(false), orv::ItemStatus::Waiting);
  EXPECT_EQ(orv::WaitingStatus(true), orv::ItemStatus::WaitingWithPassword);
  EXPECT_EQ(orv::BaseStatus(orv::ItemStatus::UnsuccessfulWithPassword), orv::ItemStatus::Unsuccessful);
  EXPECT_EQ(orv::BaseStatus(orv::ItemStatus::Successful), orv::ItemStatus::Successful);
}

TEST(BatchList, FolderGivesItsOwnPdfFilesOnly) {
  namespace fs = std::filesystem;
  const fs::path folder = orvtest::ScratchDir() / "folder";
  fs::create_directories(folder / "sub");
  // Only a.pdf and B.PDF should come back: the text file, the dot-named file and the file in the
  // subfolder are all left out, as is the folder named like a PDF created below.
  for (const char* name : {"a.pdf", "B.PDF", "notes.txt", ".hidden.pdf", "sub/c.pdf"})
    orvtest::WriteFile(folder / name, "x");
  fs::create_directories(folder / "looks.pdf");
  std::vector<std::string> files = orv::PdfFilesOfFolder(folder);
  // The list is sorted because the directory order is not fixed; B.PDF comes before a.pdf because
  // upper-case letters sort before lower-case ones.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{(folder / "B.PDF").string(), (folder / "a.pdf").string()}));
}

}  // namespace
