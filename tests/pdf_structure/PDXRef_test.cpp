/*
 * Tests cross-reference reading and document loading. TPdfWriter builds files out of objects,
 * tables, cross-reference streams and startxref lines, and records the offsets it wrote.
 * SectionError follows only the section chain starting from startxref. LoadBase runs the full
 * load, which rebuilds by scanning when the chain fails, and LoadError reports the exception text
 * that load throws. The cases cover the startxref search, scan rebuilds, incremental updates,
 * object streams, hybrid files, hostile sizes and loops, and the limits on object numbers and
 * fetch nesting.
 */
#include "PDXRef.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "DocumentFixture.h"
#include "Limits.h"
#include "ObjectTestSupport.h"
#include "PDBaseDoc.h"
#include "PDCollection.h"
#include "PDBaseExceptions.h"
#include "PDDictionary.h"
#include "PDReader.h"
#include "PdfFixture.h"
#include "Streams.h"

using namespace orv;
using docfix::TEntry;
using docfix::TPdfWriter;

namespace {

const char* const kCatalog = "<< /Type /Catalog /Pages 2 0 R >>";
const char* const kPages = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
const char* const kPage = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>";

// Loads the bytes from memory with an empty second argument; failures propagate to the caller.
std::unique_ptr<TovPDBaseDoc> LoadBase(const std::string& bytes) {
  auto base = std::make_unique<TovPDBaseDoc>();
  base->Load(std::make_shared<TMemoryStream>(bytes), "");
  return base;
}

// Show renders a missing object as "nullptr", which several expectations compare against.
std::string ShowObject(TovPDBaseDoc& base, int32_t number) { return objtest::Show(base.FetchObject(number)); }

// Catalog, pages and page as objects 1..3.
void WriteBasics(TPdfWriter& pdf) {
  pdf.Object(1, kCatalog);
  pdf.Object(2, kPages);
  pdf.Object(3, kPage);
}

std::vector<TEntry> BasicEntries(const TPdfWriter& pdf) {
  // Object 0 heads the free list with generation 65535; objects 1 to 3 are in use at the offsets
  // the writer recorded.
  return {{0, 0, 0, 65535}, pdf.InUse(1), pdf.InUse(2), pdf.InUse(3)};
}

// Every reader failure a test expects is one of these texts.
std::string LoadError(const std::string& bytes) {
  try {
    // Only EPDFProcessor is caught, so any other exception fails the test rather than being
    // reported as text.
    LoadBase(bytes);
  } catch (const EPDFProcessor& e) {
    return e.what();
  }
  return "loaded";
}

// What reading the section chain alone says, before any rebuild.
std::string SectionError(const std::string& bytes) {
  // No document is attached. FindStartXRef gives the first offset, and ReadSection is called again
  // while it returns true, which means there is a further section.
  TovPDXRef xref(nullptr, objtest::FileWindow(bytes));
  try {
    int32_t offset = xref.FindStartXRef();
    while (xref.ReadSection(offset)) {
    }
  } catch (const EPDFProcessor& e) {
    return e.what();
  }
  return "loaded";
}

}  // namespace

TEST(PDXRef, StartXRefSearch) {
  const std::string simple = orvtest::MakeSimplePdf("q Q");
  TPdfWriter early;
  WriteBasics(early);
  // This earlier keyword points at 0; the later one must be the one that is used.
  early.Raw("startxref\n0\n%%EOF\n");  // a small linearized file's first-page section ends so
  early.StartXRef(early.Table(BasicEntries(early), "/Size 4 /Root 1 0 R"));
  // Cases splice text at this keyword; 9 is the length of "startxref".
  const size_t at = simple.rfind("startxref");
  struct Case {
    std::string name;
    std::string bytes;
    std::string expected;
  } cases[] = {
      {"plain file", simple, "loaded"},
      {"the last of two keywords counts", early.Text(), "loaded"},
      {"keyword in capitals", simple.substr(0, at) + "STARTXREF" + simple.substr(at + 9), "loaded"},
      {"keyword glued to a word is no keyword", simple.substr(0, at) + "xstartxref" + simple.substr(at + 9),
       "startxref not found"},
      {"keyword far before the end: whole file searched", simple + "%" + std::string(3000, 'x') + "\n", "loaded"},
      {"no keyword", simple.substr(0, at), "startxref not found"},
      {"offset not a number", simple.substr(0, at) + "startxref\nabc\n%%EOF\n", "startxref not found"},
      {"offset beyond the file", simple.substr(0, at) + "startxref\n999999\n%%EOF\n", "startxref not found"},
      {"empty file", "", "Invalid PDF Document"},
      {"offset at garbage", simple.substr(0, at) + "startxref\n3\n%%EOF\n", "Improper Cross reference Table or Stream"},
  };
  for (const Case& c : cases) EXPECT_EQ(SectionError(c.bytes), c.expected) << c.name;
}

