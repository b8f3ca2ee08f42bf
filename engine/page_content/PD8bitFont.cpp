#include "PD8bitFont.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

#include "CodePage1252.h"
#include "PDAdobeGlyphList.h"
#include "PDArray.h"
#include "PDBaseDoc.h"
#include "PDBuiltInFontMap.h"
#include "PDDictionary.h"
#include "PDDocument.h"
#include "PDIndirectRef.h"
#include "PDInteger.h"
#include "PDName.h"
#include "PDReal.h"
#include "PDStdFontMap.h"
#include "PDValues.h"
#include "Streams.h"

namespace orv {

namespace {

std::string Trimmed(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

void EraseFirst(std::string& text, std::string_view part) {
  size_t at = text.find(part);
  if (at != std::string::npos) text.erase(at, part.size());
}

// Standard fonts that stand in for a font without widths, by style:
// (fixed pitch 0, sans 4, serif 8) + bold 2 + italic 1.
constexpr const char* kStyleFonts[12] = {
    "Courier",   "Courier-Oblique",   "Courier-Bold",   "Courier-BoldOblique",
    "Helvetica", "Helvetica-Oblique", "Helvetica-Bold", "Helvetica-BoldOblique",
    "Times-Roman", "Times-Italic",    "Times-Bold",     "Times-BoldItalic"};

}  // namespace

TovPD8bitFont::TovPD8bitFont(TovPDDocument* document, TovPDResource* resources, TovPDDictionary* dictionary,
                             std::string_view resourceName, std::string_view baseFont, TovPDFontKind kind)
    : TovPDFont(document, resources, dictionary, resourceName, baseFont) {
  kind_ = kind;
  std::string name = Trimmed(baseFont_);
  ApplyAlias(name);
  std::unique_ptr<TovBuiltInFont> metrics = name.empty() ? nullptr : CreateBuiltInFont(name);
  if (metrics) ApplyMetrics(*metrics);
  ReadDescriptor(*dictionary);
  CleanFontName();
  if (metrics && fontFileRef_) ApplyMetrics(*metrics);
  if (!metrics || kind_ == TovPDFontKind::Type3) fontMatrix_ = TovPDMatrix::CreateFromArray(dictionary->GetValue("FontMatrix"));
  ReadEncoding(metrics.get());
  ReadWidths(metrics.get());
  ReadToUnicode(*dictionary);
  if (kind_ == TovPDFontKind::Type3) JudgeType3Em();
}

TovPD8bitFont::TovPD8bitFont(TovPDDocument* document, TovPDResource* resources, std::string_view resourceName,
                             std::string_view baseFont, TovPDFontKind kind)
    : TovPDFont(document, resources, resourceName, baseFont, kind) {}

void TovPD8bitFont::JudgeType3Em() {
  // A letter of a text font is about half an em wide; the letters the
  // encoding names decide, else every glyph with a width.
  constexpr double kLetterEm = 0.5;
  double letters = 0, all = 0;
  int letterCount = 0, allCount = 0;
  for (size_t code = 0; code < widths_.size(); ++code) {
    const double width = std::fabs(widths_[code]);
    if (!(width > 0) || !std::isfinite(width)) continue;
    all += width;
    ++allCount;
    const std::string_view name = encoding_[code];
    if (name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0]))) {
      letters += width;
      ++letterCount;
    }
  }
  double em = letterCount > 0 ? letters / letterCount / kLetterEm : allCount > 0 ? all / allCount / kLetterEm : 1.0;
  // A matrix taller than wide (or the reverse) stretches the em the same way.
  if (fontMatrix_.a != 0) em *= std::fabs(fontMatrix_.d / fontMatrix_.a);
  if (em > 0 && std::isfinite(em)) emScale_ = em;
}

TovPD8bitFont::~TovPD8bitFont() = default;

void TovPD8bitFont::ApplyAlias(std::string& name) {
  if (const TovStdFontMapEntry* entry = FindStdFontMapEntry(name)) {
    name = entry->StandardName;
    baseFont_ = entry->Alias;
  }
}

void TovPD8bitFont::ApplyMetrics(const TovBuiltInFont& metrics) {
  ascent_ = metrics.Ascent() * 0.001;
  descent_ = metrics.Descent() * 0.001;
  auto box = metrics.FontBBox();
  fontBBox_ = TovPDRect(box[0] * 0.001, box[1] * 0.001, box[2] * 0.001, box[3] * 0.001);
}

