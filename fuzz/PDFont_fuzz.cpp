// links: orv_page_content
// Reads arbitrary bytes as a font dictionary, as a page's resources hand it
// to the font factory (widths, encodings, descendant fonts, embedded CMaps),
// then decodes codes through it and asks their widths: the ends of the code
// range and of 16 and 32 bits included.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Exception.h"
#include "FileStream.h"
#include "PDDictionary.h"
#include "PDFont.h"
#include "PDLexer.h"
#include "PDParser.h"
#include "Streams.h"

namespace {
constexpr size_t kMaxInput = 1 << 16;

void Decode(const orv::TovPDFont& font) {
  const std::u32string codes = U"\u0000\u0001AB\u00FF\u0100\uFFFE\uFFFF\U0010FFFF";
  orv::TovPDCharInfo info;
  for (size_t pos = 0; pos < codes.size(); pos += info.advance > 0 ? info.advance : 1) {
    if (!font.GetNextChar(codes, pos, info)) break;
  }
  for (uint16_t code : {0, 1, 0x41, 0xFF, 0x100, 0xFFFF}) font.GetWidth(code);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    auto window = std::make_shared<orv::TovFileStream>(std::make_shared<orv::TMemoryStream>(text), 0,
                                                       static_cast<int32_t>(size), false);
    orv::TovPDParser parser(nullptr, std::make_unique<orv::TovPDLexer>(window), true);
    std::unique_ptr<orv::TovPDBaseObject> object = parser.GetObject("", -1, -1);
    if (!object || !object->IsDictionary()) return 0;
    auto font = orv::TovPDFont::CreateFont(nullptr, nullptr, "F1", static_cast<orv::TovPDDictionary*>(object.get()));
    if (font) Decode(*font);
  } catch (const orv::TException&) {
    // The engine's own failures are expected answers to damaged input.
  }
  return 0;
}
