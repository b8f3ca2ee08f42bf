#include "PDParser.h"

#include <algorithm>
#include <limits>

#include "BaseStream.h"
#include "EndstreamIndex.h"
#include "Limits.h"
#include "MemoryStream.h"
#include "PDArray.h"
#include "PDDictionary.h"
#include "PDDocumentIntf.h"
#include "PDError.h"
#include "PDFilterManager.h"
#include "PDIndirectRef.h"
#include "PDInteger.h"
#include "PDLexer.h"
#include "PDName.h"
#include "PDNull.h"
#include "PDStream.h"
#include "PDString.h"
#include "PDUtils.h"
#include "PdfSyntax.h"
#include "Stream.h"
#include "Streams.h"

namespace orv {

namespace {

// Bytes read past the declared /Length (past the data's start when there is
// none to go by) when "endstream" is neither where the length says nor
// anywhere after the data's start.
constexpr int64_t kMissingEndstreamSlack = 5000;

bool IsCommand(const TovPDBaseObject& token, std::string_view text) { return token.CommandEquals(text); }

int32_t ClampToInt32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, 0, std::numeric_limits<int32_t>::max()));
}

}  // namespace

TovPDParser::TovPDParser(TovPDDocumentIntf* document, std::unique_ptr<TovPDLexer> lexer, bool allowStreams)
    : document_(document),
      endstreams_(document ? document->GetEndstreamIndex() : nullptr),
      lexer_(std::move(lexer)),
      allowStreams_(allowStreams) {
  lexer_->GetStream()->Reset();
  current_ = lexer_->NextToken();
  next_ = lexer_->NextToken();
}

TovPDParser::~TovPDParser() = default;

TovStream* TovPDParser::GetStream() const { return lexer_->GetStream(); }

bool TovPDParser::IsEncrypted() const { return document_ && document_->IsEncrypted(); }

void TovPDParser::Shift() {
  // After the inline-image operator ID the parser stops reading, so that the
  // interpreter can read the image bytes straight from the stream.
  if (inlineImage_ <= 0) {
    if (IsCommand(*next_, "ID")) {
      lexer_->SkipChar();  // the white space after ID
      inlineImage_ = 1;
    }
  } else {
    inlineImage_ = inlineImage_ > 1 ? 0 : inlineImage_ + 1;
  }
  current_ = std::move(next_);
  next_ = inlineImage_ > 0 ? std::make_unique<TovPDNull>() : lexer_->NextToken();
}

std::unique_ptr<TovPDBaseObject> TovPDParser::GetObject(std::string_view marker, int32_t objectNumber,
                                                        int32_t generationNumber) {
  return ParseObject(marker, objectNumber, generationNumber, 0);
}

std::unique_ptr<TovPDBaseObject> TovPDParser::ParseObject(std::string_view marker, int32_t objectNumber,
                                                          int32_t generationNumber, int depth) {
  if (inlineImage_ == 2) {
    current_ = lexer_->NextToken();
    next_ = lexer_->NextToken();
    inlineImage_ = 0;
  }
  const bool opensArray = IsCommand(*current_, "[");
  const bool opensDictionary = IsCommand(*current_, "<<");
  if ((opensArray || opensDictionary) && depth >= limits::kMaxObjectNesting) {
    SkipNested();
    return std::make_unique<TovPDError>();
  }
  if (opensArray) return ParseArray(marker, objectNumber, generationNumber, depth);
  if (opensDictionary) return ParseDictionary(marker, objectNumber, generationNumber, depth);
  if (current_->IsInteger()) return ParseIntegerOrReference();
  if (current_->IsString() && !marker.empty()) return ParseString(objectNumber, generationNumber);
  // The token itself is the object: a copy would cost a long string twice.
  std::unique_ptr<TovPDBaseObject> result = std::move(current_);
  Shift();
  return result;
}

void TovPDParser::SkipNested() {
  int level = 0;
  do {
    if (IsCommand(*current_, "[") || IsCommand(*current_, "<<")) ++level;
    else if (IsCommand(*current_, "]") || IsCommand(*current_, ">>")) --level;
    else if (current_->IsEOF()) return;
    Shift();
  } while (level > 0);
}

std::unique_ptr<TovPDBaseObject> TovPDParser::ParseArray(std::string_view marker, int32_t objectNumber,
                                                         int32_t generationNumber, int depth) {
  Shift();
  auto array = std::make_unique<TovPDArray>(document_);
  while (!IsCommand(*current_, "]") && !current_->IsEOF())
    array->Add(ParseObject(marker, objectNumber, generationNumber, depth + 1));
  Shift();
  return array;
}

