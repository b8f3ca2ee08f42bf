#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ovObject.h"

namespace orv {

class TovBaseStream;
class TovEndstreamIndex;
class TovStream;
class TovPDBaseObject;
class TovPDDictionary;
class TovPDLexer;
class TovPDDocumentIntf;

// Builds complete PDF objects from the lexer's tokens: arrays, dictionaries,
// references, stream objects with their filter chains and, in encrypted
// documents, decrypted strings. Malformed input yields TovPDError objects;
// failures of the object fetch, the filters and the security handler
// propagate.
class TovPDParser : public TovObject {
 public:
  // The marker callers pass when reading an indirect object of an encrypted
  // document.
  static constexpr std::string_view kDecryptMarker = "Crpt";

  // document may be nullptr: references then stay unresolved and nothing is
  // decrypted. Resets the lexer's source and reads two tokens ahead.
  TovPDParser(TovPDDocumentIntf* document, std::unique_ptr<TovPDLexer> lexer, bool allowStreams);
  ~TovPDParser() override;

  TovStream* GetStream() const;
  // Where streams whose /Length cannot be used find their end, for a parser
  // that reads without the document (cross-reference sections); by default
  // the document's.
  void SetEndstreamIndex(TovEndstreamIndex* index) { endstreams_ = index; }
  // The next object; the caller owns it. A non-empty marker lets strings be
  // decrypted with the key of (objectNumber, generationNumber).
  std::unique_ptr<TovPDBaseObject> GetObject(std::string_view marker, int32_t objectNumber,
                                             int32_t generationNumber);

 private:
  std::unique_ptr<TovPDBaseObject> ParseObject(std::string_view marker, int32_t objectNumber,
                                               int32_t generationNumber, int depth);
  std::unique_ptr<TovPDBaseObject> ParseArray(std::string_view marker, int32_t objectNumber,
                                              int32_t generationNumber, int depth);
  std::unique_ptr<TovPDBaseObject> ParseDictionary(std::string_view marker, int32_t objectNumber,
                                                   int32_t generationNumber, int depth);
  std::unique_ptr<TovPDBaseObject> ParseIntegerOrReference();
  std::unique_ptr<TovPDBaseObject> ParseString(int32_t objectNumber, int32_t generationNumber);
  // Stream object for the dictionary just read; nullptr when it cannot be made.
  std::unique_ptr<TovPDBaseObject> MakeStream(std::unique_ptr<TovPDDictionary>& dictionary, int32_t objectNumber,
                                              int32_t generationNumber);
  // The data's length when "endstream" does not follow it at length, or
  // when there is no length to go by (fallback then 0).
  int64_t LengthToEndstream(TovBaseStream& base, int64_t start, int64_t fallback);
  // Whether the object ends right after data that end at end.
  static bool EndsItsObject(TovBaseStream& base, int64_t end);
  // Skips the tokens of a container nested too deep, up to its end.
  void SkipNested();
  void Shift();
  bool IsEncrypted() const;

  TovPDDocumentIntf* document_;
  TovEndstreamIndex* endstreams_;
  std::unique_ptr<TovPDLexer> lexer_;
  std::unique_ptr<TovPDBaseObject> current_;
  std::unique_ptr<TovPDBaseObject> next_;
  int32_t inlineImage_ = 0;
  bool allowStreams_;
};

}  // namespace orv