TEST(PDXRef, UnreadableSectionsAreRebuiltFromAScanOfTheFile) {
  const std::string simple = orvtest::MakeSimplePdf("q Q");
  const size_t at = simple.rfind("startxref");
  std::string withoutRoot = simple;
  // The replacement has the same length, so every recorded offset still holds while /Root
  // disappears.
  withoutRoot.replace(withoutRoot.find("/Root"), 5, "/Rooo");
  struct Case {
    std::string name;
    std::string bytes;
    std::string expected;
  };
  // Several of these files fail at the section chain yet load, because the full load rebuilds from
  // a scan. Text that is not a PDF, and objects without a catalog, still throw.
  std::vector<Case> cases = {
      {"startxref not a number", simple.substr(0, at) + "startxref\nabc\n%%EOF\n", "loaded"},
      {"no trailer: the catalog object is the root", simple.substr(0, simple.find("trailer")), "loaded"},
      {"a trailer without /Root: the catalog object is the root", withoutRoot, "loaded"},
      {"empty file", "", "Invalid PDF Document"},
      {"text file", "Dear reader,\nthis is no PDF.\n", "startxref not found"},
      {"objects without a catalog", "%PDF-1.4\n1 0 obj\n(one)\nendobj\nstartxref\n5\n%%EOF\n",
       "Improper Cross reference Table or Stream"},
  };
  for (const orvtest::TextFixture& f : orvtest::DamagedXRefFixtures()) cases.push_back({f.name, f.pdf, "loaded"});
  for (const orvtest::DamagedStructure& f : orvtest::DamagedStructures("[0 0 612 792]", "<< >>", "q Q"))
    cases.push_back({f.name, f.pdf, "loaded"});
  for (const Case& c : cases) {
    EXPECT_EQ(LoadError(c.bytes), c.expected) << c.name;
    if (c.expected == "loaded") {
      // Every file that loads must also be walked without error.
      EXPECT_EQ(docfix::LoadAndWalk(c.bytes), "ok") << c.name;
    }
  }
  // The page shows its newest content: of an object's copies the later in
  // the file wins, in an object stream or not, the catalog that stands last
  // is the root, and what streams hold is no object. (Where the endstream
  // keyword is misspelt, the data run on 5000 bytes past the /Length.)
  for (const auto& files : {orvtest::DamagedStructures("[0 0 612 792]", "<< >>", "q Q"),
                            orvtest::NewestRevisionsOnlyAScanFinds("[0 0 612 792]", "<< >>", "q Q")}) {
    for (const orvtest::DamagedStructure& f : files) {
      const std::string content = docfix::OnlyPageContent(f.pdf);
      // For the misspelt keyword, only the first three bytes are compared, since the data run on
      // past the declared length.
      EXPECT_EQ(f.name == "endstream-misspelt" ? content.substr(0, 3) : content, "q Q") << f.name << ": " << content;
    }
  }
}

