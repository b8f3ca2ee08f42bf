#include "PdxFontCollection.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "ByteOrder.h"
#include "CMapFiles.h"
#include "CheckedMath.h"
#include "Limits.h"
#include "PDCMapParser.h"
#include "PdfSyntax.h"
#include "PdxCMap.h"
#include "PdxExtra.h"
#include "PdxFlate.h"
#include "PdxImageDecoder.h"
#include "PdxInlineImage.h"
#include "PdxInstalledFontData.h"
#include "PdxPicasso.h"
#include "PdxTrueTypeRasterizer.h"
#include "PdxType1.h"

namespace orv::pdx {

namespace {

constexpr int32_t kArrayStart = -2;
constexpr int32_t kNoValue = -1;
constexpr int32_t kMaxCode = 0xFFFF;
constexpr size_t kDigitsPerValue = 4;
constexpr size_t kOneByteDigits = 2;

// Reads <hex> values off the front of a CMap text.
class TCMapReader {
 public:
  explicit TCMapReader(std::string_view text) : text_(text) {}

  // -2 after a "[" that comes before the next "<"; -1 when no <...> is left.
  int32_t Value(size_t* digitCount = nullptr) {
    std::string_view digits;
    const int32_t special = Next(digits);
    if (special != 0) return special;
    if (digitCount) *digitCount = digits.size();
    return Convert(digits);
  }

  // Digits in groups of four from the left; a rest of 1 to 3 is dropped.
  std::vector<int32_t> Values() {
    std::string_view digits;
    const int32_t special = Next(digits);
    if (special != 0) return {special};
    if (digits.size() <= kDigitsPerValue) return {Convert(digits)};
    std::vector<int32_t> values;
    for (size_t at = 0; at + kDigitsPerValue <= digits.size(); at += kDigitsPerValue)
      values.push_back(Convert(digits.substr(at, kDigitsPerValue)));
    return values;
  }

  // Whether an array's elements go on: a "<" before its "]".
  bool ArrayGoesOn() const {
    const size_t lt = text_.find('<');
    return lt != std::string_view::npos && text_.substr(0, lt).find(']') == std::string_view::npos;
  }

 private:
  int32_t Next(std::string_view& digits) {
    // Searches stop at the next "<", so a long block is read in one pass.
    const size_t lt = text_.find('<');
    const size_t bracket = text_.substr(0, lt).find('[');
    if (bracket != std::string_view::npos) {
      text_.remove_prefix(bracket + 1);
      return kArrayStart;
    }
    const size_t gt = lt == std::string_view::npos ? lt : text_.find('>', lt);
    if (gt == std::string_view::npos) {
      text_ = {};
      return kNoValue;
    }
    digits = text_.substr(lt + 1, gt - lt - 1);
    text_.remove_prefix(gt + 1);
    return 0;
  }

  static int32_t Convert(std::string_view digits) { return PdxStrToIntDef("$" + std::string(digits), kNoValue); }

  std::string_view text_;
};

// The next place of a keyword at or after a position; each search starts
// where the last one ended, so a text of many blocks is scanned once.
class TKeywordFinder {
 public:
  TKeywordFinder(std::string_view text, std::string_view keyword) : text_(text), keyword_(keyword) {}
  size_t From(size_t at) {
    if (found_ != std::string_view::npos && (found_ < at || !searched_)) {
      found_ = text_.find(keyword_, at);
      searched_ = true;
    }
    return found_;
  }

