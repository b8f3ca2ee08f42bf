#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "PdxStructure.h"

namespace orv::pdx {

class TPDFIndObj;

// Data whose /Length is of no use end at the first "endstream" after their
// start, however far (one pass over text), before its end of line; false
// when no keyword follows.
bool DataBeforeEndstream(std::string_view text, size_t dataStart, size_t& dataLength);

// What an indirect object needs of the document that holds it: the document
// implements it, so that loading an object does not reach into the document.
class TPDFObjectSource {
 public:
  virtual ~TPDFObjectSource() = default;
  virtual TPDFStructure& ObjectStructure() = 0;
  // The object's text: its byte range of the file, or its part of a
  // decoded object stream.
  virtual std::string GetObjectText(const TPDFIndObj& indObj) = 0;
  virtual TPDFIndObj* FindIndObj(int32_t objNum) const = 0;
  // Decrypts one object's strings and stream data: true once done, false
  // while the document does not decrypt.
  virtual bool DecryptIndirectObject(TPDFIndObj& indObj) = 0;

  int FetchNesting = 0;  // objects whose loading waits on one another
};

// One indirect object of a loaded document, parsed on first use.
class TPDFIndObj {
 public:
  explicit TPDFIndObj(TPDFObjectSource* document) : Document(document) {}

  // Loads on first use, then decrypts once; nullptr never (a damaged
  // object is a null object), except while the object is being loaded.
  TPDFObject* GetObject();

  TPDFObjectSource* const Document;
  int32_t ObjNum = 0;
  int32_t Generation = 0;
  bool Loaded = false;
  TPDFObject* Obj = nullptr;
  int32_t Start = 0;   // 0-based offset of the object's text in the file text
  int32_t Length = 0;  // length of that text
  bool Decrypted = false;
  bool Compressed = false;
  int32_t StreamNumber = 0;
  int32_t StreamIndex = 0;

 private:
  void Load();
  void Decrypt();
  // Stream data that follows a dictionary in text (the text after "obj"),
  // found with the /Length repair.
  bool FindStreamData(std::string_view text, size_t& dataStart, size_t& dataLength);
  int64_t StreamLength(const TPDFDictionary& dictionary);
};

// The decoded data of an object stream and its offset table, kept on the
// stream object (TPDFStream::Linked) once built.
class TPDFObjectStream : public TPDFLinkedData {
 public:
  std::string Text;
  TPDFArray* Offsets = nullptr;
  int32_t First = 0;
  int32_t Count = 0;

  // The "number offset" pairs of the header: /N of them, or as many as it holds.
  int32_t Pairs() const;
  // The object number of a pair; -1 when it is not a number.
  int32_t NumberAt(int32_t pair) const;
  // The pair of objNum: listedIndex when that pair holds it, else the first
  // pair that does (a two-byte index field of a cross-reference stream lists
  // index 65541 as 5); -1 when the header lists it nowhere.
  int32_t PairOf(int32_t objNum, int32_t listedIndex);

 private:
  // (object number, pair) of every pair, sorted; made at the first miss.
  std::vector<std::pair<int32_t, int32_t>> byNumber_;
};

// Number and keyword readers of an object header: each removes its token
// from the front of text.
std::string ReadHeaderNumber(std::string& text);
std::string ReadHeaderKeyword(std::string& text);

}  // namespace orv::pdx