TEST(PDXRef, RebuiltTrailerKeepsTheNewestRootInfoAndIdAndReadsObjectStreams) {
  TPdfWriter pdf;
  // The first revision has a catalog marked /old, info object 4 and old IDs.
  pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R /Version /old >>");
  pdf.Object(2, kPages);
  pdf.Object(3, kPage);
  pdf.Object(4, "<< /Title (first) >>");
  pdf.Table(BasicEntries(pdf), "/Size 5 /Root 1 0 R /Info 4 0 R /ID [(old1) (old2)]");
  // An update packs a new catalog and a new info into an object stream and
  // lists them in a cross-reference stream; startxref is lost.
  pdf.Object(6, docfix::ObjectStreamBody({{5, "<< /Type /Catalog /Pages 2 0 R /Version /new >>"},
                                          {7, "<< /Title (second) >>"}}));
  // Type 2 entries name the object stream and the index inside it; the type 1 entry gives the
  // offset of object stream 6.
  pdf.XRefStream(8, {{5, 2, 6, 0}, {6, 1, static_cast<long>(pdf.Offset(6)), 0}, {7, 2, 6, 1}},
                 "/Size 9 /Root 5 0 R /Info 7 0 R /ID [(new1) (new2)]");
  pdf.Raw("startxref\n12\n%%EOF\n");

  auto base = LoadBase(pdf.Text());
  // The rebuilt trailer holds no /Size, only the root, the info and the ID.
  EXPECT_FALSE(base->GetReader()->GetXRef()->GetTrailer()->GetRawValue("Size")) << "only the keys that matter";
  EXPECT_EQ(objtest::Show(base->GetRoot()->GetValue("Version")), "/new") << "the newest root, from the stream";
  EXPECT_EQ(objtest::Show(base->GetInfo()->GetValue("Title")), "(second)");
  std::string id1, id2;
  base->GetFileID(id1, id2);
  EXPECT_EQ(id1 + " " + id2, "new1 new2");
}

TEST(PDXRef, IncrementalUpdateNewestEntryWinsOlderStillFound) {
  TPdfWriter pdf;
  WriteBasics(pdf);
  pdf.Object(4, "(old four)");
  pdf.Object(5, "(only in the first revision)");
  std::vector<TEntry> first = BasicEntries(pdf);
  first.push_back(pdf.InUse(4));
  first.push_back(pdf.InUse(5));
  const size_t firstTable = pdf.Table(first, "/Size 6 /Root 1 0 R");
  pdf.StartXRef(firstTable);
  pdf.Object(4, "(new four)");
  // The second table lists only object 4, and its /Prev points to the first table.
  pdf.StartXRef(pdf.Table({pdf.InUse(4)}, "/Size 6 /Root 1 0 R /Prev " + std::to_string(firstTable)));

  auto base = LoadBase(pdf.Text());
  EXPECT_EQ(ShowObject(*base, 4), "(new four)");
  EXPECT_EQ(ShowObject(*base, 5), "(only in the first revision)");
  // Repeated fetches return the same object, not a fresh parse.
  EXPECT_EQ(base->FetchObject(4), base->FetchObject(4)) << "one object per number";
}

TEST(PDXRef, XRefStreamWithoutIndexCoversZeroToSize) {
  TPdfWriter pdf;
  WriteBasics(pdf);
  pdf.Object(4, "42");
  std::vector<TEntry> entries = BasicEntries(pdf);
  entries.push_back(pdf.InUse(4));
  // The cross-reference stream lists itself. Its offset is the current text length, which is where
  // XRefStream writes object 5.
  entries.push_back({5, 1, 0, 0});  // the stream itself, patched below
  const size_t offset = pdf.Text().size();
  entries.back().second = static_cast<long>(offset);
  // Widths 1, 2 and 1; the last argument leaves out /Index, so entries count up from 0.
  pdf.StartXRef(pdf.XRefStream(5, entries, "/Size 6 /Root 1 0 R", {1, 2, 1}, false));

  auto base = LoadBase(pdf.Text());
  EXPECT_EQ(ShowObject(*base, 4), "42");
  EXPECT_EQ(ShowObject(*base, 3).substr(0, 2), "<<");
  EXPECT_EQ(base->GetReader()->GetXRef()->GetEntry(5).GetOffset(), static_cast<int32_t>(offset));
}