 private:
  std::string_view text_;
  std::string_view keyword_;
  size_t found_ = 0;
  bool searched_ = false;
};

bool IsCode(int64_t v) { return v >= 0 && v <= kMaxCode; }

void AddEntry(TPDFCMap& map, int64_t first, int64_t last, std::vector<int32_t> values) {
  map.push_back({static_cast<uint16_t>(first), static_cast<uint16_t>(last), std::move(values)});
}

// Ranges claimed by the file are walked only over 16-bit codes and only
// while the array has elements.
void ReadBfRange(std::string_view body, TPDFCMap& map) {
  TCMapReader reader(body);
  for (;;) {
    const int32_t first = reader.Value();
    const int32_t last = reader.Value();
    if (first < 0 || last < 0) return;
    const std::vector<int32_t> destination = reader.Values();
    if (destination[0] == kArrayStart) {
      for (int64_t i = first; i <= std::min(last, kMaxCode) && reader.ArrayGoesOn(); ++i) {
        std::vector<int32_t> element = reader.Values();
        if (element[0] >= 0 && element[0] < kMaxCode) AddEntry(map, i, i, std::move(element));
      }
    } else if (IsCode(first) && IsCode(last) && destination[0] >= 0) {
      AddEntry(map, first, last, destination);
    }
  }
}

void ReadBfChar(std::string_view body, TPDFCMap& map) {
  TCMapReader reader(body);
  for (;;) {
    const int32_t code = reader.Value();
    const std::vector<int32_t> destination = reader.Values();
    if (code < 0 || destination[0] < 0) return;
    if (IsCode(code)) AddEntry(map, code, code, destination);
  }
}

// The next token of a CMap block: "<digits>" or a word; empty at the end.
std::string_view NextCMapToken(std::string_view text, size_t& at) {
  constexpr std::string_view kBlanks = " \t\r\n\f";
  at = text.find_first_not_of(kBlanks, at);
  if (at == std::string_view::npos) return {};
  const size_t start = at;
  at = text[at] == '<' ? text.find('>', at) : text.find_first_of(std::string(kBlanks) + "<", at);
  if (at == std::string_view::npos) at = text.size();
  else if (text[at] == '>') ++at;
  return text.substr(start, at - start);
}

int32_t CMapNumber(std::string_view token) {
  if (token.starts_with('<') && token.ends_with('>'))
    return PdxStrToIntDef("$" + std::string(token.substr(1, token.size() - 2)), kNoValue);
  return PdxStrToIntDef(token, kNoValue);
}

// The "cidrange" or "cidchar" blocks: each line gives its codes and the CID
// of the first of them.
void ReadCIDBlocks(std::string_view text, std::string_view kind, TPDFCMap& map) {
  const std::string begin = "begin" + std::string(kind), end = "end" + std::string(kind);
  const size_t numbers = kind == "cidrange" ? 3 : 2;
  for (size_t at = text.find(begin); at != std::string_view::npos; at = text.find(begin, at)) {
    const size_t stop = text.find(end, at);
    if (stop == std::string_view::npos) return;
    const std::string_view body = text.substr(at + begin.size(), stop - at - begin.size());
    size_t position = 0;
    for (;;) {
      int32_t line[3] = {};
      for (size_t i = 0; i < numbers; ++i) line[i] = CMapNumber(NextCMapToken(body, position));
      if (numbers == 2) line[2] = line[1], line[1] = line[0];
      if (line[0] < 0 || line[1] < 0 || line[2] < 0) break;
      if (IsCode(line[0]) && IsCode(line[1]) && IsCode(line[2])) AddEntry(map, line[0], line[1], {line[2]});
    }
    at = stop + end.size();
  }
}

}  // namespace

TPDFCMap TPDFFontCollection::ParseCIDCMap(std::string_view text) {
  TPDFCMap map;
  ReadCIDBlocks(text, "cidrange", map);
  ReadCIDBlocks(text, "cidchar", map);
  return map;
}

TPdxCodespace TPDFFontCollection::ParseCodespace(std::string_view text) {
  constexpr std::string_view kBegin = "begincodespacerange", kEnd = "endcodespacerange";
  TPdxCodespace codespace;
  for (size_t at = text.find(kBegin); at != std::string_view::npos; at = text.find(kBegin, at)) {
    const size_t stop = text.find(kEnd, at);
    if (stop == std::string_view::npos) break;
    TCMapReader reader(text.substr(at + kBegin.size(), stop - at - kBegin.size()));
    for (;;) {
      size_t digits = 0;
      const int32_t low = reader.Value(&digits);
      const int32_t high = reader.Value();
      if (low < 0 || high < 0) break;
      const auto bytes = static_cast<int32_t>((digits + 1) / 2);
      if (bytes >= 1 && bytes <= 4 && codespace.size() < limits::kMaxCodeSpaceRanges)
        codespace.push_back({static_cast<uint32_t>(low), static_cast<uint32_t>(high), bytes});
    }
    at = stop + kEnd.size();
  }
  return codespace;
}

TPDFCMap TPDFFontCollection::ParseTextCMap(std::string_view text, bool& oneByte) {
  TPDFCMap map;
  oneByte = false;
  const size_t begin = text.find("begincodespacerange");
  const size_t end = text.find("endcodespacerange");
  if (begin == std::string_view::npos || end == std::string_view::npos || end < begin) return map;
  TCMapReader codespace(text.substr(begin, end - begin));
  size_t digits = 0;
  const int32_t low = codespace.Value(&digits);
  const int32_t high = codespace.Value();
  if (low < 0 || high < 0) return map;
  oneByte = digits == kOneByteDigits;
  size_t at = end + std::string_view("endcodespacerange").size();
  TKeywordFinder ranges(text, "beginbfrange"), chars(text, "beginbfchar");
  TKeywordFinder rangeEnds(text, "endbfrange"), charEnds(text, "endbfchar"), cmapEnds(text, "endcmap");
  for (;;) {
    const size_t range = ranges.From(at);
    const size_t charBlock = chars.From(at);
    if (range == std::string_view::npos && charBlock == std::string_view::npos) break;
    const bool isRange = range < charBlock;
    const size_t start = isRange ? range : charBlock;
    std::string_view endWord = isRange ? "endbfrange" : "endbfchar";
    size_t stop = isRange ? rangeEnds.From(at) : charEnds.From(at);
    if (!isRange && stop == std::string_view::npos) {
      endWord = "endcmap";
      stop = cmapEnds.From(at);
    }
    if (stop == std::string_view::npos || stop < start) break;
    const std::string_view body = text.substr(start, stop - start);
    if (isRange) ReadBfRange(body, map);
    else ReadBfChar(body, map);
    at = std::min(text.size(), stop + endWord.size() + 1);
  }
  return map;
}

namespace {

// Font descriptor flags.
constexpr int32_t kFixedPitchFlag = 1;
constexpr int32_t kSerifFlag = 2;
constexpr int32_t kSymbolicFlag = 4;
constexpr int32_t kItalicFlag = 64;
constexpr int32_t kForceBoldFlag = 1 << 18;
// /FontWeight of a semibold face and heavier (ISO 32000-1, 9.8.1).
constexpr double kBoldFontWeight = 600;

// A glyph no /Widths, program or standard metrics measure: text stays
// readable where a font gives no widths at all.
constexpr int32_t kWidthOfUnmeasuredGlyph = 750;
constexpr int32_t kDefaultCIDWidth = 1000;
constexpr int64_t kMaxCID = 0xFFFF;
constexpr size_t kHeiseiRecordSize = 513;
constexpr std::string_view kHeiseiName = "HeiseiKakuGo-W5";
// The entry name of the built-in dingbats font.
constexpr std::string_view kDingbatsName = "Dingbats";

// "ABCDEF+" before the name of a subset.
constexpr size_t kSubsetTagLength = 7;

bool IsSubsetTag(std::string_view s) {
  if (s.size() <= kSubsetTagLength || s[6] != '+') return false;
  return std::all_of(s.begin(), s.begin() + 6, [](char c) { return c >= 'A' && c <= 'Z'; });
}

// Descriptor metrics in 1000ths; descriptors written as fractions of an em
// are scaled up.
double ReadMetric(double value, bool descent) {
  const bool whole = descent ? std::fabs(value) > 1 : value > 1;
  return whole ? std::round(value) : value * 1000;
}

// Producers name the weight of a face in its name in many ways:
// "-Bold", ",Bold", "Semibold", "Black", "Heavy", "Demi".
bool NameSaysBold(std::string_view baseFont) {
  if (IsSubsetTag(baseFont)) baseFont.remove_prefix(kSubsetTagLength);
  std::string lower(baseFont);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  const size_t demi = lower.find("demi");
  return lower.find("bold") != std::string::npos || lower.find("black") != std::string::npos ||
         lower.find("heavy") != std::string::npos ||
         (demi != std::string::npos && lower.compare(demi + 4, 5, "light") != 0);
}

std::string RemoveBlanks(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
  return s;
}

TPdxEncodingType EncodingTypeOf(std::string_view name) {
  if (name == "MacRomanEncoding") return TPdxEncodingType::MacRoman;
  if (name == "WinAnsiEncoding") return TPdxEncodingType::WinAnsi;
  if (name == "PDFDocEncoding") return TPdxEncodingType::PDFDoc;
  if (name == "MacExpertEncoding") return TPdxEncodingType::MacExpert;
  return TPdxEncodingType::Standard;
}

// What a font program is, told by its first bytes.
enum class TProgramKind { Unknown, Type1, CFF, TrueType };

TProgramKind KindOfProgram(std::string_view data) {
  if (data.starts_with("%!") || data.starts_with("\x80\x01")) return TProgramKind::Type1;
  // A bare CFF program: major version 1, a header of at least four bytes
  // and an offset size of 1 to 4.
  if (data.starts_with("OTTO") || (data.size() > 4 && data[0] == 1 && data[2] >= 4 && data[3] >= 1 && data[3] <= 4))
    return TProgramKind::CFF;
  if (data.starts_with(std::string_view("\0\1\0\0", 4)) || data.starts_with("true") || data.starts_with("ttcf"))
    return TProgramKind::TrueType;
  return TProgramKind::Unknown;
}

bool NamesSymbolicStandardFont(std::string_view baseFont) {
  const int32_t number = StandardFontNumber(baseFont);
  return number == kSymbolFontNumber || number == kDingbatsFontNumber;
}

// A CID-keyed CFF program finds its glyphs by CID. A CIDFontType0 over any
// other program reaches its glyphs by number, through a CIDToGIDMap where
// the font gives one, as a CIDFontType2 does.
bool ProgramHasCIDs(const TPDFFontRasterizer* rasterizer) {
  const auto* program = dynamic_cast<const TPDFType1Decoder*>(rasterizer);
  return program && program->IsCIDKeyed();
}

// The CFF decoder for an OpenType font with a "CFF " table (in a
// collection, the face named faceName or the first); null when it does not
// load or its glyphs are not whole.
std::unique_ptr<TPDFFontRasterizer> CFFDecoder(std::string_view data, std::string_view faceName = {}) {
  auto decoder = std::make_unique<TPDFType1Decoder>();
  if (!decoder->LoadCFF(data, faceName) || !decoder->GlyphsComplete()) return nullptr;
  return decoder;
}

}  // namespace

void MapBaseFontName(TFont& font, std::string_view baseFont, int32_t flags, double fontWeight) {
  std::string s(baseFont);
  if (std::string_view(s).ends_with("MT")) s.resize(s.size() - 2);
  if (const size_t mt = s.find("MT-"); mt != std::string::npos) s.erase(mt, 3);
  if (IsSubsetTag(s)) s.erase(0, kSubsetTagLength);
  if (const size_t plus = s.find('+'); plus != std::string::npos) s.resize(plus);
  // Narrow faces are named "ArialNarrow", "Arial-Narrow", "Arial,Narrow"
  // or "Helvetica-Narrow": all take the installed Arial Narrow.
  for (const auto& [from, to] : {std::pair{"-Bold", ",Bold"}, {"-Italic", ",Italic"}, {"-Oblique", ",Italic"},
                                 {"-BoldItalic", ",BoldItalic"}, {"-BoldOblique", ",BoldItalic"},
                                 {",Bold,Bold", ",Bold"}, {"-Narrow", "Narrow"}, {",Narrow", "Narrow"},
                                 {"HelveticaNarrow", "ArialNarrow"}})
    s = PdxStringReplace(s, from, to, TPdxReplaceFlags::ReplaceAll);
  if (const int32_t row = StandardFontNumber(s); row > 0)
    s = std::string(kStandardFontAliases[static_cast<size_t>(row - 1)].Replacement);
  TFontStyles style = 0;
  for (const auto& [suffix, added] : {std::pair{",Bold", fsBold}, {",Italic", fsItalic}, {",BoldItalic", fsBold | fsItalic}}) {
    if (!std::string_view(s).ends_with(suffix)) continue;
    s.resize(s.size() - std::string_view(suffix).size());
    style |= added;
  }
  const bool bold = NameSaysBold(baseFont) || fontWeight >= kBoldFontWeight || (flags & kForceBoldFlag);
  if (bold) style |= fsBold;
  const TPdxStringList& families = GetFontFamilies(kAllCharsets);
  for (int32_t i = 0; i < families.GetCount(); ++i) {
    const std::string& family = families.GetString(i);
    const bool italicName = family + "Italic" == s;
    if (family != s && RemoveBlanks(family) != s && !italicName) continue;
    font.Name = family;
    font.Style = italicName ? style | fsItalic : style;
    return;
  }
  // A stand-in by the flags keeps the weight: a bold face drawn light
  // loses what the page shows.
  font.Name = "Arial";
  if (flags & kFixedPitchFlag) font.Name = "Courier";
  if (flags & kSerifFlag) font.Name = "Times New Roman";
  if (bold) font.Style |= fsBold;
  if (flags & kItalicFlag) font.Style |= fsItalic;
}

TPDFType3Rasterizer::TPDFType3Rasterizer() = default;
TPDFType3Rasterizer::~TPDFType3Rasterizer() = default;

void TPDFType3Rasterizer::LoadFont(TPDFDictionary& dictionary) {
  dictionary_ = &dictionary;
  if (auto* matrix = PdxCast<TPDFArray>(ResolveRef(dictionary.GetValue("FontMatrix")));
      matrix && matrix->GetCount() == 6) {
    for (int32_t i = 0; i < 6; ++i)
      if (auto* n = PdxCast<TPDFNumeric>(ResolveRef(matrix->GetItem(i)))) FontMatrix[static_cast<size_t>(i)] = n->GetValue();
  }
  auto* procedures = PdxCast<TPDFDictionary>(ResolveRef(dictionary.GetValue("CharProcs")));
  if (!procedures) return;
  for (const TPDFDictionaryEntry& entry : procedures->Pairs)
    if (entry.Key) procedures_.emplace(entry.Key->Value, PdxCast<TPDFIndRef>(entry.Value));
}

// Fonts name one stream under many glyphs: a stream is decoded when a glyph
// of it is first drawn, once however many names it has.
const std::string& TPDFType3Rasterizer::GetCharProc(const std::string& glyphName) {
  static const std::string kNone;
  const auto found = procedures_.find(glyphName);
  TPDFIndRef* reference = found == procedures_.end() ? nullptr : found->second;
  auto* stream = reference ? PdxCast<TPDFStream>(ResolveRef(reference)) : nullptr;
  if (!stream) return kNone;
  const auto [decoded, first] = decoded_.try_emplace(stream);
  if (first) {
    if (OnBeforeStreamData) OnBeforeStreamData(stream, reference);
    decoded->second = stream->DecodeStreamData();
    if (OnAfterStreamData) OnAfterStreamData(stream, reference);
  }
  return decoded->second;
}

namespace {

// Glyph-procedure operands popped as numbers; an empty list gives 0.
class TGlyphOperands {
 public:
  void Push(std::string_view token) { items_.emplace_back(token); }
  double Pop() {
    if (items_.empty()) return 0;
    const double value = PDFStrToFloat(items_.back());
    items_.pop_back();
    return value;
  }
  TPointD PopPoint(const TPdxMatrix& m) {
    const double y = Pop();
    return Transform(m, Pop(), y);
  }