void TovPD8bitFont::CleanFontName() {
  if (fontName_.empty() || fontFileRef_ || (kind_ != TovPDFontKind::TrueType && embedState_ != 0)) return;
  std::string cleaned = fontName_;
  cleaned.erase(std::remove_if(cleaned.begin(), cleaned.end(), [](char c) { return c == ',' || c == '+' || c == '-'; }),
                cleaned.end());
  EraseFirst(cleaned, "PS");
  EraseFirst(cleaned, "MT");
  boldByName_ = Contains(cleaned, "Bold");
  italicByName_ = Contains(cleaned, "Italic");
  static constexpr std::pair<const char*, const char*> kSystemNames[] = {
      {"Courier", "CourierNew"}, {"Helvetica", "Arial"}, {"Symbol", "Symbol"}, {"ZapfDingbats", "ArialUnicodeMS"}};
  for (const auto& [standard, system] : kSystemNames) {
    if (cleaned == standard) fontName_ = system;
  }
}

bool TovPD8bitFont::ChooseNamedEncoding(const TovPDBaseObject* name) {
  static constexpr std::pair<const char*, TovEncodingId> kNamed[] = {{"MacRomanEncoding", TovEncodingId::MacRoman},
                                                                     {"MacExpertEncoding", TovEncodingId::MacExpert},
                                                                     {"WinAnsiEncoding", TovEncodingId::WinAnsi}};
  if (!name || !name->IsName()) return false;
  for (const auto& [text, id] : kNamed) {
    if (name->NameEquals(text)) {
      encoding_ = GetEncoding(id);
      encodingName_ = text;
      hasEncoding_ = true;
      return true;
    }
  }
  return false;
}

void TovPD8bitFont::ReadEncoding(const TovBuiltInFont* metrics) {
  bool chosen = false;
  if (Contains(baseFont_, "ZapfDingbats")) {
    encoding_ = GetEncoding(TovEncodingId::ZapfDingbats);
    encodingName_ = "WinAnsiEncoding";
    hasEncoding_ = chosen = true;
  }
  const TovPDBaseObject* encoding = Dictionary().GetValue("Encoding");
  const TovPDDictionary* encodingDictionary =
      encoding && encoding->IsDictionary() ? static_cast<const TovPDDictionary*>(encoding) : nullptr;
  if (ChooseNamedEncoding(encodingDictionary ? encodingDictionary->GetValue("BaseEncoding") : encoding)) chosen = true;
  if (!chosen) ChooseDefaultEncoding(metrics, encoding != nullptr);
  if (encodingDictionary) ReadDifferences(encodingDictionary->GetValue("Differences"));
}

void TovPD8bitFont::ChooseDefaultEncoding(const TovBuiltInFont* metrics, bool hasEncodingEntry) {
  if (metrics && !fontFileRef_) {
    encoding_ = metrics->Encoding();
    encodingName_ = metrics->EncodingName();
    hasEncoding_ = true;
  } else if ((!hasEncodingEntry || IsSymbolic()) && ChooseProgramEncoding()) {
    return;
  } else if (kind_ == TovPDFontKind::TrueType) {
    encoding_ = GetEncoding(TovEncodingId::WinAnsi);
    encodingName_ = "WinAnsiEncoding";
  } else if (!IsSymbolic()) {
    encoding_ = GetEncoding(TovEncodingId::Standard);
    encodingName_ = "StandardEncoding";
  } else {
    encoding_ = TovEncodingArray{};
    encodingName_ = metrics ? std::string(metrics->EncodingName()) : std::string();
  }
}

// ISO 32000-1, 9.6.6.1: without /Encoding (or, for a symbolic font, without
// /BaseEncoding) an embedded Type 1 program's own encoding holds; pdfTeX's
// Computer Modern fonts put their ligatures and quotes there.
bool TovPD8bitFont::ChooseProgramEncoding() {
  if (!IsType1Kind() || !fontFileRef_) return false;
  TMemoryStream* program = GetFontProgram();
  if (!program) return false;
  auto names = ReadProgramEncoding({program->Memory(), static_cast<size_t>(program->GetSize())});
  if (!names) return false;
  programNames_ = std::make_unique<TovProgramEncoding>(std::move(*names));
  for (size_t code = 0; code < encoding_.size(); ++code) encoding_[code] = (*programNames_)[code];
  encodingName_ = "FontSpecific";
  hasEncoding_ = true;
  return true;
}

void TovPD8bitFont::ReadDifferences(const TovPDBaseObject* value) {
  if (!value || !value->IsArray()) return;
  hasEncoding_ = hasDifferences_ = true;
  encodingName_ = "CustomEncoding";
  const auto* differences = static_cast<const TovPDArray*>(value);
  int64_t code = 0;
  for (int32_t i = 0; i < differences->GetCount(); ++i) {
    const TovPDBaseObject* item = differences->GetItem(i);
    if (auto number = IntegerOf(item)) {
      code = *number;
    } else if (item && item->IsName()) {
      // The names point into the dictionary, which outlives the font.
      if (code >= 0 && code <= 255) encoding_[static_cast<size_t>(code)] = static_cast<const TovPDName*>(item)->GetValue();
      ++code;
    }
  }
}

