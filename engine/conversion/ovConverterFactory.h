#pragma once

#include <cstdint>
#include <memory>

namespace orv {

class TovDocumentParser;
class TovDocumentWriter;
class TovFormatter;

// Makes the objects of one conversion. The parser it made last is handed
// out again, re-linked, for as long as it lives; the caller owns it and
// tells the factory with ForgetParser when it frees it.
class TovConverterFactory {
 public:
  // The RTF writer for kind 0; nullptr for any other kind.
  std::unique_ptr<TovDocumentWriter> CreateDocument(uint8_t outputKind);
  std::unique_ptr<TovFormatter> CreateFormatter(TovDocumentWriter& document);
  // The held parser re-linked to formatter, or a new one. Ownership passes
  // only for a new parser (owned is false otherwise).
  TovDocumentParser* CreateParser(TovFormatter* formatter, std::unique_ptr<TovDocumentParser>& owned);
  TovDocumentParser* CreatePreloadParser(std::unique_ptr<TovDocumentParser>& owned);
  void ForgetParser() { parser_ = nullptr; }

 private:
  TovDocumentParser* parser_ = nullptr;
};

}  // namespace orv