 private:
  std::vector<std::string> items_;
};

}  // namespace

bool TPDFType3Rasterizer::DrawGlyph(TPDFGenericCanvas& canvas, const TPdxMatrix& matrix, double x, double y,
                                    const std::string& glyphName) {
  if (!procedures_.contains(glyphName)) return false;
  TPdxMatrix m = Compose({1, 0, 0, 1, x, y}, matrix);
  canvas.BeginPath();
  const std::string_view text = GetCharProc(glyphName);
  TGlyphOperands operands;
  size_t position = 0;
  for (std::string_view token = NextContentToken(text, position); !token.empty();
       token = NextContentToken(text, position)) {
    if (token == "m" || token == "l") {
      const TPointD p = operands.PopPoint(m);
      if (token == "m") canvas.MoveTo(p.X, p.Y);
      else canvas.LineTo(p.X, p.Y);
    } else if (token == "c") {
      const TPointD p3 = operands.PopPoint(m), p2 = operands.PopPoint(m), p1 = operands.PopPoint(m);
      canvas.CurveTo(p1.X, p1.Y, p2.X, p2.Y, p3.X, p3.Y);
    } else if (token == "h") {
      canvas.ClosePath();
    } else if (token == "f") {
      canvas.Fill();
    } else if (token == "cm") {
      const double f = operands.Pop(), e = operands.Pop(), d = operands.Pop(), c = operands.Pop();
      const double b = operands.Pop();
      m = Compose({operands.Pop(), b, c, d, e, f}, m);
    } else if (token == "BI") {
      if (!DrawInlineImage(canvas, m, glyphName, text, position)) break;
    } else {
      operands.Push(token);
    }
  }
  return true;
}

bool TPDFType3Rasterizer::DrawInlineImage(TPDFGenericCanvas& canvas, const TPdxMatrix& m,
                                          const std::string& glyphName, std::string_view text, size_t& position) {
  std::vector<TGlyphImage>& images = images_[glyphName];
  auto cached = std::find_if(images.begin(), images.end(), [&](const TGlyphImage& image) { return image.Start == position; });
  if (cached == images.end()) {
    TGlyphImage image{position, position, std::make_unique<TPDFImageDecoder>()};
    TPDFInlineImage record;
    TPDFInlineImageContext context{OnLookupObject, nullptr};
    if (dictionary_) context.Resources = PdxCast<TPDFDictionary>(ResolveRef(dictionary_->GetValue("Resources")));
    if (!ParseInlineImage(text, image.Resume, record, context) || !dictionary_ || !dictionary_->Owner) return false;
    image.Decoder->OnLookupObject = OnLookupObject;
    image.Decoder->LoadFromInlineImage(record, *dictionary_->Owner);
    images.push_back(std::move(image));
    cached = std::prev(images.end());
  }
  // Only a picture canvas draws pictures; other targets take the outline.
  if (auto* picasso = dynamic_cast<TPDFPicasso*>(&canvas))
    cached->Decoder->DrawToCanvas(*picasso, m, static_cast<int32_t>(FillColor));
  position = cached->Resume;
  return true;
}

TPDFFontCollection::TPDFFontCollection() = default;
TPDFFontCollection::~TPDFFontCollection() = default;

TPDFObject* TPDFFontCollection::ResolveRef(TPDFObject* object) const {
  return ResolveThrough(OnLookupObject, object);
}

int64_t TPDFFontCollection::IndexOfObjectNumber(int32_t number) const {
  const auto found = std::lower_bound(index_.begin(), index_.end(), std::pair<int32_t, size_t>{number, 0});
  return found != index_.end() && found->first == number ? static_cast<int64_t>(found->second) : -1;
}

void TPDFFontCollection::RebuildIndex() {
  index_.clear();
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i]->ObjectNumber != 0) index_.emplace_back(entries_[i]->ObjectNumber, i);
  std::sort(index_.begin(), index_.end());
}

void TPDFFontCollection::SelectFont(TPDFIndRef& reference) {
  if (const int64_t at = IndexOfObjectNumber(reference.RefNumber); at >= 0) {
    current_ = entries_[static_cast<size_t>(at)].get();
    return;
  }
  LoadFont(&reference);
  entries_.back()->ObjectNumber = reference.RefNumber;
  RebuildIndex();
  current_ = entries_.back().get();
}