// A code the encoding names .notdef takes the width the metrics give the
// code in the font's own encoding: a space that a /Differences array leaves
// .notdef is spaced as both peers space it.
void TovPD8bitFont::WidthsFromMetrics(const TovBuiltInFont& metrics) {
  const TovEncodingArray own = metrics.Encoding();
  for (size_t code = 0; code < 256; ++code) {
    const std::string_view name = encoding_[code] == ".notdef" ? own[code] : encoding_[code];
    widths_[code] = metrics.GetGlyphWidth(name) * 0.001;
  }
}

void TovPD8bitFont::ReadWidths(const TovBuiltInFont* metrics) {
  widths_.fill(missingWidth_ * 0.001);
  const TovPDDictionary& dictionary = Dictionary();
  auto first = IntegerOf(dictionary.GetValue("FirstChar"));
  int32_t firstChar = first && *first >= 0 && *first <= 255 ? *first : 0;
  auto last = IntegerOf(dictionary.GetValue("LastChar"));
  int32_t lastChar = !last ? 0 : (*last >= 0 && *last <= 255 ? *last : 255);
  double scale = kind_ == TovPDFontKind::Type3 ? fontMatrix_.a : 0.001;
  const TovPDBaseObject* value = dictionary.GetValue("Widths");
  if (value && value->IsArray()) {
    const auto* widths = static_cast<const TovPDArray*>(value);
    flags_ |= 1u;
    if (widths->GetCount() < lastChar - firstChar + 1) lastChar = firstChar + widths->GetCount() - 1;
    for (int32_t code = firstChar; code <= lastChar; ++code) {
      auto width = NumberOf(widths->GetItem(code - firstChar));
      if (!width) continue;
      widths_[static_cast<size_t>(code)] = *width * scale;
      if (widths_[static_cast<size_t>(code)] != widths_[static_cast<size_t>(firstChar)]) flags_ &= ~1u;
    }
    return;
  }
  if (metrics) {
    WidthsFromMetrics(*metrics);
    return;
  }
  int index = (IsFixedPitch() ? 0 : IsSerif() ? 8 : 4) + (IsBold() ? 2 : 0) + (IsItalic() ? 1 : 0);
  if (auto standIn = CreateBuiltInFont(kStyleFonts[index])) WidthsFromMetrics(*standIn);
}

bool TovPD8bitFont::IsType1Kind() const {
  return kind_ == TovPDFontKind::Type1 || kind_ == TovPDFontKind::Type1C || kind_ == TovPDFontKind::Type1COT;
}

// A Symbol font's codes are no Windows-1252 text: its glyph names (the
// font's encoding, else the Symbol font's own) give the characters, as
// groff's angle brackets at 0xE1 and 0xF1 show.
std::string_view TovPD8bitFont::TextGlyphName(uint8_t code) const {
  if (kind_ != TovPDFontKind::Type3 && !IsType1Kind()) return {};
  std::string_view name = encoding_[code];
  if (name.empty() && IsType1Kind() && Contains(baseFont_, "Symbol")) return GetEncoding(TovEncodingId::Symbol)[code];
  return name;
}

namespace {

// A name that gives no text leaves the zero character, which the extractor
// places nowhere.
std::u16string OrZero(std::u16string text) { return text.empty() ? std::u16string(1, u'\0') : text; }

// The number a bitmap font's glyph name gives its glyph: TeX's drivers name
// the glyph of code 65 /a65.
std::optional<char32_t> GlyphNameNumber(std::string_view name) {
  if (name.size() < 2 || name.front() != 'a') return std::nullopt;
  char32_t value = 0;
  for (char c : name.substr(1)) {
    if (c < '0' || c > '9' || value > 0x10FFFF) return std::nullopt;
    value = value * 10 + static_cast<char32_t>(c - '0');
  }
  return value;
}

// A character a reader shows: no control character, surrogate or value past Unicode.
bool IsShownCharacter(char32_t value) {
  return value >= 0x20 && (value < 0x7F || value > 0x9F) && (value < 0xD800 || value > 0xDFFF) && value <= 0x10FFFF;
}

}  // namespace

std::u16string TovPD8bitFont::Type3CodeText(uint8_t code) const {
  const std::string_view name = encoding_[code];
  if (std::u16string text = GlyphNameText(name, false); !text.empty()) return text;
  const std::optional<char32_t> number = GlyphNameNumber(name);
  const char32_t character = number && IsShownCharacter(*number) ? *number : code;
  std::u16string text;
  if (IsShownCharacter(character)) cp1252::AppendUtf16(text, character);
  return text;
}

