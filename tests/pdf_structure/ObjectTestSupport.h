#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "EndstreamIndex.h"
#include "PDBaseObject.h"
#include "PDDocumentIntf.h"
#include "PDXRefIntf.h"

namespace orv {
class TovFileStream;
class TovPDParser;
}

namespace objtest {

// A buffered engine window over a copy of bytes.
std::shared_ptr<orv::TovFileStream> FileWindow(std::string_view bytes);

// Every token of text up to and including the end-of-input token.
std::vector<std::unique_ptr<orv::TovPDBaseObject>> LexAll(std::string_view text);

// A readable rendering of an object for comparisons: 12, 1.5, /Name,
// (literal), <hex>, [1 2], <</A 1>>, 3 0 R, true, null, cmd:obj, error, eof,
// stream<</Length 3>>.
std::string Show(const orv::TovPDBaseObject* object);

// A document that answers references from a table of objects it owns and,
// when encrypted, "decrypts" by XOR with the object number's low byte.
class TableDocument : public orv::TovPDDocumentIntf {
 public:
  void Put(int32_t number, std::unique_ptr<orv::TovPDBaseObject> object) { objects_[number] = std::move(object); }
  void SetEncrypted(bool encrypted) { encrypted_ = encrypted; }

  orv::TovPDBaseObject* FetchObject(int32_t objectNumber) override;
  bool IsEncrypted() override { return encrypted_; }
  orv::TovEndstreamIndex* GetEndstreamIndex() override { return &endstreamIndex_; }
  std::shared_ptr<orv::TovStream> MakeDecryptStream(std::shared_ptr<orv::TovStream> data, int32_t objectNumber,
                                                    int32_t generationNumber) override;

  int fetches = 0;

 private:
  std::map<int32_t, std::unique_ptr<orv::TovPDBaseObject>> objects_;
  orv::TovEndstreamIndex endstreamIndex_;
  bool encrypted_ = false;
};

// A cross-reference table that records the entries serialisers make.
class RecordingXRef : public orv::TovPDXRefIntf {
 public:
  int32_t GetLastObjectNumber() override { return last; }
  void SetLastObjectNumber(int32_t number) override { last = number; }
  void SetEntry(int32_t index, int32_t offset, int32_t, uint8_t) override { offsets[index] = offset; }
  int32_t last = 10;
  std::map<int32_t, int32_t> offsets;
};

// What object.WriteTo writes into a memory stream that already holds "%%";
// checks that the answered count matches.
std::string Serialise(orv::TovPDBaseObject& object, bool onlyModified, RecordingXRef& xref);

// A parser over text, reading streams when allowStreams is set.
std::unique_ptr<orv::TovPDParser> MakeParser(std::string_view text, orv::TovPDDocumentIntf* document = nullptr,
                                             bool allowStreams = true);

// Every object the parser yields from text, shown, up to the end of input.
std::vector<std::string> ParseAll(std::string_view text, orv::TovPDDocumentIntf* document = nullptr);

}  // namespace objtest