void TPDFFontCollection::SelectFontByNumber(int32_t objectNumber) {
  for (const auto& entry : entries_)
    if (entry->ObjectNumber == objectNumber) {
      current_ = entry.get();
      return;
    }
}

void TPDFFontCollection::SelectFontDict(TPDFDictionary& dictionary) {
  if (const auto found = directEntries_.find(&dictionary); found != directEntries_.end()) {
    current_ = entries_[found->second].get();
    return;
  }
  LoadFont(&dictionary);
  directEntries_.emplace(&dictionary, entries_.size() - 1);
  current_ = entries_.back().get();
}

size_t TPDFFontCollection::GetCodes(std::string_view s, std::vector<uint32_t>& codes) const {
  codes.clear();
  if (s.empty() || !current_) return 0;
  const auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(s[i])); };
  if (current_->OneByteCodes) {
    for (size_t i = 0; i < s.size(); ++i) codes.push_back(byte(i));
  } else if (!current_->EncodingCodespace.empty()) {
    SplitCodesByCodespace(current_->EncodingCodespace, s, codes);
  } else if (!SplitCodesByCMap(current_->EncodingCMapName, s, codes)) {
    // An encoding named but not known reads no codes unless the font maps them otherwise.
    const TPDFFontCollectionData& font = *current_;
    if (!font.EncodingCIDs.empty() || !font.ToUnicode.empty() || font.CIDSystemInfo.empty())
      for (size_t i = 0; i + 1 < s.size(); i += 2) codes.push_back(byte(i) << 8 | byte(i + 1));
  }
  return codes.size();
}

// An encoding by name maps codes to CIDs through its predefined map; one it
// has none for, and an embedded CMap without CID lines, keep the code. An
// embedded CMap's codes its lines leave out are those of the named CMap it
// builds on.
uint32_t TPDFFontCollection::GetCID(uint32_t code) const {
  if (!current_) return code;
  const TPDFCMap& map = current_->EncodingCIDs;
  const auto covers = [&](const TPDFCMapEntry& range) { return range.First <= code && code <= range.Last; };
  const auto covering = std::find_if(map.rbegin(), map.rend(), covers);
  if (covering != map.rend()) return static_cast<uint32_t>(covering->Values.front()) + code - covering->First;
  if (!current_->UsedCMapName.empty())
    if (const std::optional<uint32_t> cid = CodeToCIDByCMap(current_->UsedCMapName, code)) return *cid;
  return map.empty() ? CodeToCIDByCMap(current_->EncodingCMapName, code).value_or(code) : 0;
}

namespace {

std::u16string RangeText(const TPDFCMapEntry& range, int64_t code) {
  std::u16string text;
  for (int32_t v : range.Values) text += static_cast<char16_t>(v + code - range.First);
  return text;
}

}  // namespace

std::u16string TPDFFontCollection::GetUnicode(int64_t code) const {
  if (!current_) return {};
  const TPDFFontCollectionData& font = *current_;
  if (font.Composite) {
    for (const TPDFCMapEntry& range : font.ToUnicode)
      if (range.First <= code && code <= range.Last) return RangeText(range, code);
    if (!font.ToUnicode.empty() || font.CIDSystemInfo.empty() || code < 0) return {};
    // An embedded CMap gives the CID its collection names the text of.
    if (!font.EncodingCIDs.empty() || !font.UsedCMapName.empty())
      return CIDToUnicode(font.CIDSystemInfo, GetCID(static_cast<uint32_t>(code)));
    return CodeToUnicodeByCMap(font.EncodingCMapName, font.CIDSystemInfo, static_cast<uint32_t>(code));
  }
  if (code < 0 || code > 255) return {};
  const std::u16string& text = font.UnicodeTexts[static_cast<size_t>(code)];
  if (text == std::u16string(1, u'\0')) return std::u16string(1, static_cast<char16_t>(code));
  return text;
}

namespace {

// An installed family that writes Japanese: a Windows face where there is
// one, else the first that has the language.
std::string JapaneseFamily() {
  const TPdxStringList& families = GetFontFamilies(kShiftJISCharset);
  for (const char* windows : {"MS UI Gothic", "MS Mincho"})
    if (families.IndexOf(windows) >= 0) return windows;
  return families.GetCount() > 0 ? families.GetString(0) : std::string();
}

// An installed family that writes the collection's language; empty for a
// collection of no known language.
std::string CollectionFamily(std::string_view cidSystemInfo) {
  const auto ordering = [&](std::string_view name) {
    return cidSystemInfo.starts_with("Adobe-" + std::string(name) + "-");
  };
  if (ordering("Japan1")) return JapaneseFamily();
  if (ordering("GB1")) return GetLanguageFamily(kGB2312Charset);
  if (ordering("CNS1")) return GetLanguageFamily(kChineseBig5Charset);
  if (ordering("Korea1") || ordering("KR")) return GetLanguageFamily(kHangulCharset);
  return {};
}

// The writing mode an embedded CMap's text gives, "/WMode 1 def" (ISO
// 32000-1, 9.7.5.3): whether it writes vertically.
bool WritesVertically(std::string_view cmap) {
  size_t at = cmap.find("/WMode");
  if (at == std::string_view::npos) return false;
  at += std::string_view("/WMode").size();
  return NextContentToken(cmap, at) == "1";
}

// The CMap an embedded CMap's program builds on, "/Name usecmap" as the
// free engine's CMap parser reads it; empty when it names none.
std::string UsedCMapName(std::string_view cmap) {
  size_t at = 0;
  std::string_view previous;
  for (std::string_view token = NextContentToken(cmap, at); !token.empty(); token = NextContentToken(cmap, at)) {
    if (token == "usecmap" && previous.size() > 1 && previous[0] == '/') return std::string(previous.substr(1));
    previous = token;
  }
  return {};
}

// The 16-bit codes of an installed Unicode map as entries after those of
// map: a ToUnicode map's own lines come first, and the first covering entry
// wins.
void AddInstalledUnicode(std::string_view name, TPDFCMap& map) {
  // An encoding CMap named there maps codes to CIDs, which are no characters.
  const TovPDCMapParser* installed = IsPlainCMapName(name) ? InstalledCMap(name) : nullptr;
  if (!installed || !installed->MapsToText()) return;
  // A target of no text gives no entry.
  const auto units = [](const TovCMapTarget& target) {
    return target.Text ? std::vector<int32_t>(target.Text->begin(), target.Text->end())
                       : std::vector<int32_t>{target.Value};
  };
  for (const TovCIDCode& code : installed->GetCodes())
    if (std::vector<int32_t> text = units(code.Target); IsCode(code.Code) && !text.empty())
      AddEntry(map, code.Code, code.Code, std::move(text));
  for (const TovCIDRange& range : installed->GetRanges())
    if (std::vector<int32_t> text = units(range.Target); IsCode(range.Low) && IsCode(range.High) && !text.empty())
      AddEntry(map, range.Low, range.High, std::move(text));
}

uint16_t AsCID(int64_t cid) { return static_cast<uint16_t>(cid); }

// The numbers of a group from the item at on, each resolved; false unless
// every one is a number.
template <size_t N, class TResolve>
bool ReadGroup(const TPDFArray& array, int32_t at, TResolve resolve, std::array<double, N>& group) {
  for (size_t k = 0; k < N; ++k) {
    const int32_t i = at + static_cast<int32_t>(k);
    auto* value = i < array.GetCount() ? PdxCast<TPDFNumeric>(resolve(array.GetItem(i))) : nullptr;
    if (!value) return false;
    group[k] = value->GetValue();
  }
  return true;
}

// Each element of a /W or /W2 list as it stands, a range once, whatever it
// claims: "c [g ...]" gives the CIDs from c a group of N numbers each,
// "first last g" one group to them all. CIDs are 16-bit: a range the file
// claims larger is cut there. An element of another form ends the list.
template <size_t N, class TResolve, class TAdd>
void ReadCIDMetrics(const TPDFArray& list, TResolve resolve, TAdd add) {
  constexpr auto kGroup = static_cast<int32_t>(N);
  const int32_t count = list.GetCount();
  std::array<double, N> group{};
  for (int32_t i = 0; i < count - 1;) {
    auto* firstValue = PdxCast<TPDFNumeric>(resolve(list.GetItem(i)));
    if (!firstValue || SaturateRound<int64_t>(firstValue->GetValue()) < 0) break;
    const int64_t first = SaturateRound<int64_t>(firstValue->GetValue());
    TPDFObject* next = resolve(list.GetItem(i + 1));
    if (auto* lastValue = PdxCast<TPDFNumeric>(next)) {
      if (!ReadGroup<N>(list, i + 2, resolve, group)) break;
      const int64_t last = std::min<int64_t>(SaturateRound<int64_t>(lastValue->GetValue()), kMaxCID);
      if (first <= last) add(AsCID(first), AsCID(last), group);
      i += 2 + kGroup;
    } else if (auto* groups = PdxCast<TPDFArray>(next)) {
      for (int32_t k = 0; (k + 1) * kGroup <= groups->GetCount() && first + k <= kMaxCID; ++k)
        if (ReadGroup<N>(*groups, k * kGroup, resolve, group)) add(AsCID(first + k), AsCID(first + k), group);
      i += 2;
    } else {
      break;
    }
  }
}

}  // namespace