std::u16string TovPD8bitFont::CodeText(uint8_t code) const {
  const std::u16string codeItself(1, static_cast<char16_t>(code));
  if (kind_ == TovPDFontKind::Type3) return OrZero(Type3CodeText(code));
  bool zapf = Contains(baseFont_, "ZapfDingbats");
  bool symbolName = Contains(baseFont_, "Symbol");
  std::string_view name = encoding_[code];
  if (IsType1Kind()) {
    if (symbolName) {
      std::u16string text = GlyphNameText(TextGlyphName(code), false);
      return text.empty() ? codeItself : text;
    }
    if (IsSymbolic() && name.empty()) return codeItself;
    std::u16string text = GlyphNameText(name, zapf);
    // A symbolic program's own name that gives no text ("g12") leaves the
    // code, as before the program was read.
    if (text.empty() && programNames_ && IsSymbolic()) return codeItself;
    return OrZero(std::move(text));
  }
  // A TrueType font whose encoding has differences names its glyphs: the
  // name is the character, embedded program or not. A name that gives no
  // text leaves the code.
  if (kind_ == TovPDFontKind::TrueType && hasDifferences_) {
    if (std::u16string text = GlyphNameText(name, zapf); !text.empty()) return text;
  }
  if (!hasEncoding_ || IsSymbolic() || symbolName || embedState_ != 0) return codeItself;
  return OrZero(GlyphNameText(name, zapf));
}

const std::u16string& TovPD8bitFont::KeptCodeText(uint8_t code) const {
  std::optional<std::u16string>& kept = codeTexts_[code];
  if (!kept) kept = CodeText(code);
  return *kept;
}

bool TovPD8bitFont::GetNextChar(std::u32string_view text, size_t pos, TovPDCharInfo& info) const {
  info = TovPDCharInfo{};
  if (pos >= text.size()) return true;
  // The interpreter widens each byte of the string to one character.
  auto code = static_cast<uint8_t>(text[pos] & 0xFF);
  info.code = code;
  info.glyphName = TextGlyphName(code);
  info.text = MappedText(code, KeptCodeText(code));
  // A Type 3 code that maps to nothing is drawn but is no text.
  if (kind_ == TovPDFontKind::Type3 && info.text == std::u16string_view(u"\0", 1)) info.text.clear();
  info.width = widths_[code];
  return true;
}

namespace {

// The /Subtype each kind is written as (kinds 9 and 11 have none of their own).
std::string_view SubtypeName(TovPDFontKind kind) {
  static constexpr std::string_view kNames[] = {"",         "Type1",        "Type1C", "Type1COT",     "Type3", "TrueType",
                                                "TrueTypeOT", "CIDFontType0", "CIDFontType0C", "", "CIDFontType2", ""};
  return kNames[static_cast<size_t>(kind)];
}

}  // namespace

void TovPD8bitFont::CreateFontObject() {
  if (object_) return;
  TovPDDictionary& descriptor = CreateDescriptor(stemV_);
  descriptor_ = &descriptor;
  TovPDDictionary& font = NewDocumentDictionary(*document_);
  font.AddValue("Type", std::make_unique<TovPDName>("Font"));
  font.AddValue("Subtype", std::make_unique<TovPDName>(SubtypeName(kind_)));
  font.AddValue("Name", std::make_unique<TovPDName>(resourceName_));
  font.AddValue("BaseFont", std::make_unique<TovPDName>(baseFont_));
  font.AddValue("Encoding", std::make_unique<TovPDName>(outputEncodingName_));
  font.AddValue("FirstChar", std::make_unique<TovPDInteger>(firstCode_));
  font.AddValue("LastChar", std::make_unique<TovPDInteger>(lastCode_));
  font.AddValue("Widths", OutputWidths());
  font.AddValue("FontDescriptor", ReferenceTo(descriptor));
  object_ = &font;
}

std::unique_ptr<TovPDArray> TovPD8bitFont::OutputWidths() const {
  auto widths = std::make_unique<TovPDArray>(document_->GetBaseDoc());
  for (int32_t code = std::max(firstCode_, 0); code <= std::min(lastCode_, 255); ++code) {
    widths->Add(std::make_unique<TovPDReal>(outputWidths_[static_cast<size_t>(code)]));
  }
  return widths;
}

void TovPD8bitFont::EmbedTrueTypeProgram(TStream& program) {
  SetFontProgram(program);
  const int32_t number = EmbedProgram();
  if (descriptor_) descriptor_->SetValue("FontFile2", std::make_unique<TovPDIndirectRef>(number, 0));
}

}  // namespace orv