TEST(PDXRef, ObjectStreamsAndHybridFiles) {
  // Objects 4 and 6 live in object stream 5; the table of the hybrid file
  // lists 4 as free (as Word writes them) and 6 as in use at a real offset.
  TPdfWriter pdf;
  WriteBasics(pdf);
  pdf.Object(5, docfix::ObjectStreamBody({{4, "(packed four)"}, {6, "(packed six)"}}));
  pdf.Object(6, "(plain six)");
  const size_t stream = pdf.XRefStream(7, {{4, 2, 5, 0}, {5, 1, static_cast<long>(pdf.Offset(5)), 0}, {6, 2, 5, 1}},
                                       "/Size 8");
  std::vector<TEntry> table = BasicEntries(pdf);
  table.push_back({4, 0, 0, 0});
  table.push_back(pdf.InUse(5));
  table.push_back(pdf.InUse(6));
  pdf.StartXRef(pdf.Table(table, "/Size 8 /Root 1 0 R /XRefStm " + std::to_string(stream)));

  auto base = LoadBase(pdf.Text());
  EXPECT_EQ(ShowObject(*base, 4), "(packed four)") << "a free table entry is completed by the stream";
  EXPECT_EQ(ShowObject(*base, 6), "(plain six)") << "an in-use table entry wins over the stream";
  EXPECT_EQ(base->FetchObject(4)->GetGenerationNumber(), 0) << "index inside the object stream";
}

// Producers overstate an object stream's /N: its objects are read up to
// where the header stops listing them.
TEST(PDXRef, ObjectStreamsAreReadUpToThePairsTheirHeaderLists) {
  const struct {
    std::string header;
    int n;
    const char* why;
  } cases[] = {
      {"4 0 6 7 ", 3, "/N one more than the header's pairs"},
      {"4 0 6 7 0 0 0 0 0 0 ", 65542, "unused slots of \"0 0\" that go back to the start"},
  };
  for (const auto& c : cases) {
    TPdfWriter pdf;
    WriteBasics(pdf);
    const std::string data = c.header + "(four)\n(six)\n";
    // /First equals the header length, so the object data start right after the listed pairs.
    pdf.Object(5, "<< /Type /ObjStm /N " + std::to_string(c.n) + " /First " + std::to_string(c.header.size()) +
                      " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream");
    std::vector<TEntry> entries = BasicEntries(pdf);
    entries.push_back({4, 2, 5, 0});
    entries.push_back(pdf.InUse(5));
    entries.push_back({6, 2, 5, 1});
    pdf.StartXRef(pdf.XRefStream(7, entries, "/Size 8 /Root 1 0 R"));
    auto base = LoadBase(pdf.Text());
    EXPECT_EQ(ShowObject(*base, 4), "(four)") << c.why;
    EXPECT_EQ(ShowObject(*base, 6), "(six)") << c.why;
  }
}

TEST(PDXRef, ObjectsOfInterleavedObjectStreamsKeepTheirStream) {
  // Even objects in stream 30, odd ones in stream 31, fetched in turn: each
  // object must come from its own stream whichever stream was read last.
  TPdfWriter pdf;
  WriteBasics(pdf);
  std::vector<std::pair<int, std::string>> even, odd;
  for (int number = 4; number < 24; ++number)
    (number % 2 == 0 ? even : odd).push_back({number, "(object " + std::to_string(number) + ")"});
  pdf.Object(30, docfix::ObjectStreamBody(even));
  pdf.Object(31, docfix::ObjectStreamBody(odd));
  std::vector<TEntry> entries = BasicEntries(pdf);
  // Index within each stream: object 4 is index 0 of stream 30, object 7 is index 1 of stream 31.
  for (int number = 4; number < 24; ++number) entries.push_back({number, 2, number % 2 == 0 ? 30 : 31, (number - 4) / 2});
  entries.push_back(pdf.InUse(30));
  entries.push_back(pdf.InUse(31));
  pdf.StartXRef(pdf.XRefStream(32, entries, "/Size 33 /Root 1 0 R", {1, 2, 1}));

  auto base = LoadBase(pdf.Text());
  for (int number = 4; number < 24; ++number)
    EXPECT_EQ(ShowObject(*base, number), "(object " + std::to_string(number) + ")") << number;
}

