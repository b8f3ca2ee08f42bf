#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "PDDocument.h"
#include "PDFont.h"
#include "PDPageContentLayer.h"
#include "RecordingDevice.h"

namespace pctest {

// A font for interpreter tests: every character is its own code with the
// width 0.5 and the glyph name "g<code>". /Subtype /Type0 makes it a CID font
// (one code per character of the show string), /Type3 a Type 3 font.
class TestFont : public orv::TovPDFont {
 public:
  TestFont(orv::TovPDDocument* document, orv::TovPDResource* resources, orv::TovPDDictionary* dictionary,
           std::string_view resourceName);
  bool IsCIDFont() const override { return cid_; }
  bool GetNextChar(std::u32string_view text, size_t pos, orv::TovPDCharInfo& info) const override;
  void CreateFontObject() override {}

 private:
  bool cid_ = false;
};

// The engine's content layer with TestFont in place of the real fonts.
class TestContentLayer : public orv::TovPDPageContentLayer {
 public:
  std::unique_ptr<orv::TovPDElement> CreateFont(orv::TovPDDocument* document, orv::TovPDResource* resource,
                                                orv::TovPDBaseObject* value, const std::string& name) override;
};

// A document loaded from bytes with a content layer installed.
class LoadedPdf {
 public:
  // testFonts: TestContentLayer, else the engine's own layer.
  explicit LoadedPdf(std::string_view bytes, bool testFonts = true);
  orv::TovPDDocument& Document() { return document_; }
  // Renders the page at 72 dots per inch with its annotations.
  void Render(orv::TovPDExportDevice& device, int32_t pageNumber = 1);

 private:
  std::unique_ptr<orv::TovPDContentLayer> layer_;
  orv::TovPDDocument document_;
};

// One object parsed from text, references resolved in document.
std::unique_ptr<orv::TovPDBaseObject> ParseObjectIn(orv::TovPDDocument& document, std::string_view text);

// The device log of a one-page PDF showing content (see MakeSimplePdf).
std::vector<std::string> RunContent(std::string_view content, std::string_view resources = "<< >>",
                                    std::string_view extraObjects = "", bool singleChars = false);

// The log lines of the named calls, in order.
std::vector<std::string> Only(const std::vector<std::string>& lines, const std::vector<std::string>& calls);

// The log lines from the first call named first on (inclusive); without such
// a call, all lines.
std::vector<std::string> From(const std::vector<std::string>& lines, const std::string& first);

}  // namespace pctest
