/*
 * Creates a conversion's writer, formatter and parser. The parser is remembered through a
 * non-owning pointer and handed out again until ForgetParser clears it, so the caller must call
 * that before freeing the parser.
 */
#include "ovConverterFactory.h"

#include "ovFormatter.h"
#include "ovPDFParser.h"
#include "ovRTFDoc.h"

namespace orv {

std::unique_ptr<TovDocumentWriter> TovConverterFactory::CreateDocument(uint8_t outputKind) {
  if (outputKind != 0) return nullptr;
  return std::make_unique<TovRTFDoc>(nullptr);
}

std::unique_ptr<TovFormatter> TovConverterFactory::CreateFormatter(TovDocumentWriter& document) {
  return std::make_unique<TovFormatter>(document);
}

TovDocumentParser* TovConverterFactory::CreateParser(TovFormatter* formatter,
                                                     std::unique_ptr<TovDocumentParser>& owned) {
  // A reused parser leaves owned untouched; only its formatter link is replaced.
  if (parser_ != nullptr) {
    parser_->SetFormatter(formatter);
    return parser_;
  }
  owned = std::make_unique<TovPDFParser>(formatter);
  parser_ = owned.get();
  return parser_;
}

TovDocumentParser* TovConverterFactory::CreatePreloadParser(std::unique_ptr<TovDocumentParser>& owned) {
  // The held parser is returned as it is, still linked to whatever formatter it had.
  if (parser_ != nullptr) return parser_;
  owned = std::make_unique<TovPDFParser>();
  parser_ = owned.get();
  return parser_;
}

}  // namespace orv
