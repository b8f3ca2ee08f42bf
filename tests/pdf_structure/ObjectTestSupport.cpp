/*
 * Helpers that let tests feed PDF text to the lexer and parser and compare what comes back as
 * plain strings. FileWindow puts the bytes behind an engine window. LexAll, and MakeParser with
 * ParseAll, read tokens or objects from that window until an end-of-input object appears, and Show
 * renders each one recursively. TableDocument answers references from its own map, counts the
 * lookups and "decrypts" by XOR. Serialise runs an object's WriteTo into a memory stream that
 * starts two bytes in, then strips those two bytes.
 */
#include "ObjectTestSupport.h"

#include "FileStream.h"
#include "FilterStream.h"
#include "MemoryStream.h"
#include "PDArray.h"
#include "PDBoolean.h"
#include "PDCommand.h"
#include "PDDictionary.h"
#include "PDIndirectRef.h"
#include "PDInteger.h"
#include "PDLexer.h"
#include "PDName.h"
#include "PDParser.h"
#include "PDReal.h"
#include "PDStream.h"
#include "PDString.h"
#include "PDUtils.h"

#include <gtest/gtest.h>

namespace objtest {

using namespace orv;

std::shared_ptr<TovFileStream> FileWindow(std::string_view bytes) {
  // The window starts at offset 0 and spans bytes.size(), so the lexer sees exactly the text
  // passed in and nothing after it.
  return std::make_shared<TovFileStream>(std::make_shared<TMemoryStream>(bytes), 0,
                                         static_cast<int32_t>(bytes.size()), false);
}

std::vector<std::unique_ptr<TovPDBaseObject>> LexAll(std::string_view text) {
  TovPDLexer lexer(FileWindow(text));
  std::vector<std::unique_ptr<TovPDBaseObject>> tokens;
  // The do-while tests the token it has just pushed, so the end-of-input token is kept as the last
  // element rather than dropped.
  do tokens.push_back(lexer.NextToken());
  while (!tokens.back()->IsEOF());
  return tokens;
}

std::string Show(const TovPDBaseObject* object) {
  if (!object) return "nullptr";
  // Each kind is cast to the class that reports it, so the rendering relies on GetObjectKind being
  // right for every object.
  switch (object->GetObjectKind()) {
    case TovPDObjectKind::Boolean: return static_cast<const TovPDBoolean*>(object)->GetValue() ? "true" : "false";
    case TovPDObjectKind::Integer: return std::to_string(static_cast<const TovPDInteger*>(object)->GetValue());
    case TovPDObjectKind::Real: return FloatToText(static_cast<const TovPDReal*>(object)->GetValue());
    case TovPDObjectKind::String: {
      auto s = static_cast<const TovPDString*>(object);
      return s->IsHex() ? "<" + s->GetValue() + ">" : "(" + s->GetValue() + ")";
    }
    case TovPDObjectKind::Name: return "/" + static_cast<const TovPDName*>(object)->GetValue();
    case TovPDObjectKind::Command: return "cmd:" + static_cast<const TovPDCommand*>(object)->GetValue();
    case TovPDObjectKind::Null: return "null";
    case TovPDObjectKind::EndOfInput: return "eof";
    case TovPDObjectKind::Error: return "error";
    case TovPDObjectKind::Array: {
      auto a = static_cast<const TovPDArray*>(object);
      std::string text = "[";
      // Items are shown recursively and joined by single spaces, so an array holding 1 and a
      // nested [2] gives "[1 [2]]".
      for (int32_t i = 0; i < a->GetCount(); ++i) text += (i ? " " : "") + Show(a->GetRawItem(i));
      return text + "]";
    }
    case TovPDObjectKind::Dictionary: {
      auto d = static_cast<const TovPDDictionary*>(object);
      std::string text = "<<";
      for (int32_t i = 0; i < d->GetCount(); ++i)
        text += (i ? " /" : "/") + d->GetKey(i) + " " + Show(d->GetRawValueAt(i));
      return text + ">>";
    }
    case TovPDObjectKind::IndirectRef:
      // A reference shows only the numbers the object carries, for example "3 0 R", and never
      // resolves what it points to.
      return std::to_string(object->GetObjectNumber()) + " " + std::to_string(object->GetGenerationNumber()) + " R";
    case TovPDObjectKind::Stream: return "stream" + Show(static_cast<const TovPDStream*>(object)->GetDictionary());
    case TovPDObjectKind::None: break;
  }
  // None, and any value outside the listed kinds, falls through to "?".
  return "?";
}

namespace {

// XOR with one key byte: enough to see that bytes went through decryption
// keyed by the object number.
class XorStream : public TovFilterStream {
 public:
  XorStream(std::shared_ptr<TovStream> source, uint8_t key) : TovFilterStream(std::move(source)), key_(key) {}
  // Writing is refused: every write reports 0 bytes taken.
  int32_t Write(const uint8_t*, int32_t) override { return 0; }
  int32_t LookChar() override { return Apply(source_->LookChar()); }
  int32_t GetChar() override { return Apply(source_->GetChar()); }
  void Reset() override { source_->Reset(); }
  TovStreamKind GetKind() override { return TovStreamKind::Crypt; }

 private:
  // Negative results mean there is no byte to read and pass through unchanged; only real bytes are
  // XORed with the key.
  int32_t Apply(int32_t c) const { return c < 0 ? c : (c ^ key_); }
  uint8_t key_;
};

}  // namespace

TovPDBaseObject* TableDocument::FetchObject(int32_t objectNumber) {
  // Every call is counted, misses included, so tests can check how often references were resolved.
  ++fetches;
  auto it = objects_.find(objectNumber);
  // An unknown number answers nullptr, as a reference to a missing object would.
  return it == objects_.end() ? nullptr : it->second.get();
}

std::shared_ptr<TovStream> TableDocument::MakeDecryptStream(std::shared_ptr<TovStream> data, int32_t objectNumber,
                                                            int32_t) {
  // The key is the object number's low byte, so object 263 (0x107) uses key 7; the generation
  // number is ignored.
  return std::make_shared<XorStream>(std::move(data), static_cast<uint8_t>(objectNumber));
}

std::string Serialise(TovPDBaseObject& object, bool onlyModified, RecordingXRef& xref) {
  auto platform = std::make_shared<TMemoryStream>();
  TovMemoryStream output(platform, 0, 0, false);
  // Writing "%%" first makes the object start at position 2, so any offset recorded in the xref is
  // seen to be measured in the stream, not from zero; substr(2) then drops the prefix.
  output.WriteString("%%");
  const int32_t written = object.WriteTo(&output, onlyModified, xref);
  std::string text = platform->ToString().substr(2);
  // WriteTo's returned count must equal the bytes it actually produced after the prefix.
  EXPECT_EQ(written, static_cast<int32_t>(text.size()));
  return text;
}

std::unique_ptr<TovPDParser> MakeParser(std::string_view text, TovPDDocumentIntf* document, bool allowStreams) {
  return std::make_unique<TovPDParser>(document, std::make_unique<TovPDLexer>(FileWindow(text)), allowStreams);
}

std::vector<std::string> ParseAll(std::string_view text, TovPDDocumentIntf* document) {
  std::unique_ptr<TovPDParser> parser = MakeParser(text, document);
  std::vector<std::string> shown;
  for (;;) {
    std::unique_ptr<TovPDBaseObject> object = parser->GetObject("", 0, 0);
    // The loop ends only on the end-of-input object, which is not added to the result.
    if (object->IsEOF()) return shown;
    shown.push_back(Show(object.get()));
  }
}

}  // namespace objtest