std::unique_ptr<TPDFCIDWidths> TPDFFontCollection::ParseCIDWidths(const TPDFArray& w, int32_t defaultWidth) const {
  auto widths = std::make_unique<TPDFCIDWidths>();
  widths->Default = defaultWidth;
  ReadCIDMetrics<1>(w, [this](TPDFObject* item) { return ResolveRef(item); },
                    [&](uint16_t first, uint16_t last, const std::array<double, 1>& width) {
                      widths->Ranges.Add(first, last, SaturateRound<int32_t>(width[0]));
                    });
  return widths;
}

// /W2 groups are the vertical advance and the origin's x and y; /DW2 the
// default origin's y and advance.
std::unique_ptr<TPDFCIDVerticalMetrics> TPDFFontCollection::ParseVerticalMetrics(TPDFDictionary& cidFont) const {
  auto metrics = std::make_unique<TPDFCIDVerticalMetrics>();
  const auto resolve = [this](TPDFObject* item) { return ResolveRef(item); };
  std::array<double, 2> defaults{};
  auto* dw2 = PdxCast<TPDFArray>(resolve(cidFont.GetValue("DW2")));
  if (dw2 && ReadGroup<2>(*dw2, 0, resolve, defaults)) {
    metrics->DefaultOriginY = defaults[0];
    metrics->DefaultAdvance = defaults[1];
  }
  if (auto* w2 = PdxCast<TPDFArray>(resolve(cidFont.GetValue("W2"))))
    ReadCIDMetrics<3>(*w2, resolve, [&](uint16_t first, uint16_t last, const std::array<double, 3>& group) {
      metrics->Ranges.Add(first, last, {group[0], group[1], group[2]});
    });
  return metrics;
}

std::unique_ptr<TPDFCIDWidths> TPDFFontCollection::LoadBuiltInCIDWidths(std::string_view records,
                                                                        int32_t defaultWidth) {
  auto widths = std::make_unique<TPDFCIDWidths>();
  widths->Default = defaultWidth;
  for (size_t at = 0; at + kHeiseiRecordSize <= records.size(); at += kHeiseiRecordSize) {
    const auto high = static_cast<uint32_t>(static_cast<uint8_t>(records[at]));
    for (uint32_t low = 0; low < 256; ++low) {
      const size_t p = at + 1 + 2 * low;
      const int32_t w = GetBE16(AsBytes(records), p);
      if (w != 0) widths->Ranges.Add(AsCID(high << 8 | low), AsCID(high << 8 | low), w);
    }
  }
  return widths;
}

// One LoadFont call: the start values of a font and the steps that change them.
class TPDFFontCollection::TLoader {
 public:
  TLoader(TPDFFontCollection& owner, int depth) : owner_(owner), depth_(depth) {
    GetEncodingGlyphNames(TPdxEncodingType::Standard, entry_->GlyphNames);
  }

  void Load(TPDFObject* fontObject);

 private:
  TPDFObject* Value(TPDFDictionary* dictionary, std::string_view key) const {
    return dictionary ? owner_.ResolveRef(dictionary->GetValue(key)) : nullptr;
  }
  template <typename T>
  T* Get(TPDFDictionary* dictionary, std::string_view key) const {
    return PdxCast<T>(Value(dictionary, key));
  }
  std::string StreamData(TPDFDictionary* dictionary, std::string_view key, bool* isStream = nullptr) const;
  void ReadEncoding();
  void ReadEmbeddedCMap(TPDFStream& stream, std::string_view text);
  void ReadUsedCMap(TPDFStream& stream, std::string_view text);
  void AddCodespace(const TPdxCodespace& codespace);
  void ReadDescriptorMetrics();
  void LoadType1Family();
  void LoadStandardFont();
  bool LoadStandardCFFProgram();
  void LoadTrueTypeFamily();
  bool DrawnAsStandardFont() const;
  void LoadEmbeddedProgram();
  void LoadType1Program(TPDFStream& fontFile, TPDFIndRef* reference);
  void LoadCFFProgram(std::string_view data);
  void LoadTrueTypeProgram(const std::string& program);
  TPdxGlyphNames TrueTypeGlyphNames(bool symbolic) const;
  void NameGlyphsByCode();
  std::string FaceName() const;
  void LoadInstalledFont();
  void LoadType3();
  void LoadType0();
  void ReadStandardWidths();
  void ReadWidths();
  double MissingWidthOr(double otherwise) const;
  void ReadCIDSystemInfo();
  void ReadUnicode(TPDFFontCollectionData& entry);

  TPDFFontCollection& owner_;
  int depth_;
  std::unique_ptr<TPDFFontCollectionData> entry_ = std::make_unique<TPDFFontCollectionData>();
  TPDFDictionary* dict_ = nullptr;
  TPDFDictionary* descriptor_ = nullptr;
  std::string subtype_;
  std::string encodingName_;
  TPdxEncodingType encodingType_ = TPdxEncodingType::Standard;
  TPDFArray* differences_ = nullptr;
  TPDFArray* setAsideDifferences_ = nullptr;
  TPDFCMap encodingCIDs_;
  TPdxCodespace encodingCodespace_;
  std::string usedCMapName_;
  // The embedded CMaps from the font's own down to the one being read.
  std::vector<const TPDFStream*> cmapChain_;
  bool verticalWriting_ = false;  // the encoding's writing mode is 1
  bool cmapWritesVertically_ = false;  // an embedded encoding CMap's text says /WMode 1
  int32_t standardNumber_ = 0;
  int32_t flags_ = 0;
  double fontWeight_ = 0;
  bool cidKeyed_ = false;
  bool misflaggedSymbols_ = false;  // a non-symbolic program drawn by its codes
};

std::string TPDFFontCollection::TLoader::StreamData(TPDFDictionary* dictionary, std::string_view key,
                                                    bool* isStream) const {
  TPDFObject* raw = dictionary ? dictionary->GetValue(key) : nullptr;
  auto* stream = PdxCast<TPDFStream>(owner_.ResolveRef(raw));
  if (isStream) *isStream = stream != nullptr;
  if (!stream) return {};
  auto* reference = PdxCast<TPDFIndRef>(raw);
  if (reference && owner_.OnBeforeStreamData) owner_.OnBeforeStreamData(stream, reference);
  std::string data = stream->DecodeStreamData();
  if (reference && owner_.OnAfterStreamData) owner_.OnAfterStreamData(stream, reference);
  return data;
}