TEST(PDXRef, BrokenChainClearsOkAndTheFileIsScannedForUnlistedObjects) {
  TPdfWriter pdf;
  WriteBasics(pdf);
  pdf.Object(4, "(four)");
  // The bad section is an XRef stream whose only entry has type 3. The table that points to it
  // through /Prev is read first.
  const size_t bad = pdf.XRefStream(5, {{4, 3, 0, 0}}, "/Size 6");
  std::vector<TEntry> table = BasicEntries(pdf);
  pdf.StartXRef(pdf.Table(table, "/Size 6 /Root 1 0 R /Prev " + std::to_string(bad)));

  TovPDXRef xref(nullptr, objtest::FileWindow(pdf.Text()));
  // Read reports failure but keeps what it has read.
  EXPECT_FALSE(xref.Read()) << "type 3 in a stream";
  EXPECT_TRUE(xref.Fetch(3)->IsDictionary()) << "entries read before the bad section serve";
  EXPECT_EQ(objtest::Show(xref.Fetch(4).get()), "(four)") << "found by scanning for its header";
  // Object 9 is neither listed nor found by the scan, so it is fetched as an error object.
  EXPECT_TRUE(xref.Fetch(9)->IsError());
}

// An update whose cross-reference stream has a /Length that cannot be used
// (a reference to an object only the stream itself lists, or a wrong
// number), its entries past the first 5000 bytes: the stream runs to its
// "endstream", so the page the update rewrote into an object stream is
// read, not the older copy a scan of the file would find. So does a hybrid
// file's /XRefStm stream whose /Length names no object, which lists the
// page its table marks free.
TEST(PDXRef, CrossReferenceStreamsWhoseLengthCannotBeUsedRunToEndstream) {
  // The first two cases are a plain update whose /Prev points to an older table. The third is a
  // hybrid file whose table points to the stream through /XRefStm and marks object 3 free.
  for (const auto& [length, hybrid] : {std::pair<std::string, bool>{"/Length 9 0 R", false}, {"/Length 100", false},
                                       {"/Length 99 0 R", true}}) {
    TPdfWriter pdf;
    WriteBasics(pdf);
    const size_t table = hybrid ? 0 : pdf.Table(BasicEntries(pdf), "/Size 4 /Root 1 0 R");
    pdf.Object(5, docfix::ObjectStreamBody({{3, "<< /Type /Page /Parent 2 0 R /Rotate 90 >>"}}));
    std::string data;
    // W [1 4 2] makes each entry 7 bytes, so these 1000 free entries fill 7000 bytes, past the
    // 5000-byte widening.
    for (int i = 0; i < 1000; ++i) data += std::string(7, '\0');  // free entries 10 to 1009
    // Type 2: object stream 5 in four bytes, then index 0 in two.
    const std::string compressed = {'\2', '\0', '\0', '\0', '\5', '\0', '\0'};
    const long at = static_cast<long>(pdf.Offset(5));
    // Type 1: object 5's offset big-endian in four bytes with the top byte zero, then generation
    // 0.
    const std::string inUse = {'\1', '\0', static_cast<char>(at >> 16), static_cast<char>(at >> 8), static_cast<char>(at),
                               '\0', '\0'};
    const size_t stream = pdf.Text().size();
    const std::string prev = hybrid ? "" : " /Prev " + std::to_string(table);
    // /Index lists objects 10 to 1009, then object 3 and then object 5, in the order of the data
    // above.
    pdf.Raw("6 0 obj\n<< /Type /XRef /W [1 4 2] /Index [10 1000 3 1 5 1] /Size 1010 /Root 1 0 R" + prev + " " + length +
            " >>\nstream\n" + data + compressed + inUse + "\nendstream\nendobj\n");
    if (hybrid) {
      pdf.StartXRef(pdf.Table({{0, 0, 0, 65535}, pdf.InUse(1), pdf.InUse(2), {3, 0, 0, 0}},
                              "/Size 1010 /Root 1 0 R /XRefStm " + std::to_string(stream)));
    } else {
      pdf.StartXRef(stream);
    }
    // Only the rewritten page carries /Rotate 90, so seeing it proves the stream's last entries
    // were read.
    EXPECT_EQ(ShowObject(*LoadBase(pdf.Text()), 3), "<</Parent 2 0 R /Rotate 90 /Type /Page>>") << length;
  }
}

