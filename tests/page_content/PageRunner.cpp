/*
 * Helpers for the page-interpreter tests. They provide a test font in which every character is its
 * own code, a content layer that builds that font for each dictionary font entry, and a wrapper
 * that installs a layer before loading bytes into a document. Two filters pick lines out of a
 * device log. RunContent chains them: it makes a one-page PDF, loads it with the test fonts,
 * renders page 1 into a RecordingDevice and returns the logged lines.
 */
#include "PageRunner.h"

#include "PDDictionary.h"
#include "PDBaseDoc.h"
#include "PDName.h"
#include "PDObjectText.h"
#include "PdfFixture.h"
#include "Streams.h"

namespace pctest {

using namespace orv;

namespace {

// Returns the /Subtype name, or an empty string when the dictionary is null, lacks the key or
// holds something other than a name there.
std::string SubtypeOf(TovPDDictionary* dictionary) {
  TovPDBaseObject* subtype = dictionary ? dictionary->GetValue("Subtype") : nullptr;
  return subtype && subtype->IsName() ? static_cast<TovPDName*>(subtype)->GetValue() : std::string();
}

}  // namespace

TestFont::TestFont(TovPDDocument* document, TovPDResource* resources, TovPDDictionary* dictionary,
                   std::string_view resourceName)
    : TovPDFont(document, resources, dictionary, resourceName, "TestFont") {
  const std::string subtype = SubtypeOf(dictionary);
  // Only Type0 makes a CID font, and only Type3 changes the kind; every other subtype, including
  // none, counts as Type1.
  cid_ = subtype == "Type0";
  kind_ = subtype == "Type3" ? TovPDFontKind::Type3 : TovPDFontKind::Type1;
}

// Takes exactly one unit per call, so the interpreter steps through the show string one character
// at a time; 'A' (65) gives code 65, text u"A" and glyph name "g65".
bool TestFont::GetNextChar(std::u32string_view text, size_t pos, TovPDCharInfo& info) const {
  info.advance = 1;
  info.code = text[pos];
  info.text = std::u16string(1, static_cast<char16_t>(text[pos]));
  info.width = 0.5;
  info.glyphName = "g" + std::to_string(info.code);
  return true;
}

std::unique_ptr<TovPDElement> TestContentLayer::CreateFont(TovPDDocument* document, TovPDResource* resource,
                                                           TovPDBaseObject* value, const std::string& name) {
  // An entry that is null or not a dictionary yields no font element.
  if (!value || !value->IsDictionary()) return nullptr;
  return std::make_unique<TestFont>(document, resource, static_cast<TovPDDictionary*>(value), name);
}

// layer_ is declared before document_, so it is built first and destroyed after the document that
// holds its raw pointer.
LoadedPdf::LoadedPdf(std::string_view bytes, bool testFonts)
    : layer_(testFonts ? std::make_unique<TestContentLayer>() : std::make_unique<TovPDPageContentLayer>()) {
  // The layer is installed before loading, so the loaded document already works through it.
  document_.SetContentLayer(layer_.get());
  document_.LoadFromStream(std::make_shared<TMemoryStream>(bytes));
}

void LoadedPdf::Render(TovPDExportDevice& device, int32_t pageNumber) {
  document_.RenderPage(&device, pageNumber, 72, 72, 0, false, false, false, true);
}

std::unique_ptr<TovPDBaseObject> ParseObjectIn(TovPDDocument& document, std::string_view text) {
  return ParseObject(text, document.GetBaseDoc());
}

std::vector<std::string> RunContent(std::string_view content, std::string_view resources,
                                    std::string_view extraObjects, bool singleChars) {
  LoadedPdf pdf(orvtest::MakeSimplePdf(content, resources, extraObjects));
  RecordingDevice device(singleChars);
  pdf.Render(device);
  return device.Lines();
}

std::vector<std::string> Only(const std::vector<std::string>& lines, const std::vector<std::string>& calls) {
  std::vector<std::string> found;
  for (const std::string& line : lines) {
    // The call name runs up to the first space; a line with no space is its own name.
    const std::string name = line.substr(0, line.find(' '));
    for (const std::string& call : calls) {
      if (name == call) {
        found.push_back(line);
        break;
      }
    }
  }
  return found;
}

std::vector<std::string> From(const std::vector<std::string>& lines, const std::string& first) {
  for (size_t i = 0; i < lines.size(); ++i) {
    // Unlike Only, this compares first as a prefix, so "Draw" would also match a "DrawChar" line.
    if (lines[i].compare(0, first.size(), first) == 0) return {lines.begin() + static_cast<ptrdiff_t>(i), lines.end()};
  }
  return lines;
}

}  // namespace pctest
