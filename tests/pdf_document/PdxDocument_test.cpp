/*
 * Builds small PDFs byte by byte with TPdfText, which records the offset of each object it writes
 * so that classic tables and cross-reference streams can point at them, correctly or wrongly on
 * purpose. The files are opened with TPDFDocument, or read with TPDFXRefReader and TPDFObjectScan.
 * The tests check which objects, pages and stream data the loader ends up with. They cover updates
 * and /Prev chains, loops, out-of-range table fields, /Length repair, offsets that miss, and
 * rebuilds from a scan, as well as blank documents, Info and XMP metadata, and the annotations of
 * the current page.
 */
#include "PdxDocument.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "PdfFixture.h"
#include "PdxPageTree.h"
#include "Limits.h"
#include "PdxObjectScan.h"
#include "PdxXRef.h"

namespace orv::pdx {
namespace {

// Writes the low `bytes` bytes of value, most significant first; Be(0x1234, 4) gives 00 00 12 34.
// Any higher bits are dropped.
std::string Be(uint64_t value, int bytes) {
  std::string out;
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

// A PDF written object by object, with the offsets kept for tables.
class TPdfText {
 public:
  // The header is written first, so every recorded offset counts it.
  explicit TPdfText(std::string header = "%PDF-1.5\n") : text_(std::move(header)) {}
  void Object(int number, std::string_view body) {
    // The offset is where "N 0 obj" starts. Writing the same number again overwrites it, so tables
    // written later point at the newest copy.
    offsets_[number] = text_.size();
    text_ += std::to_string(number) + " 0 obj\n" + std::string(body) + "\nendobj\n";
  }
  // Raw bytes move later offsets but are never recorded for any object.
  void Raw(std::string_view bytes) { text_ += bytes; }
  // at() throws for a number that was never written or moved.
  size_t Offset(int number) const { return offsets_.at(number); }
  // What the next table says of an object's offset.
  void Move(int number, size_t offset) { offsets_[number] = offset; }
  size_t Size() const { return text_.size(); }
  // A classic table of the given numbers (one subsection each), its trailer
  // and the startxref pointer; answers the table's offset.
  size_t Table(const std::vector<int>& numbers, std::string_view trailer) {
    // The table starts at the "xref" keyword, which is the offset that startxref names.
    const size_t at = text_.size();
    // Entry 0 is always the head of the free list, written before the listed numbers.
    text_ += "xref\n0 1\n0000000000 65535 f \n";
    for (int n : numbers) {
      char line[40];
      // A ten-digit offset, generation 00000 and "n " with its trailing blank make each entry 20
      // bytes, the fixed width classic tables use.
      std::snprintf(line, sizeof line, "%d 1\n%010zu 00000 n \n", n, offsets_.at(n));
      text_ += line;
    }
    text_ += "trailer\n" + std::string(trailer) + "\nstartxref\n" + std::to_string(at) + "\n%%EOF\n";
    return at;
  }
  // Every object written on its own said to start some bytes later.
  void ShiftOffsets(int64_t bytes) {
    // Shifts the recorded offsets only, so a table written afterwards misses every object by
    // `bytes`; a negative value points before them.
    for (auto& [number, offset] : offsets_) offset = static_cast<size_t>(static_cast<int64_t>(offset) + bytes);
  }
  // Objects written into one uncompressed object stream, as `number`.
  void ObjectStream(int number, const std::vector<std::pair<int, std::string>>& objects) {
    // `head` holds "number offset" pairs, with offsets counted from the start of `body`; /First is
    // head's length, so the body begins right after it.
    std::string head, body;
    for (size_t index = 0; index < objects.size(); ++index) {
      const auto& [n, object] = objects[index];
      // The index within the stream is kept so that XRefStream can write a compressed entry for
      // the object instead of an offset.
      inStream_[n] = {number, static_cast<int>(index)};
      head += std::to_string(n) + " " + std::to_string(body.size()) + " ";
      body += object + "\n";
    }
    // /Length covers head and body but not the newline written before endstream. The data have no
    // filter.
    Object(number, "<< /Type /ObjStm /N " + std::to_string(objects.size()) + " /First " + std::to_string(head.size()) +
                       " /Length " + std::to_string(head.size() + body.size()) + " >>\nstream\n" + head + body +
                       "\nendstream");
  }
  // A cross-reference stream, as `number`, of the given numbers (one
  // subsection each) and itself, and the startxref pointer; answers its offset.
  size_t XRefStream(int number, std::vector<int> numbers, std::string_view keys) {
    const size_t at = text_.size();
    // The stream's own offset is recorded before it is written, so its own entry, added next, can
    // point at itself.
    offsets_[number] = at;
    // `numbers` is taken by value, so adding the stream's own number leaves the caller's list
    // alone.
    numbers.push_back(number);
    std::string index, data;
    for (int n : numbers) {
      index += std::to_string(n) + " 1 ";
      const auto stream = inStream_.find(n);
      // Each entry is 7 bytes, matching /W [1 4 2]. Type 2 holds the object stream's number and
      // the index within it; type 1 holds the file offset and generation 0. Offsets beyond 4 bytes
      // would lose their high bits.
      data += stream != inStream_.end() ? "\x02" + Be(static_cast<uint64_t>(stream->second.first), 4) +
                                              Be(static_cast<uint64_t>(stream->second.second), 2)
                                        : "\x01" + Be(offsets_.at(n), 4) + Be(0, 2);
    }
    Object(number, "<< /Type /XRef /W [1 4 2] /Index [" + index + "] " + std::string(keys) + " /Length " +
                       std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream");
    // There is no classic table and no trailer: startxref points straight at the stream object.
    text_ += "startxref\n" + std::to_string(at) + "\n%%EOF\n";
    return at;
  }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
  std::map<int, size_t> offsets_;
  std::map<int, std::pair<int, int>> inStream_;  // number -> its object stream and index there
};

// Catalog 1, a page tree 2 with one kid, and page 3 whose content is object 4; BasePages writes
// them as plain objects and StreamPages packs them into an object stream.
const std::pair<int, std::string> kPageDictionaries[] = {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                                                         {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
                                                         {3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>"}};

// /Length is exactly the content's size; the newline before endstream lies outside it.
std::string ContentStream(std::string_view content) {
  return "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + std::string(content) + "\nendstream";
}

// Objects 1 to 4 with no table: the caller adds the cross-reference in the form it needs.
TPdfText BasePages(std::string_view content = "hello") {
  TPdfText pdf;
  for (const auto& [number, dictionary] : kPageDictionaries) pdf.Object(number, dictionary);
  pdf.Object(4, ContentStream(content));
  return pdf;
}

// The page's dictionaries in object stream 5, its content (4) on its own.
TPdfText StreamPages(std::string_view content) {
  TPdfText pdf;
  // The array's range builds the list of pairs that ObjectStream takes.
  pdf.ObjectStream(5, {std::begin(kPageDictionaries), std::end(kPageDictionaries)});
  pdf.Object(4, ContentStream(content));
  return pdf;
}

// Opening prepares page 1 at once, so its contents are in place before any ActivatePage call.
TEST(PdxDocument, OpensASimpleFileAndPreparesItsFirstPage) {
  TPDFDocument document;
  ASSERT_EQ(document.OpenFromText(orvtest::MakeSimplePdf("BT ET"), ""), TPDFOpenResult::Opened);
  EXPECT_EQ(document.Version, "1.4");
  TPDFPageTree& tree = document.GetPageTree();
  EXPECT_EQ(tree.CountPages(), 1);
  EXPECT_EQ(tree.PageNumber, 1);
  ASSERT_EQ(tree.ContentCount, 2) << "the page's stream and one editable stream";
  EXPECT_EQ(tree.Contents[0]->DecodeStreamData(), "BT ET");
  // The added editable stream starts with no data.
  EXPECT_EQ(tree.Contents[1]->Data, "");
  // The object count is kept after the first preparation, so selecting the same page again can be
  // shown to add no object.
  const int32_t objects = static_cast<int32_t>(document.Objects.size());
  tree.ActivatePage(1);
  EXPECT_EQ(tree.ContentCount, 2) << "selecting again adds nothing";
  EXPECT_EQ(static_cast<int32_t>(document.Objects.size()), objects);
  // /Size is one more than the number of objects held, because the free entry 0 counts in it too.
  EXPECT_EQ(document.Trailer->GetInteger("Size", 0), objects + 1);
  // Pages are numbered from 1: page 0 and any page past the count give null.
  EXPECT_EQ(tree.GetPage(2), nullptr);
  EXPECT_EQ(tree.GetPage(0), nullptr);
}

TEST(PdxDocument, LeadingGarbageIsCutOnlyWhenTheHeaderIsNotFirst) {
  const std::string pdf = orvtest::MakeSimplePdf("BT ET");
  // Both 300 and 2000 bytes of junk before the header still open to the same single page.
  for (size_t garbage : {300u, 2000u}) {
    TPDFDocument document;
    EXPECT_EQ(document.OpenFromText(std::string(garbage, 'x') + pdf, ""), TPDFOpenResult::Opened) << garbage;
    EXPECT_EQ(document.GetPageTree().CountPages(), 1);
  }
  // A file that carries another PDF after its own header is not cut to it;
  // its cross-reference misses, and the scan finds the objects where they
  // are, as other readers do.
  TPDFDocument outer;
  // The inner file's offsets count from its own start, so they miss by the 211 bytes before it (9
  // for the header line, 1 for the "%", 200 for the j's and 1 for the newline); the scan has to
  // find the objects.
  EXPECT_EQ(outer.OpenFromText("%PDF-1.7\n%" + std::string(200, 'j') + "\n" + pdf, ""), TPDFOpenResult::Opened);
  EXPECT_EQ(outer.Version, "1.7") << "not cut to the inner header";
  EXPECT_EQ(outer.GetPageTree().CountPages(), 1);
  // Nothing to find, no trailer and no catalog: a failed open leaves the
  // document empty.
  std::string lost = pdf.substr(0, pdf.find("trailer"));
  lost.erase(lost.find("/Type /Catalog"), 14);
  TPDFDocument empty;
  EXPECT_EQ(empty.OpenFromText("%PDF-1.7\n%" + std::string(200, 'j') + "\n" + lost, ""), TPDFOpenResult::Damaged);
  // A failed open keeps no objects from the attempt.
  EXPECT_EQ(empty.Objects.size(), 0u);
}

TEST(PdxDocument, DamagedFilesAnswerDamagedNeverCrash) {
  const std::string pdf = orvtest::MakeSimplePdf("BT ET");
  // The new trailer has no /Root; skipping the 10 characters of "startxref\n" keeps the original
  // offset line and %%EOF.
  std::string withoutCatalog = pdf.substr(0, pdf.find("trailer")) + "trailer\n<< /Size 5 >>\nstartxref\n" +
                               pdf.substr(pdf.find("startxref") + 10);
  withoutCatalog.erase(withoutCatalog.find("/Type /Catalog"), 14);
  struct Row {
    std::string text;
    const char* why;
  };
  // The two-point version row swaps the fixture's 9-byte "%PDF-1.4\n" header for another one and
  // keeps everything after it.
  const std::vector<Row> rows = {
      {"", "empty"},
      {"%PDF-1.4\n", "header only"},
      {"%PDF-1.4.1\n" + pdf.substr(9), "a version with two points"},
      {"hello world %%EOF", "no header"},
      {withoutCatalog, "no /Root, and no catalog for the scan to find"},
  };
  for (const Row& row : rows) {
    TPDFDocument document;
    EXPECT_EQ(document.OpenFromText(row.text, ""), TPDFOpenResult::Damaged) << row.why;
  }
}

TEST(PdxDocument, FilesOverTwoGibibytesAreRefused) {
  class THugeStream : public TStream {
   public:
    // Read gives no bytes; only the size that GetSize claims is under test.
    int32_t Read(void*, int32_t) override { return 0; }
    int32_t Write(const void*, int32_t) override { return 0; }
    int64_t Seek(int64_t, TSeekOrigin) override { return 0; }
    // 2^31 + 1 bytes: one byte over 2 GiB.
    int64_t GetSize() override { return (int64_t{1} << 31) + 1; }
  };
  THugeStream huge;
  TPDFDocument document;
  EXPECT_EQ(document.OpenFromStream(huge, ""), TPDFOpenResult::Damaged);
}

TEST(PdxDocument, TableNumberedFromOneIsShiftedDown) {
  std::string pdf = orvtest::MakeSimplePdf("BT ET");
  const size_t table = pdf.find("xref\n0 5\n");
  ASSERT_NE(table, std::string::npos);
  // Both strings are 9 characters, so every offset after the table still holds. The first entry is
  // still the free head, so reading the numbers from 1 literally would push every object up by
  // one; the loader shifts them back down.
  pdf.replace(table, 9, "xref\n1 5\n");
  TPDFDocument document;
  ASSERT_EQ(document.OpenFromText(pdf, ""), TPDFOpenResult::Opened);
  EXPECT_EQ(document.GetPageTree().CountPages(), 1);
  EXPECT_EQ(document.GetPageTree().Contents[0]->DecodeStreamData(), "BT ET");
}

TEST(PdxDocument, UpdatesWinAndAFreedEntryFallsBackToTheOlderOne) {
  TPdfText pdf = BasePages();
  pdf.Object(5, "<< /Title (old) >>");
  // The first section lists objects 1 to 5 and names object 5 as /Info.
  const size_t first = pdf.Table({1, 2, 3, 4, 5}, "<< /Size 6 /Root 1 0 R /Info 5 0 R >>");
  // A second copy of object 2, with two kids; the update table below points at this copy through
  // its recorded offset.
  pdf.Object(2, "<< /Type /Pages /Kids [3 0 R 3 0 R] /Count 2 >>");
  const size_t update = pdf.Size();
  // The lambda formats object 2's entry from its new offset. Object 5 is marked free with
  // generation 1, and the update's trailer has no /Info.
  pdf.Raw("xref\n0 1\n0000000000 65535 f \n2 1\n" + [&] {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", pdf.Offset(2));
    return std::string(line);
  }() + "5 1\n0000000000 00001 f \ntrailer\n<< /Size 6 /Root 1 0 R /Prev " + std::to_string(first) +
          " >>\nstartxref\n" + std::to_string(update) + "\n%%EOF\n");
  TPDFDocument document;
  ASSERT_EQ(document.OpenFromText(pdf.Text(), ""), TPDFOpenResult::Opened);
  EXPECT_EQ(document.GetPageTree().CountPages(), 2) << "the newest /Pages";
  EXPECT_EQ(document.Trailer->GetValue("Info"), nullptr) << "the newest trailer, not merged";
  ASSERT_NE(document.FindIndObj(5), nullptr) << "freed in the update, in use before: the older entry counts";
  // Sections are listed newest first: the update, then the table that /Prev named.
  EXPECT_EQ(document.SectionOffsets, (std::vector<int32_t>{static_cast<int32_t>(update), static_cast<int32_t>(first)}));
}

TEST(PdxDocument, PrevAndXRefStmLoopsEnd) {
  TPdfText pdf = BasePages();
  const size_t at = pdf.Size();
  // `at` is where this very table is written, so /Prev and /XRefStm both lead back to the section
  // that names them.
  pdf.Table({1, 2, 3, 4}, "<< /Size 5 /Root 1 0 R /Prev " + std::to_string(at) + " /XRefStm " + std::to_string(at) + " >>");
  TPDFDocument document;
  EXPECT_EQ(document.OpenFromText(pdf.Text(), ""), TPDFOpenResult::Opened);
  EXPECT_EQ(document.GetPageTree().CountPages(), 1);
}

TEST(PdxDocument, KidsLoopsEndAndPagesAreFoundBySkippingSubtrees) {
  TPdfText pdf;
  pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  // The root's kids hold 3 + 4 = 7 pages: kid 5 lists page 3 three times, and kid 6 lists 7, 8, 7,
  // 7.
  pdf.Object(2, "<< /Type /Pages /Kids [5 0 R 6 0 R] /Count 7 >>");
  pdf.Object(3, "<< /Type /Page /Parent 5 0 R /Contents 4 0 R /N 1 >>");
  pdf.Object(4, "<< /Length 0 >>\nstream\n\nendstream");
  pdf.Object(5, "<< /Type /Pages /Kids [3 0 R 3 0 R 3 0 R] /Count 3 >>");
  pdf.Object(6, "<< /Type /Pages /Kids [7 0 R 8 0 R 7 0 R 7 0 R] /Count 4 >>");
  pdf.Object(7, "<< /Type /Page /Parent 6 0 R /Contents 4 0 R /N 2 >>");
  pdf.Object(8, "<< /Type /Page /Parent 6 0 R /Contents 4 0 R /N 5 >>");
  // Object 9 lists itself, and object 10 leads back to 2. These two only come into use below, as a
  // second tree.
  pdf.Object(9, "<< /Type /Pages /Kids [9 0 R 2 0 R 10 0 R] /Count 5 >>");
  pdf.Object(10, "<< /Type /Pages /Kids [2 0 R] /Count 5 >>");
  pdf.Table({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "<< /Size 11 /Root 1 0 R >>");
  TPDFDocument document;
  ASSERT_EQ(document.OpenFromText(pdf.Text(), ""), TPDFOpenResult::Opened);
  TPDFPageTree& tree = document.GetPageTree();
  EXPECT_EQ(tree.CountPages(), 7);
  // Pages 1 to 3 all lie under kid 5, whose /Count of 3 lets the search pass over it; page 5 is
  // then the second leaf of kid 6, which is object 8.
  EXPECT_EQ(tree.GetPage(5)->GetInteger("N", 0), 5) << "the second page of the second kid";
  EXPECT_EQ(tree.FoundParent, document.FindIndObj(6)->GetObject());
  EXPECT_EQ(tree.GetPage(1)->GetInteger("N", 0), 1);

  // A tree whose kids lead back to their ancestors.
  auto* root = PdxCast<TPDFDictionary>(document.FindIndObj(9)->GetObject());
  // The tree is built on object 9, not on the catalog's /Pages.
  TPDFPageTree loop(root);
  for (int32_t n = 1; n <= 5; ++n) loop.GetPage(n);
  // Every path to a page in this tree runs through object 2, whose first leaf is object 3, so page
  // 1 still comes out with N 1.
  EXPECT_EQ(loop.GetPage(1)->GetInteger("N", 0), 1);
}

TEST(PdxDocument, HybridFileReadsItsXRefStm) {
  TPdfText pdf = BasePages("from the stream section");
  // The cross-reference stream is written next, as object 5, so this offset is the one /XRefStm
  // names.
  const size_t streamAt = pdf.Size();
  // A single type-1 entry giving object 4's offset and generation 0, in the /W [1 4 2] layout;
  // /Index [4 1] says that entry is for object 4.
  const std::string data = "\x01" + Be(pdf.Offset(4), 4) + Be(0, 2);
  pdf.Object(5, "<< /Type /XRef /Size 6 /W [1 4 2] /Index [4 1] /Length " + std::to_string(data.size()) + " >>\nstream\n" +
                    data + "\nendstream");
  // The classic table lists only objects 1 to 3, so object 4 can come only from the stream
  // section.
  pdf.Table({1, 2, 3}, "<< /Size 6 /Root 1 0 R /XRefStm " + std::to_string(streamAt) + " >>");
  TPDFDocument document;
  ASSERT_EQ(document.OpenFromText(pdf.Text(), ""), TPDFOpenResult::Opened);
  ASSERT_NE(document.FindIndObj(4), nullptr);
  EXPECT_EQ(document.GetPageTree().Contents[0]->Data, "from the stream section");
}

TEST(PdxDocument, XRefStreamBoundsHold) {
  // /W all zero, a huge /Size, /Index beyond the data: entries stop where
  // the data end, and the scan adds what the data leave out.
  for (const char* fields : {"/W [0 0 0] /Size 2147483647", "/W [1 4 2] /Index [0 2147483647] /Size 9",
                              "/W [1 4 2] /Index [2147483000 5000] /Size 9", "/W [9 -1 4] /Size 3"}) {
    TPdfText pdf = BasePages();
    const size_t at = pdf.Size();
    const std::string data = "\x01" + Be(pdf.Offset(1), 4) + Be(0, 2);
    // /Length 7 matches the one 7-byte entry written into the data.
    pdf.Object(5, "<< /Type /XRef " + std::string(fields) + " /Root 1 0 R /Length 7 >>\nstream\n" + data + "\nendstream");
    pdf.Raw("startxref\n" + std::to_string(at) + "\n%%EOF\n");
    TPDFDocument document;
    // The open result is left unchecked; only the number of entries the loader keeps matters.
    document.OpenFromText(pdf.Text(), "");
    EXPECT_LE(document.Entries.size(), 6u) << fields << ": at most the one entry read and the five objects the scan finds";
  }
}

// What reading a cross-reference stream's dictionary may copy: the rest of
// the file up to the end of what the dictionary needs, in whole windows of
// 20 KiB, and the probe and data around it.
constexpr int64_t kDictionaryWindow = 20 << 10;
// These bytes are added once to the rounded-up windows.
constexpr int64_t kAroundTheDictionary = 256;

int64_t OneWindowPast(int64_t needed) {
  // Rounds `needed` up to whole 20 KiB windows and adds 256 bytes: 1 byte gives 20,736, 20,480
  // gives 20,736, and 20,481 gives 41,216.
  return (needed + kDictionaryWindow - 1) / kDictionaryWindow * kDictionaryWindow + kAroundTheDictionary;
}

TEST(PdxXRefReader, AStreamDictionaryFarFromItsDataIsReadOnce) {
  // Megabytes of blanks in a cross-reference stream's dictionary: the reader
  // copies one window past the keyword (or past /Index), not a window grown
  // by 20 KiB each time; all of the rest only when neither comes.
  const std::string blanks(4 << 20, ' ');
  const struct {
    const char* why;
    std::string dictionary;
    std::string needed;  // what ends the part read; none: the rest of the file
    int entries;
  } rows[] = {
      {"no stream keyword", "<</Type/XRef/Size 1" + blanks, "", 0},
      {"the keyword behind the blanks",
       "<</Type/XRef/Size 1/W [1 1 1]/Length 3>>" + blanks + std::string("stream\n\x01\x09\x00\nendstream", 20),
       "stream", 1},
      {"/Index behind the blanks", "<</Type/XRef/Size 2" + blanks + "/Index [0 1]>>", "]", 0},
  };
  for (const auto& row : rows) {
    std::string text = "%PDF-1.5\n";
    const size_t at = text.size();
    text += "1 0 obj\n" + row.dictionary + "\nendobj\nstartxref\n" + std::to_string(at) + "\n%%EOF\n";
    TPDFXRefReader reader(text);
    int entries = 0;
    reader.OnXRefEntry = [&](int32_t, int32_t, char, int32_t) { ++entries; };
    // Reading starts at the section that startxref names, which is the object at `at`.
    reader.ReadXRefSection(reader.FindStartXRef());
    EXPECT_EQ(entries, row.entries) << row.why;
    // The dictionary must have been read through its blanks, or the checks for the stream keyword
    // and /Index would prove nothing.
    EXPECT_GT(reader.BytesRead(), static_cast<int64_t>(blanks.size())) << row.why << ": the dictionary is read";
    const size_t dictionary = text.find("<<");
    // `end` is the position just past the first `needed` text after "<<", or the end of the file
    // when nothing ends the dictionary. The bound allows one window past that distance.
    const size_t end = row.needed.empty() ? text.size() : text.find(row.needed, dictionary) + row.needed.size();
    EXPECT_LE(reader.BytesRead(), OneWindowPast(static_cast<int64_t>(end - dictionary))) << row.why;
  }
}

TEST(PdxXRefReader, UpdatesBeforeMuchDataReadOneWindowEach) {
  // Fifty updates, each ending in a cross-reference stream, then 4 MB of
  // data and the newest section: each dictionary costs one window, not the
  // rest of the file.
  constexpr int kUpdates = 50;
  TPdfText pdf = BasePages();
  // The first stream lists objects 1 to 4 and itself, which makes 5 entries.
  size_t prev = pdf.XRefStream(5, {1, 2, 3, 4}, "/Size 6 /Root 1 0 R");
  int number = 6;
  for (int update = 0; update < kUpdates; ++update, number += 2) {
    pdf.Object(number, "<< /Producer (update " + std::to_string(update) + ") >>");
    // Each update lists its new object and its own stream, which is 2 entries, and its /Prev names
    // the section before it.
    prev = pdf.XRefStream(number + 1, {number},
                          "/Size " + std::to_string(number + 2) + " /Root 1 0 R /Prev " + std::to_string(prev));
  }
  // The 4 MiB of data come after the older sections; copying to the end of the file from each of
  // them would cost more than 200 MiB in all.
  const std::string data(4 << 20, 'x');
  pdf.Object(number, "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream");
  pdf.XRefStream(number + 1, {number},
                 "/Size " + std::to_string(number + 2) + " /Root 1 0 R /Prev " + std::to_string(prev));
  TPDFXRefReader reader(pdf.Text());
  int entries = 0;
  reader.OnXRefEntry = [&](int32_t, int32_t, char, int32_t) { ++entries; };
  ASSERT_TRUE(reader.ReadXRefSection(reader.FindStartXRef()));
  // 4 + 1 for the first section, then 2 for each of the 50 updates and for the newest section:
  // 107.
  EXPECT_EQ(entries, 4 + 1 + 2 * (kUpdates + 1)) << "every section is read";
  // 52 dictionaries at one window each: 52 × 20,736 = 1,078,272 bytes, far less than a single copy
  // of the 4 MiB data.
  EXPECT_LE(reader.BytesRead(), (kUpdates + 2) * OneWindowPast(kDictionaryWindow));
}

TEST(PdxDictionary, KeysAreFoundThroughAnIndexInTheirOrder) {
  // A catalog whose /Dests holds 20,000 keys, one of them twice: parsing it
  // compares each key with a few others, not with every key before it.
  constexpr int kKeys = 20000;
  std::string dests;
  for (int i = 0; i < kKeys; ++i) dests += "/D" + std::to_string(i) + " [3 0 R /Fit]\n";
  // D7 comes back with a different value, so the dictionary holds 20,000 distinct keys from 20,001
  // entries.
  dests += "/D7 [3 0 R /FitH 100]\n";
  TPdfText pdf;
  pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R /Dests << " + dests + " >> >>");
  pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.Object(3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>");
  pdf.Object(4, ContentStream("hello"));
  pdf.Table({1, 2, 3, 4}, "<< /Size 5 /Root 1 0 R >>");
  TPDFDocument document;
  ASSERT_EQ(document.OpenFromText(pdf.Text(), ""), TPDFOpenResult::Opened);
  auto* destinations = PdxCast<TPDFDictionary>(document.GetRoot()->GetValue("Dests"));
  ASSERT_NE(destinations, nullptr);
  // The bound is 160,000 comparisons, where comparing each key with all the keys before it would
  // take about 2 × 10^8.
  EXPECT_LT(document.Structure->KeysCompared, 8 * kKeys);

  // The entries keep the file's order; a repeated key keeps its first place
  // with the later value; a removed key leaves the others found.
  ASSERT_EQ(destinations->GetCount(), kKeys);
  EXPECT_EQ(destinations->GetEntry(0).Key->Value, "D0");
  EXPECT_EQ(destinations->GetEntry(kKeys - 1).Key->Value, "D" + std::to_string(kKeys - 1));
  auto* seventh = PdxCast<TPDFArray>(destinations->GetEntry(7).Value);
  ASSERT_NE(seventh, nullptr);
  // The repeated key keeps its first place, index 7, but holds the later value, the one with
  // /FitH.
  EXPECT_EQ(PdxCast<TPDFName>(seventh->GetItem(1))->Value, "FitH");
  destinations->RemoveKey("D5");
  EXPECT_EQ(destinations->GetValue("D5"), nullptr);
  // Removing D5 moves each later entry down one place, and the index still finds them.
  EXPECT_EQ(destinations->GetEntry(5).Key->Value, "D6");
  EXPECT_EQ(destinations->IndexOfKey("D" + std::to_string(kKeys - 1)), kKeys - 2);
}

TEST(PdxIndObj, LengthRepairs) {
  struct Row {
    std::string lengthEntry;
    std::string object6;  // none when empty
    std::string afterStream;
    std::string expected;
    const char* why;
  };
  const std::string body = "0123456789abcdefghij";
  const std::string comment = "% a comment line after the object, longer than the keyword\n";
  const std::vector<Row> rows = {
      {"/Length 20", "", "", body, "right"},
      {"/Length 10", "", "", body + "\n", "too short: on to the keyword, its end of line included"},
      {"/Length 22", "", "", body, "two too long: stops before the keyword"},
      {"/Length -5", "", "", body + "\n", "negative"},
      {"/Length 99999999", "", "", body, "far too long: the data before the keyword"},
      {"/Length 9999", "", comment, body, "too long, a comment line after the object: the data before the keyword"},
      {"/Length 6 0 R", "20", "", body, "indirect length"},
      {"/Length 4 0 R", "", "", body, "a length that is the stream itself: up to the keyword"},
      {"/Length 99 0 R", "", "", body, "a length in an absent object: up to the keyword"},
      {"/Length 6 0 R", "/Twenty", "", body, "a length that names a name: up to the keyword"},
      {"", "", "", body, "no length: up to the keyword"},
  };
  for (const Row& row : rows) {
    TPdfText pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Object(3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>");
    // The 20-byte body lies between "stream\n" and "\nendstream", so a /Length of 21 would take
    // the newline and 22 would reach into the keyword.
    pdf.Object(4, "<< " + row.lengthEntry + " >>\nstream\n" + body + "\nendstream");
    // Text after endobj and before the table: only the comment row writes any.
    pdf.Raw(row.afterStream);
    std::vector<int> numbers = {1, 2, 3, 4};
    // Object 6 is written and listed only when the row gives it; otherwise "6 0 R" would name an
    // object that does not exist.
    if (!row.object6.empty()) {
      pdf.Object(6, row.object6);
      numbers.push_back(6);
    }
    pdf.Table(numbers, "<< /Size 7 /Root 1 0 R >>");
    TPDFDocument document;
    ASSERT_EQ(document.OpenFromText(pdf.Text(), ""), TPDFOpenResult::Opened) << row.why;
    auto* stream = PdxCast<TPDFStream>(document.FindIndObj(4)->GetObject());
    ASSERT_NE(stream, nullptr) << row.why;
    EXPECT_EQ(stream->Data, row.expected) << row.why;
    // Whatever repair was made, /Length is rewritten to the size of the data kept.
    EXPECT_EQ(stream->Dictionary->GetInteger("Length", 0), static_cast<int32_t>(row.expected.size())) << row.why;
  }
}

TEST(PdxIndObj, HeadersMustNameTheEntry) {
  TPdfText pdf = BasePages();
  pdf.Object(12, "5");
  pdf.Object(21, "(twenty-one)");
  const size_t glued = pdf.Size();
  // "obj<<" with no blank between them, at an offset listed for object 14.
  pdf.Raw("14 0 obj<</A 1>>endobj\n");
  const size_t other = pdf.Size();
  // This header names object 99, but the table lists this offset as object 16.
  pdf.Raw("99 0 obj 7 endobj\n");
  const size_t tableAt = pdf.Size();
  std::string table = "xref\n0 1\n0000000000 65535 f \n";
  const std::vector<std::pair<int, size_t>> entries = {{1, pdf.Offset(1)}, {2, pdf.Offset(2)},   {3, pdf.Offset(3)},
                                                        {4, pdf.Offset(4)}, {12, pdf.Offset(12)}, {14, glued},
                                                        {16, other},        {20, pdf.Offset(21)}, {21, pdf.Offset(21)}};
  for (auto [number, offset] : entries) {
    char line[48];
    std::snprintf(line, sizeof line, "%d 1\n%010zu 00000 n \n", number, offset);
    table += line;
  }
  // /Size 22 covers the highest number listed, 21; object 17 is listed nowhere.
  pdf.Raw(table + "trailer\n<< /Size 22 /Root 1 0 R >>\nstartxref\n" + std::to_string(tableAt) + "\n%%EOF\n");
  TPDFDocument document;
  ASSERT_EQ(document.OpenFromText(pdf.Text(), ""), TPDFOpenResult::Opened);
  auto* number = PdxCast<TPDFNumeric>(document.FindIndObj(12)->GetObject());
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(number->Value, 5);
  EXPECT_TRUE(number->Indirect);
  auto* dictionary = PdxCast<TPDFDictionary>(document.FindIndObj(14)->GetObject());
  ASSERT_NE(dictionary, nullptr) << "obj<< without a blank";
  EXPECT_EQ(dictionary->GetInteger("A", 0), 1);
  // Listed objects whose text does not hold their header become Null objects, while an unlisted
  // number, such as 17 below, gives no object at all.
  EXPECT_EQ(document.FindIndObj(16)->GetObject()->TypeTag, TPDFObjectKind::Null) << "the header names 99";
  EXPECT_EQ(document.FindIndObj(20)->GetObject()->TypeTag, TPDFObjectKind::Null)
      << "two entries at one offset: the lower number gets an empty text";
  EXPECT_EQ(document.FindIndObj(21)->GetObject()->TypeTag, TPDFObjectKind::String);
  // Generation 5, where both the header and the table say 0.
  TPDFIndRef ref(document.Structure.get(), 14, 5);
  EXPECT_EQ(ref.ResolveIndRef(), dictionary) << "the generation is not compared";
  EXPECT_EQ(document.FindIndObj(17), nullptr);
}

TEST(PdxIndObj, HeaderReaders) {
  std::string text = "  12 0 obj<< /A 1 >>";
  // Each reader skips the blanks before its token and removes the token from the text, so three
  // calls leave the text at "<<".
  EXPECT_EQ(ReadHeaderNumber(text), "12");
  EXPECT_EQ(ReadHeaderNumber(text), "0");
  EXPECT_EQ(ReadHeaderKeyword(text), "obj");
  EXPECT_EQ(text, "<< /A 1 >>");
  std::string single = "7";
  EXPECT_EQ(ReadHeaderNumber(single), "") << "never the last character";
}

TEST(PdxDocument, AddedObjectsTakeTheNextNumber) {
  TPDFDocument document;
  ASSERT_EQ(document.OpenFromText(orvtest::MakeSimplePdf("x"), ""), TPDFOpenResult::Opened);
  // SortedNumbers is ascending, so its last element is the highest number in use.
  const int32_t highest = document.SortedNumbers.back();
  TPDFIndObj* added = document.AddIndirectObject(document.Structure->NewNull());
  EXPECT_EQ(added->ObjNum, highest + 1);
  // /Size is the new highest number plus one.
  EXPECT_EQ(document.Trailer->GetInteger("Size", 0), highest + 2);
  EXPECT_EQ(document.FindIndObj(highest + 1), added);
  EXPECT_NE(document.GetInfo(), nullptr);
  // The first call makes the Info dictionary, and the second call answers the same one.
  EXPECT_EQ(document.GetInfo(), document.GetInfo()) << "an Info made once";
}

}  // namespace
}  // namespace orv::pdx

namespace orv::pdx {
namespace {

TEST(PdxBlankDocument, HoldsOneLetterPageAndTwoEqualIdentifiers) {
  TPDFDocument document;
  ASSERT_TRUE(document.NewBlankDocument());
  EXPECT_EQ(document.Version, "1.4");
  TPDFPageTree& tree = document.GetPageTree();
  EXPECT_EQ(tree.CountPages(), 1);
  ASSERT_NE(tree.Page, nullptr);
  // 612 × 792 points is US Letter; the crop box equals the media box.
  EXPECT_EQ(tree.Page->GetValue("MediaBox", true)->ToText(), "[ 0 0 612 792 ]");
  EXPECT_EQ(tree.Page->GetValue("CropBox", true)->ToText(), "[ 0 0 612 792 ]");
  ASSERT_EQ(tree.Contents.size(), 1u) << "one editable content stream";
  // The editable content stream is object 5.
  EXPECT_EQ(tree.Contents[0]->ObjectNumber, 5);
  TPDFArray* id = document.GetFileID();
  ASSERT_NE(id, nullptr);
  ASSERT_EQ(id->GetCount(), 2);
  auto* first = PdxCast<TPDFString>(id->GetItem(0));
  auto* second = PdxCast<TPDFString>(id->GetItem(1));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->Value.size(), 16u);
  EXPECT_EQ(first->Value, second->Value);
  // Objects 1 to 5 plus the free entry 0 make a /Size of 6.
  EXPECT_EQ(PdxCast<TPDFNumeric>(document.Trailer->GetValue("Size"))->GetInteger(), 6);
}

TEST(PdxBlankDocument, AMissingIdentifierIsMade) {
  TPDFDocument document;
  document.NewBlankDocument();
  // /ID is replaced by a name, which is not the two-string array GetFileID expects.
  document.Trailer->SetValue("ID", document.Structure->NewName("broken"));
  TPDFArray* id = document.GetFileID();
  ASSERT_NE(id, nullptr);
  // A fresh two-string array takes the place of the name.
  EXPECT_EQ(id->GetCount(), 2);
}

TEST(PdxDocumentInfo, SetInfoStoresTextStringsAndKeepsXmpInStep) {
  TPDFDocument document;
  document.NewBlankDocument();
  struct Row {
    std::u16string value;
    std::string stored;
    const char* why;
  };
  const Row rows[] = {
      {u"Plain", "Plain", "PDFDocEncoding holds it"},
      {u"\u03a9", std::string("\xFE\xFF\x03\xA9", 4), "UTF-16 with the byte-order mark"},
  };
  for (const Row& row : rows) {
    document.SetInfo("Producer", row.value);
    auto* producer = PdxCast<TPDFString>(document.GetInfo()->GetValue("Producer", true));
    ASSERT_NE(producer, nullptr) << row.why;
    EXPECT_EQ(producer->Value, row.stored) << row.why;
  }
  EXPECT_NE(document.GetXMPText().find("Producer"), std::string::npos);
  // CE A9 is the UTF-8 form of U+03A9.
  EXPECT_NE(document.GetXMPText().find("\xCE\xA9"), std::string::npos) << "the packet is UTF-8";
}

TEST(PdxDocumentInfo, SetInfoKeepsAPacketThatDoesNotParse) {
  // The unclosed element means the packet cannot be parsed, so SetInfo cannot update it.
  const std::string packet = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF><unclosed></rdf:RDF></x:xmpmeta>";
  const std::string text = orvtest::FillPdfTemplate(
      "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R /Metadata 4 0 R >>\nendobj\n"
      "2 0 obj\n<< /Type /Pages /Count 1 /Kids [3 0 R] >>\nendobj\n"
      "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>\nendobj\n" +
      orvtest::StreamObject(4, "/Type /Metadata /Subtype /XML", packet) +
      "{{xref}}trailer\n<< /Size {{size}} /Root 1 0 R >>\nstartxref\n{{startxref}}\n%%EOF\n");
  TPDFDocument document;
  ASSERT_EQ(document.OpenFromText(text, ""), TPDFOpenResult::Opened);
  ASSERT_EQ(document.GetXMPText(), packet);
  document.SetInfo("Title", u"New");
  auto* title = PdxCast<TPDFString>(document.GetInfo()->GetValue("Title", true));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->Value, "New") << "the Info entry is still set";
  EXPECT_EQ(document.GetXMPText(), packet) << "the packet stays as it was";
}

TEST(PdxDocumentInfo, AStreamEntryIsReplacedByAString) {
  TPDFDocument document;
  document.NewBlankDocument();
  TPDFStream* stream = document.Structure->NewStream("old", false);
  // The Info entry becomes a reference to a stream, which is not a text string.
  document.GetInfo()->SetValue("Title", document.AddObjectRef(stream));
  document.SetInfoString("Title", "New");
  // The old stream is emptied as well as unlinked from Info.
  EXPECT_TRUE(stream->Data.empty());
  auto* title = PdxCast<TPDFString>(document.GetInfo()->GetValue("Title"));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->Value, "New");
}

TEST(PdxDocumentInfo, AnEncryptedDocumentKeepsItsMetadata) {
  TPDFDocument document;
  document.NewBlankDocument();
  // The /Encrypt dictionary is empty; its presence alone is enough to stop any XMP from being
  // written.
  document.Trailer->SetValue("Encrypt", document.Structure->NewDictionary());
  document.SetXMPText("<x:xmpmeta/>");
  EXPECT_EQ(document.GetXMPText(), "");
  // Nothing was written, so the catalog gains no /Metadata entry either.
  EXPECT_EQ(document.GetRoot()->GetValue("Metadata"), nullptr);
}

TEST(PdxPageTreeAnnotations, FollowThePageSelection) {
  const std::string text = orvtest::FillPdfTemplate(
      "%PDF-1.4\n"
      "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
      "2 0 obj << /Type /Pages /Count 2 /Kids [3 0 R 4 0 R] >> endobj\n"
      "3 0 obj << /Type /Page /Parent 2 0 R /Annots [5 0 R] >> endobj\n"
      "4 0 obj << /Type /Page /Parent 2 0 R /Annots 7 >> endobj\n"
      "5 0 obj << /Type /Annot /Subtype /Text /Rect [0 0 10 10] >> endobj\n"
      "{{xref}}trailer << /Size 6 /Root 1 0 R >>\nstartxref\n{{startxref}}\n%%EOF\n");
  TPDFDocument document;
  ASSERT_EQ(document.OpenFromText(text, ""), TPDFOpenResult::Opened);
  TPDFPageTree& tree = document.GetPageTree();
  // The list of page 1, which opening selected, is read as soon as the page tree is asked for.
  auto* annots = PdxCast<TPDFArray>(tree.Annotations.Source);
  ASSERT_NE(annots, nullptr);
  EXPECT_EQ(annots->GetCount(), 1);
  tree.ActivatePage(2);
  EXPECT_EQ(tree.Annotations.Source, nullptr) << "a number is no annotation list";
  // With no list there is no current annotation either, so the index is -1.
  EXPECT_EQ(tree.Annotations.CurrentIndex, -1);
}

// The content of page 1 of a file that must open with one page.
std::string FirstPageContent(const std::string& text) {
  TPDFDocument document;
  // The texts in parentheses cannot be content, so a failure shows which step went wrong.
  if (document.OpenFromText(text, "") != TPDFOpenResult::Opened) return "(not opened)";
  TPDFPageTree& tree = document.GetPageTree();
  if (tree.CountPages() != 1 || tree.ContentCount < 1) return "(no page)";
  return tree.Contents[0]->DecodeStreamData();
}

// The page with classic tables, or with its dictionaries in an object
// stream and cross-reference streams (section numbers name those streams).
struct TXRefForm {
  const char* name;
  std::vector<int> numbers;  // what a whole section lists
  TPdfText (*pages)(std::string_view content);
  // Writes a whole section of the given numbers, with the trailer keys. `number` names the
  // cross-reference stream; the table form ignores it.
  size_t (*section)(TPdfText& pdf, const std::vector<int>& numbers, const std::string& keys, int number);
};

const TXRefForm kXRefForms[] = {
    {"tables", {1, 2, 3, 4}, [](std::string_view content) { return BasePages(content); },
     [](TPdfText& pdf, const std::vector<int>& numbers, const std::string& keys, int) {
       return pdf.Table(numbers, "<< " + keys + " >>");
     }},
    {"streams", {1, 2, 3, 4, 5}, StreamPages,
     [](TPdfText& pdf, const std::vector<int>& numbers, const std::string& keys, int number) {
       return pdf.XRefStream(number, numbers, keys);
     }},
};

TEST(PdxDocument, DamagedCrossReferencesAreRebuiltFromTheObjectsInTheFile) {
  struct Row {
    std::string text;
    std::string content;
    std::string why;
  };
  std::vector<Row> rows;
  for (const TXRefForm& form : kXRefForms) {
    const std::string in = std::string(" (") + form.name + ")";
    {
      TPdfText pdf = form.pages("hello");
      form.section(pdf, form.numbers, "/Size 8 /Root 1 0 R", 6);
      const std::string text = pdf.Text();
      // Cutting at the first "startxref" drops the pointer and %%EOF, and leaves no trailer for
      // the loader to find.
      rows.push_back({text.substr(0, text.find("startxref")), "hello", "no startxref and no %%EOF" + in});
      // The pointer now gives object 4's offset, the start of an object rather than of a section.
      rows.push_back({text.substr(0, text.rfind("startxref") + 10) + std::to_string(pdf.Offset(4)) + "\n%%EOF\n",
                      "hello", "startxref names an object, not a section" + in});
    }
    {
      // The older section stands 200 bytes after where the update's /Prev says.
      TPdfText pdf = form.pages("hello");
      const size_t older = pdf.Size();
      // 199 blanks and a newline: 200 bytes between `older` and the section that starts after
      // them.
      pdf.Raw(std::string(199, ' ') + "\n");
      form.section(pdf, form.numbers, "/Size 8 /Root 1 0 R", 6);
      pdf.Object(4, ContentStream("fresh"));
      // The update lists only object 4, now holding "fresh"; objects 1 to 3 have to come through
      // the misplaced /Prev.
      form.section(pdf, {4}, "/Size 8 /Root 1 0 R /Prev " + std::to_string(older), 7);
      rows.push_back({pdf.Text(), "fresh", "an update whose /Prev points before the older section" + in});
    }
    // The shifts are 3 bytes, exactly the slip bound, 500 bytes, and 9 bytes too early.
    for (const int64_t shift : {int64_t{3}, limits::kMaxObjectOffsetSlip, int64_t{500}, int64_t{-9}}) {
      TPdfText pdf = form.pages("hello");
      // Only the table's offsets shift, not the text. In the stream form, objects 1 to 3 are still
      // found by their place in object stream 5, but object 5 itself is shifted.
      pdf.ShiftOffsets(shift);
      form.section(pdf, form.numbers, "/Size 8 /Root 1 0 R", 6);
      rows.push_back({pdf.Text(), "hello", "every object offset wrong by " + std::to_string(shift) + in});
    }
  }
  for (const Row& row : rows) EXPECT_EQ(FirstPageContent(row.text), row.content) << row.why;
}

// A trailer that is missing or unusable, or a /Root that leads to no page
// tree: the catalog the scan finds is the root, as other readers rebuild
// such files, and the page shows its content.
TEST(PdxDocument, FilesWhoseTrailerOrRootIsLostOpenFromTheCatalogTheyHold) {
  const std::string pdf = orvtest::MakeSimplePdf("BT ET");
  struct Row {
    std::string text;
    std::string content;
    std::string why;
  };
  std::vector<Row> rows = {
      {pdf.substr(0, pdf.find("trailer")), "BT ET", "no trailer anywhere"},
      {pdf.substr(0, pdf.find("trailer")) + "trailer\n<< /Size 5 >>\nstartxref\n" + pdf.substr(pdf.find("startxref") + 10),
       "BT ET", "no /Root"},
  };
  // Each fixture set gives files whose page fills a small rectangle; that content shows which copy
  // of the page the loader used.
  for (const auto& files : {orvtest::DamagedStructures("[0 0 612 792]", "<< >>", "0 0 1 rg 1 1 5 5 re f"),
                             orvtest::NewestRevisionsOnlyAScanFinds("[0 0 612 792]", "<< >>", "0 0 1 rg 1 1 5 5 re f")})
    for (const orvtest::DamagedStructure& f : files) rows.push_back({f.pdf, "0 0 1 rg 1 1 5 5 re f", f.name + ": " + f.why});
  for (const Row& row : rows) EXPECT_EQ(FirstPageContent(row.text), row.content) << row.why;
  TPDFDocument document;
  // A file cut off before its trailer must take its root from the scan.
  ASSERT_EQ(document.OpenFromText(pdf.substr(0, pdf.find("trailer")), ""), TPDFOpenResult::Opened);
  // The root is the dictionary of object 1 itself, not a copy of it.
  EXPECT_EQ(document.Trailer->GetValue("Root", true), document.FindIndObj(1)->GetObject()) << "the catalog, object 1";
}

// An offset within the slip bound takes the copy of its object there; one
// byte further, the scan's newest copy.
TEST(PdxDocument, OffsetsAreSearchedNearbyWithinTheSlipBound) {
  for (const int64_t slip : {limits::kMaxObjectOffsetSlip, limits::kMaxObjectOffsetSlip + 1}) {
    TPdfText pdf = BasePages("near");
    // The offset of the first copy of object 4; the table will say it lies `slip` bytes later.
    const size_t nearCopy = pdf.Offset(4);
    pdf.Raw(std::string(200, '\n'));
    // A second copy of object 4, after 200 newlines, is the one that a scan, which takes the
    // newest copy, finds.
    pdf.Object(4, "<< /Length 3 >>\nstream\nfar\nendstream");
    pdf.Move(4, nearCopy + static_cast<size_t>(slip));
    pdf.Table({1, 2, 3, 4}, "<< /Size 5 /Root 1 0 R >>");
    // At the bound, the search around the wrong offset reaches the near copy; one byte past it,
    // the loader falls back to the scan.
    EXPECT_EQ(FirstPageContent(pdf.Text()), slip <= limits::kMaxObjectOffsetSlip ? "near" : "far") << slip;
  }
}

TEST(PdxObjectScan, FindsHeadersAsWholeWordsAndKeepsAtMostTheBound) {
  const std::string text =
      "%PDF-1.4\n1 0 obj\n<< >>\nendobj2 0 obj (x) endobj\n3 0 object\nx4 0 obj\n[5 0 R]6 0 objstm\n7 1 obj\n";
  TPDFObjectScan scan(text);
  std::vector<std::pair<int32_t, int32_t>> found;
  for (const TPDFObjectHeader& header : scan.Headers()) {
    found.emplace_back(header.ObjNum, header.Generation);
    // Each header found must also be confirmed at its own offset, with its own number and
    // generation.
    EXPECT_TRUE(scan.HoldsHeader(header.Offset, header.ObjNum, header.Generation)) << header.ObjNum;
  }
  const std::vector<std::pair<int32_t, int32_t>> expected = {{1, 0}, {2, 0}, {7, 1}};
  EXPECT_EQ(found, expected) << "after endobj yes; objects, x4 and objstm no";

  std::string many = "%PDF-1.4\n";
  // One header more than limits::kMaxScannedObjects, so exactly one has to be left out.
  for (size_t i = 0; i <= limits::kMaxScannedObjects; ++i) many += "1 0 obj\n";
  TPDFObjectScan bounded(many);
  EXPECT_EQ(bounded.Headers().size(), limits::kMaxScannedObjects);
}

}  // namespace
}  // namespace orv::pdx