void TPDFFontCollection::TLoader::Load(TPDFObject* fontObject) {
  dict_ = PdxCast<TPDFDictionary>(owner_.ResolveRef(fontObject));
  if (dict_) {
    descriptor_ = Get<TPDFDictionary>(dict_, "FontDescriptor");
    entry_->Widths.fill(MissingWidthOr(kWidthOfUnmeasuredGlyph));
    if (auto* name = Get<TPDFName>(dict_, "BaseFont")) entry_->BaseFontName = name->Value;
    ReadEncoding();
    if (auto* subtype = Get<TPDFName>(dict_, "Subtype")) subtype_ = subtype->Value;
    if (subtype_ == "Type1" || subtype_ == "MMType1" || subtype_ == "CIDFontType0") LoadType1Family();
    else if (subtype_ == "TrueType" || subtype_ == "CIDFontType2") LoadTrueTypeFamily();
    else if (subtype_ == "Type3") LoadType3();
    // A Type0 descendant that is itself Type0 loads as a plain entry.
    else if (subtype_ == "Type0" && depth_ == 0) return LoadType0();
    ReadCIDSystemInfo();
    LoadInstalledFont();
    if (differences_) ApplyDifferences(entry_->GlyphNames, *differences_);
    if (standardNumber_ > 0) ReadStandardWidths();
    ReadWidths();
  }
  if (auto* reference = PdxCast<TPDFIndRef>(fontObject)) entry_->ObjectNumber = reference->RefNumber;
  TPDFFontCollectionData& entry = *entry_;
  owner_.Append(std::move(entry_));
  ReadUnicode(entry);
}

TPdxInstalledFaces& TPDFFontCollection::Faces() {
  if (InstalledFaces) return *InstalledFaces;
  if (!ownFaces_) ownFaces_ = std::make_unique<TPdxInstalledFaces>();
  return *ownFaces_;
}

void TPDFFontCollection::Append(std::unique_ptr<TPDFFontCollectionData> entry) {
  entry->Program = static_cast<uint32_t>(entries_.size());
  entries_.push_back(std::move(entry));
}

void TPDFFontCollection::TLoader::ReadEncoding() {
  const auto setName = [&](TPDFName* name) {
    if (!name) return;
    encodingName_ = name->Value;
    encodingType_ = EncodingTypeOf(name->Value);
  };
  TPDFObject* encoding = Value(dict_, "Encoding");
  if (auto* name = PdxCast<TPDFName>(encoding)) {
    setName(name);
    verticalWriting_ = IsVerticalCMapName(name->Value);
  } else if (auto* dictionary = PdxCast<TPDFDictionary>(encoding)) {
    setName(Get<TPDFName>(dictionary, "BaseEncoding"));
    differences_ = Get<TPDFArray>(dictionary, "Differences");
  } else if (auto* stream = PdxCast<TPDFStream>(encoding)) {
    ReadEmbeddedCMap(*stream, StreamData(dict_, "Encoding"));
    auto* mode = Get<TPDFNumeric>(stream->Dictionary, "WMode");
    verticalWriting_ = mode ? mode->GetInteger() == 1 : cmapWritesVertically_;
  }
  GetEncodingGlyphNames(encodingType_, entry_->GlyphNames);
}

// The CMaps it builds on go first: its own lines replace theirs, its
// codespace adds to theirs.
void TPDFFontCollection::TLoader::ReadEmbeddedCMap(TPDFStream& stream, std::string_view text) {
  cmapChain_.push_back(&stream);
  if (cmapChain_.size() <= static_cast<size_t>(limits::kMaxUseCMapDepth)) ReadUsedCMap(stream, text);
  for (TPDFCMapEntry& range : ParseCIDCMap(text)) encodingCIDs_.push_back(std::move(range));
  AddCodespace(ParseCodespace(text));
  cmapWritesVertically_ = cmapWritesVertically_ || WritesVertically(text);
}

// The CMap an embedded one builds on (ISO 32000-1, 9.7.5.3): its stream's
// /UseCMap where that is another embedded CMap (the data at hand, whatever
// name the program gives), else the one its program names, else the
// /UseCMap name. A named one is read as the encodings by name are. A stream
// already in the chain ends it: its lines are read already.
void TPDFFontCollection::TLoader::ReadUsedCMap(TPDFStream& stream, std::string_view text) {
  if (auto* used = Get<TPDFStream>(stream.Dictionary, "UseCMap")) {
    if (std::find(cmapChain_.begin(), cmapChain_.end(), used) != cmapChain_.end()) return;
    return ReadEmbeddedCMap(*used, StreamData(stream.Dictionary, "UseCMap"));
  }
  std::string name = UsedCMapName(text);
  if (auto* used = Get<TPDFName>(stream.Dictionary, "UseCMap"); name.empty() && used) name = used->Value;
  if (!IsPlainCMapName(name)) return;
  usedCMapName_ = name;
  AddCodespace(CodespaceOfCMap(name));
}

void TPDFFontCollection::TLoader::AddCodespace(const TPdxCodespace& codespace) {
  const size_t room = limits::kMaxCodeSpaceRanges - std::min(limits::kMaxCodeSpaceRanges, encodingCodespace_.size());
  encodingCodespace_.insert(encodingCodespace_.end(), codespace.begin(),
                            codespace.begin() + static_cast<ptrdiff_t>(std::min(room, codespace.size())));
}

void TPDFFontCollection::TLoader::ReadDescriptorMetrics() {
  if (auto* ascent = Get<TPDFNumeric>(descriptor_, "Ascent")) entry_->Ascent = ReadMetric(ascent->GetValue(), false);
  if (auto* descent = Get<TPDFNumeric>(descriptor_, "Descent"))
    entry_->Descent = ReadMetric(descent->GetValue(), true);
  if (auto* flags = Get<TPDFNumeric>(descriptor_, "Flags")) flags_ = flags->GetInteger();
  if (auto* weight = Get<TPDFNumeric>(descriptor_, "FontWeight")) fontWeight_ = weight->GetValue();
}

void TPDFFontCollection::TLoader::LoadType1Family() {
  if (!descriptor_) return LoadStandardFont();
  ReadDescriptorMetrics();
  LoadEmbeddedProgram();
  auto& rasterizer = entry_->Rasterizer;
  if (DrawnAsStandardFont()) return LoadStandardFont();
  if (!rasterizer && std::string_view(entry_->BaseFontName).starts_with(kHeiseiName)) {
    auto japanese = std::make_unique<TPDFSimpleTrueTypeRasterizer>();
    TFont& font = japanese->GetFont();
    if (std::string family = JapaneseFamily(); !family.empty()) font.Name = std::move(family);
    const std::string_view name = entry_->BaseFontName;
    for (const auto& [suffix, style] : {std::pair{",Bold", fsBold}, {",Italic", fsItalic},
                                        {",BoldItalic", fsBold | fsItalic}})
      if (name.substr(std::min(name.size(), kHeiseiName.size()), std::string_view(suffix).size()) == suffix)
        font.Style = style;
    rasterizer = std::move(japanese);
  }
}

void TPDFFontCollection::TLoader::LoadStandardFont() {
  auto* baseFont = Get<TPDFName>(dict_, "BaseFont");
  standardNumber_ = baseFont ? StandardFontNumber(baseFont->Value) : 0;
  if (standardNumber_ == 0) return;
  const TPdxStandardMetrics& metrics = kStandardMetrics[static_cast<size_t>(standardNumber_ - 1)];
  entry_->Ascent = metrics.Ascent;
  entry_->Descent = metrics.Descent;
  if (standardNumber_ == kSymbolFontNumber) {
    encodingType_ = TPdxEncodingType::Symbol;
    GetSymbolUnicodeNames(entry_->GlyphNames);
  }
  if (!owner_.MakeRasterizers || LoadStandardCFFProgram()) return;
  auto rasterizer = std::make_unique<TPDFTrueTypeRasterizer2>();
  if (standardNumber_ == kDingbatsFontNumber) {
    entry_->BaseFontName = kDingbatsName;
    rasterizer->Parser().LoadFromString(GetDingbatsFontData());
    entry_->Rasterizer = std::move(rasterizer);
    return;
  }
  entry_->BaseFontName = kStandardFontAliases[static_cast<size_t>(standardNumber_ - 1)].Replacement;
  MapBaseFontName(rasterizer->GetFont(), entry_->BaseFontName, flags_);
  rasterizer->LoadSystemFont(owner_.Faces());
  entry_->Rasterizer = std::move(rasterizer);
}