TEST(PDXRef, HostileStructuresEndWithoutLoopsOrHugeTables) {
  struct Case {
    std::string name;
    std::string bytes;
    int32_t probe;       // object fetched after loading
    std::string shown;   // what it shows
  };
  std::vector<Case> cases;
  {
    TPdfWriter pdf;  // two sections naming each other through /Prev
    WriteBasics(pdf);
    // Ten zeros reserve room for the newer table's offset. It is written over them below at the
    // same width, so every offset stays valid and the two /Prev keys point at each other.
    const size_t older = pdf.Table({pdf.InUse(3)}, "/Size 4 /Root 1 0 R /Prev 0000000000");
    const size_t newer = pdf.Table(BasicEntries(pdf), "/Size 4 /Root 1 0 R /Prev " + std::to_string(older));
    pdf.StartXRef(newer);
    std::string text = pdf.Text();
    const std::string padded = std::string(10 - std::to_string(newer).size(), '0') + std::to_string(newer);
    text.replace(text.find("0000000000 >>"), 10, padded);
    cases.push_back({"/Prev loop", text, 3, std::string("<</Type /Page /Parent 2 0 R /MediaBox [0 0 612 792]>>")});
  }
  {
    TPdfWriter pdf;
    WriteBasics(pdf);
    // The stream's /Length names the stream's own object.
    pdf.Object(4, "<< /Length 4 0 R >>\nstream\nabc\nendstream");
    std::vector<TEntry> entries = BasicEntries(pdf);
    entries.push_back(pdf.InUse(4));
    pdf.StartXRef(pdf.Table(entries, "/Size 5 /Root 1 0 R"));
    cases.push_back({"/Length naming its own object: read to endstream", pdf.Text(), 4, "stream<</Length 4 0 R>>"});
  }
  {
    TPdfWriter pdf;
    WriteBasics(pdf);
    // Object 5 is listed as stored inside itself, so fetching it gives nothing.
    pdf.Object(5, docfix::ObjectStreamBody({{5, "(me)"}}));
    pdf.StartXRef(pdf.XRefStream(6, {{0, 0, 0, 65535}, pdf.InUse(1), pdf.InUse(2), pdf.InUse(3), {5, 2, 5, 0}},
                                 "/Size 7 /Root 1 0 R"));
    cases.push_back({"object stream listing itself", pdf.Text(), 5, "nullptr"});
  }
  {
    TPdfWriter pdf;
    WriteBasics(pdf);
    // /N claims 2^31-1 objects, but the header lists one pair.
    pdf.Object(5, "<< /Type /ObjStm /N 2147483647 /First 4 /Length 9 >>\nstream\n4 0 (x)\nendstream");
    pdf.StartXRef(pdf.XRefStream(6, {{0, 0, 0, 65535}, pdf.InUse(1), pdf.InUse(2), pdf.InUse(3),
                                     {4, 2, 5, 0}, pdf.InUse(5)},
                                 "/Size 7 /Root 1 0 R"));
    cases.push_back({"object stream /N of 2^31-1: the one object its header lists", pdf.Text(), 4, "(x)"});
  }
  {
    TPdfWriter pdf;
    WriteBasics(pdf);
    pdf.StartXRef(pdf.XRefStream(6, {{0, 0, 0, 65535}, pdf.InUse(1), pdf.InUse(2), pdf.InUse(3)},
                                 "/Size 2147483647 /Root 1 0 R"));
    cases.push_back({"cross-reference stream /Size of 2^31-1: rebuilt from a scan", pdf.Text(), 1,
                     "<</Type /Catalog /Pages 2 0 R>>"});
  }
  {
    std::string text = orvtest::MakeSimplePdf("q Q");
    // Eight characters are replaced, "xref\n0 5", so the table claims 2^31-1 entries.
    text.replace(text.find("xref\n0 5"), 8, "xref\n0 2147483647");
    cases.push_back({"table count of 2^31-1: rebuilt from a scan", text, 1, "<</Type /Catalog /Pages 2 0 R>>"});
  }
  {
    std::string text = orvtest::MakeSimplePdf("q Q");
    // The object's header now gives another number, so what stands at object 3's offset is
    // refused.
    text.replace(text.find("3 0 obj"), 7, "9 0 obj");
    cases.push_back({"object header naming another number", text, 3, "nullptr"});
  }
  {
    std::string text = orvtest::MakeSimplePdf("q Q");
    char listed[16];
    // Offsets in the table are ten zero-padded digits; the last digit of object 3's offset is set
    // to 0.
    std::snprintf(listed, sizeof listed, "%010zu", text.find("3 0 obj"));
    text.replace(text.find(listed), 10, std::string(listed).substr(0, 9) + "0");
    cases.push_back({"offset that misses its object: found by a scan", text, 3,
                     "<</Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources <<>> /Contents 4 0 R>>"});
  }
  for (const Case& c : cases) {
    std::string shown;
    try {
      shown = ShowObject(*LoadBase(c.bytes), c.probe);
    } catch (const EPDFProcessor&) {
      // Any processor exception shows as "throws", which no case expects.
      shown = "throws";
    }
    EXPECT_EQ(shown, c.shown) << c.name;
  }
}

