/*
 * Parses a single PDF object from text by wrapping the text in a memory-backed file stream window,
 * lexing it and taking one object. SelfDocument parses its text with itself as the document, so
 * references to object 1 resolve to the parsed object.
 */
#include "PDObjectText.h"

#include "FileStream.h"
#include "PDLexer.h"
#include "PDParser.h"
#include "Streams.h"

namespace pctest {

std::unique_ptr<orv::TovPDBaseObject> ParseObject(std::string_view text, orv::TovPDDocumentIntf* document) {
  auto window = std::make_shared<orv::TovFileStream>(std::make_shared<orv::TMemoryStream>(text), 0,
                                                     static_cast<int32_t>(text.size()), false);
  orv::TovPDParser parser(document, std::make_unique<orv::TovPDLexer>(window), true);
  return parser.GetObject("", -1, -1);
}

SelfDocument::SelfDocument(std::string_view text) { self_ = ParseObject(text, this); }

}  // namespace pctest