// Symbol and ZapfDingbats are CFF programs here; ZapfDingbats codes take
// the program's own names.
bool TPDFFontCollection::TLoader::LoadStandardCFFProgram() {
  std::unique_ptr<TPDFType1Decoder> program = LoadStandardCFFFont(standardNumber_);
  if (!program) return false;
  if (standardNumber_ == kDingbatsFontNumber) {
    entry_->BaseFontName = kDingbatsName;
    program->GetEncodingNames(entry_->GlyphNames);
  } else {
    entry_->BaseFontName = kStandardFontAliases[static_cast<size_t>(standardNumber_ - 1)].Replacement;
  }
  entry_->Rasterizer = std::move(program);
  return true;
}

void TPDFFontCollection::TLoader::LoadTrueTypeFamily() {
  if (!descriptor_) return;
  ReadDescriptorMetrics();
  LoadEmbeddedProgram();
  if (DrawnAsStandardFont()) LoadStandardFont();
}

// Symbol and ZapfDingbats with no program to draw from, none embedded or
// one that cannot be read, are the standard fonts: their codes name the
// glyphs of the standard font's own encoding, as when no descriptor is given.
bool TPDFFontCollection::TLoader::DrawnAsStandardFont() const {
  return !entry_->Rasterizer && owner_.MakeRasterizers && NamesSymbolicStandardFont(entry_->BaseFontName);
}

// Producers put programs under keys of other kinds: a program is read as
// what its bytes are, and as its key says when they tell nothing.
void TPDFFontCollection::TLoader::LoadEmbeddedProgram() {
  constexpr std::pair<std::string_view, TProgramKind> kKeys[] = {
      {"FontFile", TProgramKind::Type1}, {"FontFile2", TProgramKind::TrueType}, {"FontFile3", TProgramKind::CFF}};
  for (const auto& [key, kindOfKey] : kKeys) {
    TPDFObject* raw = descriptor_->GetValue(key);
    auto* stream = PdxCast<TPDFStream>(owner_.ResolveRef(raw));
    if (!stream) continue;
    const std::string data = StreamData(descriptor_, key);
    TProgramKind kind = KindOfProgram(data);
    if (kind == TProgramKind::Unknown) kind = kindOfKey;
    if (kind == TProgramKind::Type1) LoadType1Program(*stream, PdxCast<TPDFIndRef>(raw));
    else if (kind == TProgramKind::CFF) LoadCFFProgram(data);
    else LoadTrueTypeProgram(data);
    return;
  }
}

void TPDFFontCollection::TLoader::LoadType1Program(TPDFStream& fontFile, TPDFIndRef* reference) {
  if (!owner_.MakeRasterizers) return;
  auto decoder = std::make_unique<TPDFType1Decoder>();
  decoder->OnLookupObject = owner_.OnLookupObject;
  // A program cut short after its glyphs is drawn: whether the data held
  // all its parts does not decide, the glyphs read do. One cut or damaged
  // inside its glyphs is left to the installed face, as font engines refuse it.
  if (reference && owner_.OnBeforeStreamData) owner_.OnBeforeStreamData(&fontFile, reference);
  decoder->SplitFontFile(fontFile);
  if (reference && owner_.OnAfterStreamData) owner_.OnAfterStreamData(&fontFile, reference);
  if (!decoder->ParseCleartext() || !decoder->ParsePrivate() || decoder->GlyphNames().empty() ||
      !decoder->GlyphsComplete())
    return;
  if (encodingName_.empty() || (flags_ & kSymbolicFlag)) decoder->GetEncodingNames(entry_->GlyphNames);
  entry_->Rasterizer = std::move(decoder);
}

// Loaded whatever MakeRasterizers says: text extraction takes its encoding.
void TPDFFontCollection::TLoader::LoadCFFProgram(std::string_view data) {
  auto decoder = std::make_unique<TPDFType1Decoder>();
  if (!decoder->LoadCFF(data) || decoder->GlyphNames().empty() || !decoder->GlyphsComplete()) return;
  if (encodingName_.empty()) decoder->GetEncodingNames(entry_->GlyphNames);
  entry_->Rasterizer = std::move(decoder);
}

// A program that cannot be read (an em font engines refuse) or that gives
// its text no outline is left to the installed face its name and flags
// choose.
void TPDFFontCollection::TLoader::LoadTrueTypeProgram(const std::string& program) {
  if (!owner_.MakeRasterizers || program.empty()) return;
  auto rasterizer = std::make_unique<TPDFTrueTypeRasterizer2>();
  const std::string faceName = FaceName();
  rasterizer->Parser().LoadFromString(program, faceName);
  if (rasterizer->Parser().GetGlyphCount() == 0 || !rasterizer->Parser().Readable()) return;
  if (rasterizer->Parser().GetCFFOffset() >= 1) {
    entry_->Rasterizer = CFFDecoder(program, faceName);
    return;
  }
  const bool symbolic = (flags_ & kSymbolicFlag) != 0;
  rasterizer->SetSymbolic(symbolic);
  const bool composite = subtype_ == "CIDFontType2";
  if (composite ? rasterizer->HasOutlines() : rasterizer->DrawsAnyOf(TrueTypeGlyphNames(symbolic))) {
    if (symbolic) NameGlyphsByCode();
    entry_->Rasterizer = std::move(rasterizer);
    return;
  }
  // Symbol subsets are often flagged non-symbolic: when their names reach
  // no outline, their codes go to the (3,0) or (1,0) table as a symbolic
  // font's do, and the encoding still gives their text.
  if (symbolic || composite) return;
  rasterizer->SetSymbolic(true);
  if (!rasterizer->DrawsAnyOf(TrueTypeGlyphNames(true))) return;
  NameGlyphsByCode();
  misflaggedSymbols_ = true;
  entry_->Rasterizer = std::move(rasterizer);
}

// The glyphs are looked up by code; the names the encoding and its
// /Differences give are kept aside for the text.
void TPDFFontCollection::TLoader::NameGlyphsByCode() {
  cidKeyed_ = true;
  entry_->GlyphNames = TrueTypeGlyphNames(true);
  setAsideDifferences_ = differences_;
  if (!owner_.TextExtraction) differences_ = nullptr;
}

// The names a TrueType program is asked for: a symbolic font's codes as
// "CID:" names, another's names with its /Differences.
TPdxGlyphNames TPDFFontCollection::TLoader::TrueTypeGlyphNames(bool symbolic) const {
  TPdxGlyphNames names = entry_->GlyphNames;
  if (symbolic)
    for (size_t code = 0; code < names.size(); ++code) names[code] = "CID:" + std::to_string(code);
  else if (differences_)
    ApplyDifferences(names, *differences_);
  return names;
}

// The program's own name, by which a collection's face is chosen.
std::string TPDFFontCollection::TLoader::FaceName() const {
  auto* name = Get<TPDFName>(descriptor_, "FontName");
  std::string_view face = name ? std::string_view(name->Value) : std::string_view(entry_->BaseFontName);
  if (IsSubsetTag(face)) face.remove_prefix(kSubsetTagLength);
  return std::string(face);
}

void TPDFFontCollection::TLoader::LoadType3() {
  if (!owner_.MakeRasterizers) return;
  auto rasterizer = std::make_unique<TPDFType3Rasterizer>();
  rasterizer->OnLookupObject = owner_.OnLookupObject;
  rasterizer->OnBeforeStreamData = owner_.OnBeforeStreamData;
  rasterizer->OnAfterStreamData = owner_.OnAfterStreamData;
  rasterizer->LoadFont(*dict_);
  entry_->Rasterizer = std::move(rasterizer);
}