// Producers number objects sparsely: numbers past the file's size are read
// as listed, up to the bound other readers keep.
TEST(PDXRef, ObjectNumbersPastTheFileSizeReadUpToTheirBound) {
  for (const int32_t number : {limits::kMaxObjectNumber, limits::kMaxObjectNumber + 1}) {
    TPdfWriter pdf;
    WriteBasics(pdf);
    // The object's number lies far beyond /Size 4 and the basic objects.
    pdf.Object(number, "(far)");
    std::vector<TEntry> entries = BasicEntries(pdf);
    entries.push_back(pdf.InUse(number));
    pdf.StartXRef(pdf.Table(entries, "/Size 4 /Root 1 0 R"));
    auto base = LoadBase(pdf.Text());
    EXPECT_EQ(ShowObject(*base, number), number == limits::kMaxObjectNumber ? "(far)" : "nullptr") << number;
    // The page tree must still be read whether or not the far object is accepted.
    EXPECT_EQ(ShowObject(*base, 2), "<</Type /Pages /Kids [3 0 R] /Count 1>>") << number;
  }
}

TEST(PDXRef, ReferencesThatCannotBeReadAreNil) {
  auto base = LoadBase(orvtest::MakeSimplePdf("q Q"));
  EXPECT_EQ(base->FetchObject(0), nullptr) << "object 0 is the free list head";
  EXPECT_EQ(base->FetchObject(-1), nullptr);
  // 5000 lies beyond the table, while object 4, the page content, exists.
  EXPECT_EQ(base->FetchObject(5000), nullptr) << "beyond the table";
  EXPECT_NE(base->FetchObject(4), nullptr);
}

TEST(PDXRef, FetchesWaitingOnEachOtherAreBounded) {
  // Reading stream k fetches object k+1 for its /Length, which is stream k+1,
  // and so on; the chain ends in a number. Whether the fetch reached that
  // number shows whether the nesting was cut.
  auto reachesTheEnd = [](int length) {
    TPdfWriter pdf;
    WriteBasics(pdf);
    std::vector<TEntry> entries = BasicEntries(pdf);
    for (int k = 4; k < 4 + length; ++k) {
      // Each stream's /Length refers to the next object, so fetching object 4 nests one fetch per
      // stream.
      pdf.Object(k, "<< /Length " + std::to_string(k + 1) + " 0 R >>\nstream\n2\nendstream");
      entries.push_back(pdf.InUse(k));
    }
    pdf.Object(4 + length, "1");
    entries.push_back(pdf.InUse(4 + length));
    pdf.StartXRef(pdf.Table(entries, "/Size " + std::to_string(5 + length) + " /Root 1 0 R"));
    auto base = LoadBase(pdf.Text());
    base->FetchObject(4);
    // The last object is in the collection only if the nested fetches reached it.
    return base->GetCollection()->Get(4 + length) != nullptr;
  };
  EXPECT_TRUE(reachesTheEnd(10));
  // 10 links stay within the bound, while kMaxFetchNesting+5 is cut before reaching the end.
  EXPECT_FALSE(reachesTheEnd(limits::kMaxFetchNesting + 5));
}
