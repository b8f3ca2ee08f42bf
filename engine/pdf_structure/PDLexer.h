#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ovObject.h"

namespace orv {

class TovStream;
class TovPDBaseObject;

// Turns a byte stream into PDF tokens: numbers, strings, names, keywords and
// operators, the delimiters "[", "]", "<<", ">>", and markers for malformed
// input (TovPDError) and the end of the data (TovPDEOF). Never raises for
// malformed input.
class TovPDLexer : public TovObject {
 public:
  static constexpr int32_t kMaxKeywordLength = 127;

  // The lexer shares ownership of its source.
  explicit TovPDLexer(std::shared_ptr<TovStream> source);

  TovStream* GetStream() const { return source_.get(); }
  // The next token; the caller owns it.
  std::unique_ptr<TovPDBaseObject> NextToken();
  int64_t GetPos();
  // Positions the source at an absolute offset.
  void SetPos(int32_t offset);
  void SkipChar();
  // Consumes up to and including the next LF, CR or CR LF, or to the end.
  void SkipToNextLine();

 private:
  std::unique_ptr<TovPDBaseObject> ReadNumber(int first);
  std::unique_ptr<TovPDBaseObject> ReadKeyword(int first);
  std::unique_ptr<TovPDBaseObject> ReadName();
  std::unique_ptr<TovPDBaseObject> ReadHexString();
  std::unique_ptr<TovPDBaseObject> ReadLiteralString();
  // Appends a keyword's regular bytes to text up to the keyword limit.
  void ReadRegular(std::string& text);
  // One escape after a backslash in a literal string; false at the end of the data.
  bool ReadEscape(std::string& text);

  std::shared_ptr<TovStream> source_;
};

}  // namespace orv