std::unique_ptr<TovPDBaseObject> TovPDParser::ParseDictionary(std::string_view marker, int32_t objectNumber,
                                                              int32_t generationNumber, int depth) {
  Shift();
  auto dictionary = std::make_unique<TovPDDictionary>(document_);
  while (!IsCommand(*current_, ">>") && !current_->IsEOF()) {
    if (!current_->IsName()) {
      Shift();  // stray tokens between pairs are skipped
      continue;
    }
    const std::string key = static_cast<const TovPDName&>(*current_).GetValue();
    Shift();
    if (current_->IsEOF() || current_->IsError()) break;
    dictionary->AddValue(key, ParseObject(marker, objectNumber, generationNumber, depth + 1));
  }
  if (allowStreams_ && IsCommand(*next_, "stream")) {
    std::unique_ptr<TovPDBaseObject> stream = MakeStream(dictionary, objectNumber, generationNumber);
    if (stream) return stream;
    return std::make_unique<TovPDError>();
  }
  Shift();
  return dictionary;
}

std::unique_ptr<TovPDBaseObject> TovPDParser::ParseIntegerOrReference() {
  const int32_t number = static_cast<const TovPDInteger&>(*current_).GetValue();
  Shift();
  if (current_->IsInteger() && IsCommand(*next_, "R")) {
    auto reference =
        std::make_unique<TovPDIndirectRef>(number, static_cast<const TovPDInteger&>(*current_).GetValue());
    Shift();
    Shift();
    return reference;
  }
  return std::make_unique<TovPDInteger>(number);
}

std::unique_ptr<TovPDBaseObject> TovPDParser::ParseString(int32_t objectNumber, int32_t generationNumber) {
  std::unique_ptr<TovPDBaseObject> result;
  if (!IsEncrypted()) {
    result = std::move(current_);
  } else {
    const auto& string = static_cast<const TovPDString&>(*current_);
    const std::string bytes = string.IsHex() ? HexTextToString(string.GetValue()) : string.GetValue();
    auto data = std::make_shared<TovMemoryStream>(std::make_shared<TMemoryStream>(bytes), 0,
                                                  static_cast<int32_t>(bytes.size()), true);
    std::shared_ptr<TovStream> plain = document_->MakeDecryptStream(data, objectNumber, generationNumber);
    std::string decrypted;
    plain->Reset();
    for (int32_t c = plain->GetChar(); c >= 0; c = plain->GetChar()) decrypted += static_cast<char>(c);
    result = std::make_unique<TovPDString>(decrypted, false, current_->GetObjectNumber(),
                                           current_->GetGenerationNumber());
  }
  Shift();
  return result;
}

std::unique_ptr<TovPDBaseObject> TovPDParser::MakeStream(std::unique_ptr<TovPDDictionary>& dictionary,
                                                         int32_t objectNumber, int32_t generationNumber) {
  lexer_->SkipToNextLine();
  const int64_t start = lexer_->GetPos();
  if (!lexer_->GetStream()) return nullptr;
  TovBaseStream* base = lexer_->GetStream()->GetBaseStream();
  // A /Length that is missing, not an integer or a reference to nothing
  // says no more than a wrong one: the data run to the first "endstream".
  std::unique_ptr<TovPDBaseObject> lengthObject = dictionary->GetValueCopy("Length");
  const bool declared = lengthObject->IsInteger();
  // A negative /Length reads nothing rather than re-reading earlier bytes.
  int64_t length = declared ? std::max(static_cast<const TovPDInteger&>(*lengthObject).GetValue(), 0)
                            : LengthToEndstream(*base, start, 0);
  lexer_->SetPos(ClampToInt32(start + length));
  Shift();
  Shift();
  if (IsCommand(*current_, "endstream")) Shift();
  else if (declared && !EndsItsObject(*base, start + length)) length = LengthToEndstream(*base, start, length);
  std::shared_ptr<TovStream> raw = base->MakeSubStream(ClampToInt32(start), ClampToInt32(length), true);
  if (IsEncrypted()) raw = document_->MakeDecryptStream(raw, objectNumber, generationNumber);
  return TovPDFilterManager::CreateStream(dictionary, raw);
}

// An "endobj" that an object header follows, with no "endstream" before
// it, right after the data: the endstream keyword is misspelt or missing,
// and the /Length stands rather than running into the objects after it.
bool TovPDParser::EndsItsObject(TovBaseStream& base, int64_t end) {
  TStream* file = base.GetStream();
  if (!file || end < 0 || end >= file->GetSize()) return false;
  std::string probe(limits::kObjectEndProbe, '\0');
  const int64_t restore = file->GetPosition();
  file->SetPosition(end);
  probe.resize(static_cast<size_t>(std::max(file->Read(probe.data(), static_cast<int32_t>(probe.size())), 0)));
  file->SetPosition(restore);
  return ObjectEndAfterData(probe, 0) != std::string::npos;
}

int64_t TovPDParser::LengthToEndstream(TovBaseStream& base, int64_t start, int64_t fallback) {
  // A producer wrote a wrong /Length, too short by any amount or too long:
  // the data runs to the first "endstream" after its start.
  TStream* file = base.GetStream();
  const std::optional<int64_t> end = file && endstreams_ ? endstreams_->DataEndAfter(*file, start) : std::nullopt;
  return end ? *end - start : fallback + kMissingEndstreamSlack;
}

}  // namespace orv