void TPDFFontCollection::TLoader::LoadInstalledFont() {
  if (!owner_.MakeRasterizers || entry_->Rasterizer || subtype_ == "Type0") return;
  auto rasterizer = std::make_unique<TPDFTrueTypeRasterizer2>();
  MapBaseFontName(rasterizer->GetFont(), entry_->BaseFontName, flags_, fontWeight_);
  // Characters of a collection with Unicode values are drawn by them, from
  // a face that has them.
  if (CollectionHasUnicodeMap(entry_->CIDSystemInfo))
    if (std::string family = CollectionFamily(entry_->CIDSystemInfo); !family.empty())
      rasterizer->GetFont().Name = std::move(family);
  rasterizer->LoadSystemFont(owner_.Faces());
  entry_->InstalledProgram = true;
  if (rasterizer->IsCFF()) {
    entry_->Rasterizer = CFFDecoder(rasterizer->FontData());
    return;
  }
  rasterizer->ApplyWidths(entry_->GlyphNames.data(), entry_->Widths.data());
  entry_->Rasterizer = std::move(rasterizer);
}

void TPDFFontCollection::TLoader::LoadType0() {
  auto* descendants = Get<TPDFArray>(dict_, "DescendantFonts");
  if (descendants && descendants->GetCount() == 1) {
    TLoader(owner_, depth_ + 1).Load(descendants->GetItem(0));
  } else {
    // Without exactly one descendant the Type0 font gets an empty entry of
    // its own, so no other font's entry is marked.
    owner_.Append(std::make_unique<TPDFFontCollectionData>());
  }
  TPDFFontCollectionData& entry = *owner_.entries_.back();
  entry.Composite = true;
  entry.EncodingCMapName = encodingName_;
  entry.OneByteCodes = false;
  entry.EncodingCodespace = std::move(encodingCodespace_);
  entry.EncodingCIDs = std::move(encodingCIDs_);
  entry.UsedCMapName = std::move(usedCMapName_);
  if (verticalWriting_) {
    auto* descendant = descendants && descendants->GetCount() == 1
                           ? PdxCast<TPDFDictionary>(owner_.ResolveRef(descendants->GetItem(0)))
                           : nullptr;
    entry.VerticalMetrics =
        descendant ? owner_.ParseVerticalMetrics(*descendant) : std::make_unique<TPDFCIDVerticalMetrics>();
  }
  cidKeyed_ = true;
  ReadUnicode(entry);
}

// The Symbol width table is keyed by Symbol glyph names, while a standard
// Symbol font's codes carry "U+" names: those codes take the width of the
// Symbol encoding's name for the code.
void TPDFFontCollection::TLoader::ReadStandardWidths() {
  TPdxGlyphNames names = entry_->GlyphNames;
  if (standardNumber_ == kSymbolFontNumber) {
    TPdxGlyphNames symbolNames;
    GetEncodingGlyphNames(TPdxEncodingType::Symbol, symbolNames);
    for (size_t code = 0; code < names.size(); ++code)
      if (std::string_view(names[code]).starts_with("U+")) names[code] = symbolNames[code];
  }
  GetStandardFontWidths(standardNumber_, names, entry_->Widths);
}

void TPDFFontCollection::TLoader::ReadCIDSystemInfo() {
  if (subtype_ != "CIDFontType0" && subtype_ != "CIDFontType2") return;
  auto* info = Get<TPDFDictionary>(dict_, "CIDSystemInfo");
  if (!info) return;
  std::string& text = entry_->CIDSystemInfo;
  if (auto* registry = Get<TPDFString>(info, "Registry")) text += registry->Value;
  text += "-";
  if (auto* ordering = Get<TPDFString>(info, "Ordering")) text += ordering->Value;
  text += "-";
  if (auto* supplement = Get<TPDFNumeric>(info, "Supplement"))
    text += std::to_string(SaturateRound<int64_t>(supplement->GetValue()));
}

void TPDFFontCollection::TLoader::ReadWidths() {
  if (subtype_ == "CIDFontType0" || subtype_ == "CIDFontType2") {
    auto* dw = Get<TPDFNumeric>(dict_, "DW");
    const auto defaultWidth = dw ? SaturateRound<int32_t>(dw->GetValue()) : kDefaultCIDWidth;
    if (subtype_ == "CIDFontType0" && std::string_view(entry_->BaseFontName).starts_with(kHeiseiName)) {
      entry_->CIDWidths = LoadBuiltInCIDWidths(InflateString(HeiseiKakuGoWidthData()), defaultWidth);
    } else if (auto* w = Get<TPDFArray>(dict_, "W")) {
      entry_->CIDWidths = owner_.ParseCIDWidths(*w, defaultWidth);
    } else {
      entry_->CIDWidths = std::make_unique<TPDFCIDWidths>();
      entry_->CIDWidths->Default = defaultWidth;
    }
    if (subtype_ == "CIDFontType2" || !ProgramHasCIDs(entry_->Rasterizer.get()))
      entry_->CIDToGIDMap = StreamData(dict_, "CIDToGIDMap");
    return;
  }
  if (auto* first = Get<TPDFNumeric>(dict_, "FirstChar")) {
    entry_->FirstChar = SaturateRound<int32_t>(first->GetValue());
    if (auto* last = Get<TPDFNumeric>(dict_, "LastChar"))
      entry_->LastChar = std::min<int32_t>(SaturateRound<int32_t>(last->GetValue()), 255);
  }
  auto* widths = Get<TPDFArray>(dict_, "Widths");
  // Without /Widths an embedded Type 1 program's own advances stand, as
  // other readers take them.
  auto* program = dynamic_cast<TPDFType1Decoder*>(entry_->Rasterizer.get());
  if (!widths && program) program->ApplyWidths(entry_->GlyphNames, entry_->Widths);
  if (!widths) return;
  // Codes /Widths does not cover take /MissingWidth, whose default is 0
  // (ISO 32000-1, 9.8.1), whatever the program or the standard metrics say.
  entry_->Widths.fill(MissingWidthOr(0));
  for (int32_t i = 0; i < widths->GetCount(); ++i) {
    const int64_t code = static_cast<int64_t>(entry_->FirstChar) + i;
    if (code > entry_->LastChar) break;
    if (code < 0) continue;
    auto* value = PdxCast<TPDFNumeric>(owner_.ResolveRef(widths->GetItem(i)));
    entry_->Widths[static_cast<size_t>(code)] = value ? value->GetValue() : 0;
  }
}

double TPDFFontCollection::TLoader::MissingWidthOr(double otherwise) const {
  auto* value = Get<TPDFNumeric>(descriptor_, "MissingWidth");
  return value ? value->GetValue() : otherwise;
}

void TPDFFontCollection::TLoader::ReadUnicode(TPDFFontCollectionData& entry) {
  const std::string toUnicode = StreamData(dict_, "ToUnicode");
  TPdxGlyphNames names = entry.GlyphNames;
  if (toUnicode.empty() && cidKeyed_ && (setAsideDifferences_ || misflaggedSymbols_)) {
    GetEncodingGlyphNames(encodingType_, names);
    if (setAsideDifferences_) ApplyDifferences(names, *setAsideDifferences_);
  }
  GlyphNamesToUnicodeTexts(names, entry.UnicodeTexts);
  if (toUnicode.empty()) return;
  bool oneByte = false;
  entry.ToUnicode = ParseTextCMap(toUnicode, oneByte);
  // Producers build a composite font's map on its collection's installed
  // one ("/Adobe-Korea1-UCS2 usecmap") and write only the codes it lacks.
  if (entry.Composite) AddInstalledUnicode(UsedCMapName(toUnicode), entry.ToUnicode);
  // A composite font's code length is its encoding's, never the ToUnicode map's.
  if (!entry.Composite) entry.OneByteCodes = oneByte;
  // A later covering range replaces an earlier one.
  for (const TPDFCMapEntry& range : entry.ToUnicode)
    for (int64_t code = range.First; code <= std::min<int64_t>(range.Last, 255); ++code)
      entry.UnicodeTexts[static_cast<size_t>(code)] = RangeText(range, code);
}

void TPDFFontCollection::LoadFont(TPDFObject* fontObject) { TLoader(*this, 0).Load(fontObject); }

}  // namespace orv::pdx
