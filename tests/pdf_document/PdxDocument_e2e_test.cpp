#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "PdxDigest.h"
#include "PdxDocument.h"
#include "PdxPageTree.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace orv::pdx {
namespace {

namespace fs = std::filesystem;

// The corpus file that needs a password (its pages are counted by the
// security handler's tests), and the one whose /Prev points at no section
// and whose older objects, the page tree's root among them, are zeros:
// peers count its page objects, a rebuild from a scan finds no page tree,
// so it answers damaged.
bool NeedsPassword(const fs::path& file) { return file.filename().string().find("password") != std::string::npos; }
bool BrokenPrevChain(const fs::path& file) { return file.filename() == "unreadablemetadata.pdf"; }
bool Skipped(const fs::path& file) { return NeedsPassword(file) || BrokenPrevChain(file); }

TEST(PdxDocumentPeers, ABrokenPrevChainAnswersDamaged) {
  const fs::path file = orvtest::CorpusDir() / "unreadablemetadata.pdf";
  if (!fs::exists(file)) GTEST_SKIP() << "corpus file missing";
  TPDFDocument document;
  EXPECT_EQ(document.OpenFromText(orvtest::ReadFile(file), ""), TPDFOpenResult::Damaged);
}

int PdfinfoPages(const fs::path& file) {
  const orvtest::RunResult run = orvtest::Run({"pdfinfo", file.string()});
  const size_t at = run.output.find("\nPages:");
  return at == std::string::npos ? -1 : std::stoi(run.output.substr(at + 7));
}

int EnginePages(const fs::path& file) {
  TPDFDocument document;
  if (document.OpenFromText(orvtest::ReadFile(file), "") != TPDFOpenResult::Opened) return -1;
  return document.GetPageTree().CountPages();
}

// The corpus file itself and qpdf's rewritings of it: object streams made
// or removed, the QDF form and the linearized form.
std::vector<fs::path> Variants(const fs::path& file, const fs::path& dir) {
  std::vector<fs::path> variants = {file};
  const std::vector<std::pair<std::string, std::vector<std::string>>> rewrites = {
      {"objstm", {"--object-streams=generate"}},
      {"plain", {"--object-streams=disable"}},
      {"qdf", {"--qdf"}},
      {"linear", {"--linearize"}},
  };
  for (const auto& [name, options] : rewrites) {
    const fs::path out = dir / (file.stem().string() + "-" + name + ".pdf");
    std::vector<std::string> argv = {"qpdf"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), {file.string(), out.string()});
    orvtest::Run(argv);
    if (fs::exists(out)) variants.push_back(out);
  }
  return variants;
}

TEST(PdxDocumentPeers, PageCountsEqualPdfinfoForEveryVariant) {
  if (!orvtest::HaveTool("pdfinfo") || !orvtest::HaveTool("qpdf")) GTEST_SKIP() << "pdfinfo or qpdf missing";
  int checked = 0;
  const fs::path dir = orvtest::ScratchDir();
  for (const fs::path& file : orvtest::CorpusFiles()) {
    if (Skipped(file)) continue;
    const int expected = PdfinfoPages(file);
    for (const fs::path& variant : Variants(file, dir)) {
      EXPECT_EQ(EnginePages(variant), expected) << variant.filename();
      ++checked;
    }
  }
  EXPECT_GT(checked, 100);
}

