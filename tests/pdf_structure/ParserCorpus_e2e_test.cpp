// Every indirect object of every sample PDF goes through the lexer and the
// parser: once as the file stands (compressed, object streams and all), and
// once as qpdf rewrites it with uncompressed, one-object-per-header content.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "FileStream.h"
#include "ObjectTestSupport.h"
#include "PDBaseObject.h"
#include "PDDocumentIntf.h"
#include "PDInteger.h"
#include "PDLexer.h"
#include "PDParser.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace orv {
namespace {

struct ObjectHeader {
  int32_t number;
  int32_t generation;
  int64_t offset;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSpace(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; }

// Every "N G obj" in the bytes: digits, white space, digits, white space,
// "obj" not followed by a letter.
std::vector<ObjectHeader> FindObjectHeaders(const std::string& bytes) {
  std::vector<ObjectHeader> headers;
  for (size_t at = bytes.find("obj"); at != std::string::npos; at = bytes.find("obj", at + 1)) {
    if (at + 3 < bytes.size() && std::isalpha(static_cast<unsigned char>(bytes[at + 3]))) continue;
    size_t i = at;
    auto skip = [&](bool (*match)(char)) {
      size_t end = i;
      while (i > 0 && match(bytes[i - 1])) --i;
      return end - i;
    };
    if (!skip(IsSpace)) continue;
    const size_t generationEnd = i;
    if (!skip(IsDigit)) continue;
    const size_t generationStart = i;
    if (!skip(IsSpace)) continue;
    const size_t numberEnd = i;
    const size_t digits = skip(IsDigit);
    if (digits == 0 || digits > 9 || generationEnd - generationStart > 5) continue;
    headers.push_back({std::stoi(bytes.substr(i, numberEnd - i)),
                       std::stoi(bytes.substr(generationStart, generationEnd - generationStart)),
                       static_cast<int64_t>(i)});
  }
  return headers;
}

// Resolves references (an indirect /Length above all) by parsing the target
// at the offset of its header; owns what it parsed.
class OffsetDocument : public TovPDDocumentIntf {
 public:
  OffsetDocument(std::shared_ptr<TStream> file, const std::vector<ObjectHeader>& headers) : file_(std::move(file)) {
    for (const ObjectHeader& h : headers) offsets_[h.number] = h.offset;
  }

  TovPDBaseObject* FetchObject(int32_t objectNumber) override {
    auto cached = cache_.find(objectNumber);
    if (cached != cache_.end()) return cached->second.get();
    auto offset = offsets_.find(objectNumber);
    // A reference back to an object being read answers nothing, as a
    // document would for a cycle.
    if (offset == offsets_.end() || !fetching_.insert(objectNumber).second) return nullptr;
    std::unique_ptr<TovPDBaseObject> object = ReadAt(offset->second, this).object;
    fetching_.erase(objectNumber);
    return (cache_[objectNumber] = std::move(object)).get();
  }
  bool IsEncrypted() override { return false; }
  std::shared_ptr<TovStream> MakeDecryptStream(std::shared_ptr<TovStream> data, int32_t, int32_t) override {
    return data;
  }

  struct Read {
    std::unique_ptr<TovPDBaseObject> header[3];
    std::unique_ptr<TovPDBaseObject> object;
    std::unique_ptr<TovPDBaseObject> after;
  };

  Read ReadAt(int64_t offset, TovPDDocumentIntf* document) {
    const int64_t size = file_->GetSize();
    auto window = std::make_shared<TovFileStream>(file_, static_cast<int32_t>(offset),
                                                  static_cast<int32_t>(size - offset), true);
    TovPDParser parser(document, std::make_unique<TovPDLexer>(window), true);
    Read read;
    for (auto& token : read.header) token = parser.GetObject("", 0, 0);
    const int32_t number = read.header[0]->IsInteger() ? static_cast<TovPDInteger&>(*read.header[0]).GetValue() : 0;
    read.object = parser.GetObject("", number, 0);
    read.after = parser.GetObject("", 0, 0);
    return read;
  }

 private:
  std::shared_ptr<TStream> file_;
  std::map<int32_t, int64_t> offsets_;
  std::map<int32_t, std::unique_ptr<TovPDBaseObject>> cache_;
  std::set<int32_t> fetching_;
};

struct WalkResult {
  int objects = 0;
  int wellFormed = 0;  // header, a value that is not an error, then endobj
};

WalkResult WalkFile(const std::filesystem::path& path) {
  const std::string bytes = orvtest::ReadFile(path);
  const std::vector<ObjectHeader> headers = FindObjectHeaders(bytes);
  auto file = std::make_shared<TMemoryStream>(bytes);
  OffsetDocument document(file, headers);
  WalkResult result;
  for (const ObjectHeader& h : headers) {
    OffsetDocument::Read read = document.ReadAt(h.offset, &document);
    ++result.objects;
    const bool headerOk = objtest::Show(read.header[0].get()) == std::to_string(h.number) &&
                          objtest::Show(read.header[1].get()) == std::to_string(h.generation) &&
                          read.header[2]->CommandEquals("obj");
    const bool valueOk = !read.object->IsError() && !read.object->IsEOF();
    if (headerOk && valueOk && read.after->CommandEquals("endobj")) ++result.wellFormed;
  }
  return result;
}

TEST(ParserCorpus, EveryObjectOfEverySampleParses) {
  const auto files = orvtest::CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no sample files";
  const bool haveQpdf = orvtest::HaveTool("qpdf");
  int rewritten = 0;
  for (const auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    WalkResult original = WalkFile(path);
    EXPECT_GT(original.objects, 0);
    if (!haveQpdf) continue;
    const auto qdf = orvtest::ScratchDir() / (path.stem().string() + ".qdf.pdf");
    const int exitCode =
        orvtest::Run({"qpdf", "--qdf", "--object-streams=disable", path.string(), qdf.string()}).exitCode;
    if (exitCode != 0 && exitCode != 3) continue;  // qpdf cannot open it (a password, say)
    ++rewritten;
    WalkResult plain = WalkFile(qdf);
    EXPECT_GT(plain.objects, 0);
    // qpdf writes clean syntax: every object must come out whole.
    EXPECT_EQ(plain.wellFormed, plain.objects);
  }
  if (haveQpdf) {
    EXPECT_GT(rewritten, 0);
  }
}

}  // namespace
}  // namespace orv