// Every object of every corpus file, written back and parsed again, writes
// the same text (a stream's dictionary stands for the stream).
TEST(PdxDocumentPeers, EveryObjectRoundTripsThroughItsText) {
  if (!orvtest::HaveTool("qpdf")) GTEST_SKIP() << "qpdf missing";
  int objects = 0;
  const fs::path dir = orvtest::ScratchDir();
  for (const fs::path& file : orvtest::CorpusFiles()) {
    if (Skipped(file)) continue;
    for (const fs::path& variant : {file, Variants(file, dir)[1]}) {
      TPDFDocument document;
      ASSERT_EQ(document.OpenFromText(orvtest::ReadFile(variant), ""), TPDFOpenResult::Opened) << variant;
      for (size_t i = 0; i < document.Objects.size(); ++i) {
        TPDFObject* object = document.Objects[i]->GetObject();
        if (auto* stream = PdxCast<TPDFStream>(object)) object = stream->Dictionary;
        const std::string text = object->ToText();
        TPDFStructure fresh;
        int32_t used = 0;
        TPDFObject* again = fresh.ParseObject(text, used);
        EXPECT_EQ(again->ToText(), text) << variant.filename() << " object " << document.Objects[i]->ObjNum;
        ++objects;
      }
    }
  }
  EXPECT_GT(objects, 5000);
}

std::string Md5(std::string_view data) { return MD5DigestToHex(*MD5OfString(data)); }

bool OnlyOurFilters(TPDFStream& stream) {
  static const std::set<std::string> kOurs = {"FlateDecode", "LZWDecode", "ASCII85Decode", "ASCIIHexDecode"};
  TPDFObject* filter = stream.Dictionary->GetValue("Filter", true);
  if (auto* name = PdxCast<TPDFName>(filter)) return kOurs.count(name->Value) > 0;
  if (auto* list = PdxCast<TPDFArray>(filter)) {
    for (int32_t i = 0; i < list->GetCount(); ++i) {
      auto* item = PdxCast<TPDFName>(list->GetItem(i));
      if (!item || !kOurs.count(item->Value)) return false;
    }
  }
  return true;
}

// Every stream whose filters are ours decodes to the bytes qpdf gives for
// it: qpdf writes each file with its streams decoded, and the decoded data
// of each of our streams must be among them.
TEST(PdxDocumentPeers, FiltersDecodeEveryStreamLikeQpdf) {
  if (!orvtest::HaveTool("qpdf")) GTEST_SKIP() << "qpdf missing";
  int compared = 0;
  const fs::path dir = orvtest::ScratchDir();
  for (const fs::path& file : orvtest::CorpusFiles()) {
    if (Skipped(file)) continue;
    const fs::path decoded = dir / (file.stem().string() + "-decoded.pdf");
    orvtest::Run({"qpdf", "--object-streams=disable", "--decode-level=generalized", "--stream-data=uncompress",
                  file.string(), decoded.string()});
    TPDFDocument peer;
    ASSERT_EQ(peer.OpenFromText(orvtest::ReadFile(decoded), ""), TPDFOpenResult::Opened) << decoded;
    std::multiset<std::string> peerData;
    for (auto& indObj : peer.Objects)
      if (auto* stream = PdxCast<TPDFStream>(indObj->GetObject()); stream && !stream->Dictionary->GetValue("Filter"))
        peerData.insert(Md5(stream->Data));

    TPDFDocument document;
    ASSERT_EQ(document.OpenFromText(orvtest::ReadFile(file), ""), TPDFOpenResult::Opened) << file;
    for (auto& indObj : document.Objects) {
      auto* stream = PdxCast<TPDFStream>(indObj->GetObject());
      if (!stream || !OnlyOurFilters(*stream)) continue;
      const std::string type = stream->Dictionary->GetTypeName();
      if (type == "XRef" || type == "ObjStm") continue;  // qpdf writes these anew
      const std::string ours = stream->DecodeStreamData();
      if (!peerData.count(Md5(ours))) {
        // qpdf leaves out what nothing refers to (hint streams, orphans):
        // ask it for that one object.
        const orvtest::RunResult one = orvtest::Run({"qpdf", "--show-object=" + std::to_string(indObj->ObjNum),
                                                     "--filtered-stream-data", "--decode-level=generalized", file.string()});
        EXPECT_EQ(Md5(ours), Md5(one.output)) << file.filename() << " object " << indObj->ObjNum;
      }
      ++compared;
    }
  }
  EXPECT_GT(compared, 200);
}

}  // namespace
}  // namespace orv::pdx
