/*
 * Reads and writes composite (Type0) fonts. On reading, Read follows the first /DescendantFonts
 * entry: its subtype sets the kind, and its CIDSystemInfo names the collection whose CMaps
 * ReadEncoding loads. Widths, vertical metrics, the ToUnicode map and, for TrueType-based CIDFonts
 * beside a ToUnicode map, glyph-name texts follow. GetNextChar then decodes one code at a time
 * through cmap_, looking metrics up through range indexes built over widths_ and verticals_. On
 * writing, CreateFontObject builds the objects once, AddUsedCode records codes as text is written,
 * and Update writes the ToUnicode stream and /W from usedCodes_.
 */
#include "PDCIDFont.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <utility>

#include "CodePage1252.h"
#include "Limits.h"
#include "PDAdobeGlyphList.h"
#include "PDArray.h"
#include "PDBaseDoc.h"
#include "PDCMap.h"
#include "PDCMapParser.h"
#include "PDDictionary.h"
#include "PDDocument.h"
#include "PDIndirectRef.h"
#include "PDInteger.h"
#include "PDReal.h"
#include "PDName.h"
#include "PDProgramEncoding.h"
#include "PDStream.h"
#include "PDString.h"
#include "PDUtils.h"
#include "PDValues.h"
#include "Streams.h"

namespace orv {

namespace {

// A CMap's mapping blocks hold at most 100 entries each (Adobe Technical
// Note 5014, the CMap and CIDFont file specification).
constexpr size_t kMaxCMapBlockEntries = 100;

// A CID is 16-bit: the part of first..last outside 0..kMaxCID is left out,
// where a cast would wrap it onto other CIDs.
std::optional<std::pair<uint16_t, uint16_t>> CIDRange(int64_t first, int64_t last) {
  // Example: 70000..70010 clamps last to kMaxCID, leaving first > last, so nullopt; -5..10 becomes
  // 0..10.
  first = std::max<int64_t>(first, 0);
  last = std::min(last, limits::kMaxCID);
  if (first > last) return std::nullopt;
  return std::pair{static_cast<uint16_t>(first), static_cast<uint16_t>(last)};
}

// Over a list of CID ranges in /W order: the first one holding a CID answers.
template <typename TRange>
TovPDRangeIndex IndexOf(const std::vector<TRange>& list) {
  // Order is kept, so the index answers with the earliest range in /W order when ranges overlap.
  std::vector<std::pair<int64_t, int64_t>> ranges;
  ranges.reserve(list.size());
  for (const TRange& range : list) ranges.emplace_back(range.first, range.last);
  return TovPDRangeIndex(ranges);
}

// number is left untouched when the item is not a number.
bool ReadNumber(const TovPDBaseObject* item, double& number) {
  const auto value = NumberOf(item);
  if (value) number = *value;
  return value.has_value();
}

// The caller must already know value is a string. A hex string is decoded and re-encoded as code
// page 1252; a literal string is taken byte for byte.
std::string StringText(const TovPDBaseObject* value) {
  const auto* string = static_cast<const TovPDString*>(value);
  if (!string->IsHex()) return string->GetValue();
  return cp1252::Encode(HexTextToWideString(string->GetValue()));
}

// The groups of /W (a width) and /W2 (an advance and an origin), ISO
// 32000-1, 9.7.4.3: "first last n values" gives them to every CID from first
// to last, "first [values...]" to first, first + 1 and so on, n at a time.
// An entry of neither form is passed over.
template <size_t N, typename TAdd>
void ReadCIDGroups(const TovPDBaseObject* value, const TAdd& add) {
  if (!value || !value->IsArray()) return;
  const auto* array = static_cast<const TovPDArray*>(value);
  const int32_t count = array->GetCount();
  std::array<double, N> group{};
  // Each group needs at least two items, so a lone last item ends the loop.
  for (int32_t i = 0; i + 1 < count;) {
    const auto first = IntegerOf(array->GetItem(i));
    const TovPDBaseObject* second = array->GetItem(i + 1);
    // The range form needs N values after first and last, at i+2..i+1+N. Example: /W [1 3 500]
    // with N = 1: 0+1+1 < 3, so CIDs 1..3 get 500 and i moves to 3.
    if (first && IntegerOf(second) && i + 1 + static_cast<int32_t>(N) < count) {
      size_t read = 0;
      while (read < N && ReadNumber(array->GetItem(i + 2 + static_cast<int32_t>(read)), group[read])) ++read;
      // A group short of numbers is dropped, but its N + 2 items are still stepped over.
      if (read == N) add(*first, *IntegerOf(second), group);
      i += 2 + static_cast<int32_t>(N);
    } else if (first && second && second->IsArray()) {
      const auto* list = static_cast<const TovPDArray*>(second);
      int64_t cid = *first;
      size_t read = 0;
      // Stopping at kMaxCID keeps cid inside 16 bits for CIDRange.
      for (int32_t j = 0; j < list->GetCount() && cid <= limits::kMaxCID; ++j) {
        // A non-number is passed over without resetting a group already half read; a partial group
        // at the end is dropped.
        if (!ReadNumber(list->GetItem(j), group[read])) continue;
        if (++read < N) continue;
        add(cid, cid, group);
        ++cid;
        read = 0;
      }
      i += 2;
    } else {
      // Anything else moves on by one item, so a stray entry cannot stall the loop.
      ++i;
    }
  }
}

}  // namespace

TovPDCIDFont::TovPDCIDFont(TovPDDocument* document, TovPDResource* resources, TovPDDictionary* dictionary,
                           std::string_view resourceName, std::string_view baseFont)
    : TovPDFont(document, resources, dictionary, resourceName, baseFont) {
  Read();
}

TovPDCIDFont::TovPDCIDFont(TovPDDocument* document, TovPDResource* resources, std::string_view resourceName,
                           std::string_view baseFont)
    : TovPDFont(document, resources, resourceName, baseFont, TovPDFontKind::CIDFontType2) {
  encodingName_ = "Identity-H";
}

TovPDCIDFont::~TovPDCIDFont() = default;

void TovPDCIDFont::Read() {
  const TovPDBaseObject* descendants = Dictionary().GetValue("DescendantFonts");
  if (!descendants || !descendants->IsArray()) return;
  // Only the first descendant is read.
  TovPDBaseObject* first = static_cast<const TovPDArray*>(descendants)->GetItem(0);
  if (!first || !first->IsDictionary()) return;
  auto& descendant = *static_cast<TovPDDictionary*>(first);
  const TovPDBaseObject* subtype = descendant.GetValue("Subtype");
  if (subtype && subtype->NameEquals("CIDFontType0")) {
    kind_ = TovPDFontKind::CIDFontType0;
  } else if (subtype && subtype->NameEquals("CIDFontType2")) {
    kind_ = TovPDFontKind::CIDFontType2;
  } else {
    return;
  }
  ReadDescriptor(descendant);
  const TovPDBaseObject* info = descendant.GetValue("CIDSystemInfo");
  if (!info || !info->IsDictionary()) return;
  const auto& system = *static_cast<const TovPDDictionary*>(info);
  const TovPDBaseObject* registry = system.GetValue("Registry");
  const TovPDBaseObject* ordering = system.GetValue("Ordering");
  // Any missing or mistyped part leaves cmap_ null, so GetNextChar yields nothing and widths read
  // as 0.
  if (!registry || !registry->IsString() || !ordering || !ordering->IsString() ||
      !IntegerOf(system.GetValue("Supplement"))) {
    return;
  }
  // The collection reads as, say, "Adobe-Japan1"; without an encoding CMap nothing further is
  // read.
  if (!ReadEncoding(StringText(registry) + "-" + StringText(ordering))) return;
  // /DW is in glyph units; without it the default stays 1.0 (1000 units).
  if (auto dw = IntegerOf(descendant.GetValue("DW"))) defaultWidth_ = *dw * 0.001;
  ReadWidths(descendant);
  // /DW2 and /W2 are read only for a CMap that writes vertically.
  if (cmap_->GetVertical()) ReadVerticals(descendant);
  ReadToUnicode(Dictionary());
  // The glyph-name fallback needs a ToUnicode map and a TrueType-based descendant.
  if (toUnicodeMap_ && kind_ == TovPDFontKind::CIDFontType2) ReadGlyphUnicodes(descendant);
}

void TovPDCIDFont::ReadGlyphUnicodes(const TovPDDictionary& descendant) {
  TMemoryStream* program = GetFontProgram();
  if (!program) return;
  std::vector<std::string> names =
      ReadProgramGlyphNames({program->Memory(), static_cast<size_t>(program->GetSize())});
  // glyphTexts_ is indexed by glyph index, in the program's name order.
  glyphTexts_.resize(names.size());
  std::transform(names.begin(), names.end(), glyphTexts_.begin(),
                 [](const std::string& name) { return GlyphNameText(name, false); });
  TovPDBaseObject* map = descendant.GetValue("CIDToGIDMap");
  if (!map || !map->IsStream()) return;
  std::string bytes = ReadStreamBytes(map);
  // Two big-endian bytes per CID: bytes 01 2C at CID 0 give glyph 300. An odd last byte is
  // ignored; a non-stream map leaves cidToGid_ empty, taken as CID equals glyph.
  cidToGid_.resize(bytes.size() / 2);
  for (size_t cid = 0; cid < cidToGid_.size(); ++cid) {
    auto high = static_cast<uint8_t>(bytes[2 * cid]);
    auto low = static_cast<uint8_t>(bytes[2 * cid + 1]);
    cidToGid_[cid] = static_cast<uint16_t>(high << 8 | low);
  }
}

std::u16string_view TovPDCIDFont::TextOfGlyph(int32_t cid) const {
  if (cid < 0) return {};
  auto at = static_cast<size_t>(cid);
  // A CID past the end of the map shows glyph 0.
  size_t glyph = cidToGid_.empty() ? at : (at < cidToGid_.size() ? cidToGid_[at] : 0);
  return glyph < glyphTexts_.size() ? std::u16string_view(glyphTexts_[glyph]) : std::u16string_view();
}

// ISO 32000-1, 9.10.2: a code the ToUnicode map leaves out takes its text
// from the collection's Unicode companion (a CID of Adobe-Japan1 names the
// same character whether the program is embedded or not) or the glyph's
// name; a CID nothing names is no text, not the raw CID's character
// ("\u2936"). Only a font with neither map keeps its value as the text.
std::u16string TovPDCIDFont::TextOf(uint32_t code, int32_t cid) const {
  if (auto mapped = ToUnicodeMapText(code)) return std::move(*mapped);
  if (const TovPDCMapParser* companion = cmap_->GetUnicodeParser()) {
    auto text = companion->LookupText(cid);
    return text ? std::move(*text) : std::u16string();
  }
  // With neither map nor companion the CID itself stands as one UTF-16 unit.
  if (!toUnicodeMap_) return MappedText(code, std::u16string(1, static_cast<char16_t>(cid)));
  std::u16string_view glyph = TextOfGlyph(cid);
  return glyph.empty() ? std::u16string() : MappedText(code, std::u16string(glyph));
}

bool TovPDCIDFont::ReadEncoding(const std::string& collection) {
  // Example: "Adobe-Japan1" gives the companion name "Adobe-Japan1-UCS2".
  const std::string ucs2Name = collection + "-UCS2";
  TovPDBaseObject* encoding = Dictionary().GetValue("Encoding");
  const std::filesystem::path folder = CMapFolder();
  // A stream is an embedded CMap, named "Custom"; a name is a predefined CMap found in the
  // collection's folder. Any other /Encoding leaves cmap_ null and fails.
  if (encoding && encoding->IsStream()) {
    encodingName_ = "Custom";
    cmap_ = TovPDCMap::CreateEncodingCMapFromStream(*static_cast<TovPDStream*>(encoding), ucs2Name, "Custom",
                                                    CollectionCMapFolder(folder, collection));
  } else if (encoding && encoding->IsName()) {
    encodingName_ = static_cast<const TovPDName*>(encoding)->GetValue();
    cmap_ = TovPDCMap::CreateNamedEncodingCMap(ucs2Name, encodingName_, CollectionCMapFolder(folder, collection));
  }
  return cmap_ != nullptr;
}

void TovPDCIDFont::ReadWidths(const TovPDDictionary& descendant) {
  ReadCIDGroups<1>(descendant.GetValue("W"),
                   [this](int64_t first, int64_t last, const auto& width) { AddWidths(first, last, width[0]); });
  // The index is built once every width is in, since it copies the ranges as they stand.
  widthIndex_ = IndexOf(widths_);
}

void TovPDCIDFont::ReadVerticals(const TovPDDictionary& descendant) {
  const TovPDBaseObject* defaults = descendant.GetValue("DW2");
  if (defaults && defaults->IsArray()) {
    const auto* pair = static_cast<const TovPDArray*>(defaults);
    const auto originY = NumberOf(pair->GetItem(0));
    const auto advance = NumberOf(pair->GetItem(1));
    // /DW2 is [originY advance]: [880 -1000] gives advance -1.0, originX 0 and originY 0.88.
    if (originY && advance) defaultVertical_ = {*advance * 0.001, 0, *originY * 0.001};
  }
  ReadCIDGroups<3>(descendant.GetValue("W2"), [this](int64_t first, int64_t last, const auto& metrics) {
    // Each /W2 triple is advance, originX, originY: "20 25 -1000 500 880" gives CIDs 20..25
    // advance -1.0 and origin (0.5, 0.88).
    if (const auto cids = CIDRange(first, last))
      verticals_.push_back({cids->first, cids->second, metrics[0] * 0.001, metrics[1] * 0.001, metrics[2] * 0.001});
  });
  verticalIndex_ = IndexOf(verticals_);
}

void TovPDCIDFont::AddWidths(int64_t first, int64_t last, double width) {
  if (const auto cids = CIDRange(first, last)) widths_.push_back({cids->first, cids->second, width * 0.001});
}

double TovPDCIDFont::GetWidth(uint16_t code) const { return CIDWidth(code); }

int32_t TovPDCIDFont::GetWritingMode() const { return cmap_ && cmap_->GetVertical() ? 1 : 0; }

// A CID /W2 does not name stands with its vertical origin over the middle of its width.
TovPDCharInfo::TVertical TovPDCIDFont::CIDVertical(int32_t cid, double width) const {
  std::optional<size_t> range = cid <= limits::kMaxCID ? verticalIndex_.Find(cid) : std::nullopt;
  // Example: width 1.0 with no /W2 entry gives originX 0.5 and the /DW2 advance and height.
  if (!range) return {defaultVertical_.advance, width / 2, defaultVertical_.originY};
  const TCIDVerticals& given = verticals_[*range];
  return {given.advance, given.originX, given.originY};
}

// /W names no CID past 16 bits: such a CID (or none, -1) has the default
// width rather than a wrapped CID's.
double TovPDCIDFont::CIDWidth(int32_t cid) const {
  if (!cmap_) return 0.0;
  std::optional<size_t> range = cid <= limits::kMaxCID ? widthIndex_.Find(cid) : std::nullopt;
  return range ? widths_[*range].width : defaultWidth_;
}

bool TovPDCIDFont::HasCMapProgram() const { return cmap_ && cmap_->GetParser(); }

size_t TovPDCIDFont::HexCodeBytes(std::string_view bytes) const {
  const TovPDCMapParser* parser = cmap_ ? cmap_->GetParser() : nullptr;
  const size_t length = parser ? parser->CodeLength(bytes) : 0;
  // A parser that matches no code-space range answers 0, which falls back to two bytes.
  return length == 0 ? 2 : length;
}

uint32_t TovPDCIDFont::RawCode(std::u32string_view text, size_t pos) const {
  // With a CMap program each element is already a whole code. Otherwise two bytes are joined:
  // 0x01, 0x2C give 300. At the last position the single element is the code.
  if (cmap_->GetParser() || pos + 1 >= text.size()) return text[pos];
  return (text[pos] & 0xFF) * 256 + (text[pos + 1] & 0xFF);
}

bool TovPDCIDFont::GetNextChar(std::u32string_view text, size_t pos, TovPDCharInfo& info) const {
  // info is reset first, so a failed or past-the-end call leaves it empty.
  info = TovPDCharInfo{};
  if (!cmap_) return false;
  // Past the end is not a failure: true with an empty info.
  if (pos >= text.size()) return true;
  const int32_t cid = cmap_->Decode(text, pos, info.advance);
  info.width = CIDWidth(cid);
  if (cmap_->GetVertical()) info.vertical = CIDVertical(cid, info.width);
  // Taken at pos, where the code starts.
  info.code = RawCode(text, pos);
  // The glyph index a CIDToGIDMap gives names a glyph, not a character: the
  // text keeps the code, through the ToUnicode map when there is one.
  info.text = TextOf(info.code, cid);
  return true;
}

void TovPDCIDFont::CreateFontObject() {
  // Only the first call builds objects.
  if (object_) return;
  TovPDDictionary& descriptor = CreateDescriptor(stemV_);
  auto system = std::make_unique<TovPDDictionary>(document_->GetBaseDoc());
  system->AddValue("Registry", std::make_unique<TovPDString>("Adobe", false));
  system->AddValue("Ordering", std::make_unique<TovPDString>("Identity", false));
  system->AddValue("Supplement", std::make_unique<TovPDInteger>(0));
  TovPDDictionary& descendant = NewDocumentDictionary(*document_);
  descendant.AddValue("Type", std::make_unique<TovPDName>("Font"));
  descendant.AddValue("Subtype", std::make_unique<TovPDName>("CIDFontType2"));
  descendant.AddValue("BaseFont", std::make_unique<TovPDName>(baseFont_));
  descendant.AddValue("W", std::make_unique<TovPDArray>(document_->GetBaseDoc()));
  // /W starts empty; Update fills it from the used codes.
  descendant.AddValue("DW", std::make_unique<TovPDInteger>(3240));
  descendant.AddValue("CIDToGIDMap", std::make_unique<TovPDName>("Identity"));
  descendant.AddValue("CIDSystemInfo", std::move(system));
  descendant.AddValue("FontDescriptor", ReferenceTo(descriptor));
  descendant_ = &descendant;
  // Left empty until Update writes the map.
  toUnicode_ = &NewDocumentStream(*document_, "");
  TovPDDictionary& font = NewDocumentDictionary(*document_);
  font.AddValue("Type", std::make_unique<TovPDName>("Font"));
  font.AddValue("Subtype", std::make_unique<TovPDName>("Type0"));
  font.AddValue("Name", std::make_unique<TovPDName>(resourceName_));
  font.AddValue("BaseFont", std::make_unique<TovPDName>(baseFont_));
  font.AddValue("Encoding", std::make_unique<TovPDName>("Identity-H"));
  auto descendants = std::make_unique<TovPDArray>(document_->GetBaseDoc());
  descendants->Add(ReferenceTo(descendant));
  font.AddValue("DescendantFonts", std::move(descendants));
  font.AddValue("ToUnicode", ReferenceTo(*toUnicode_));
  object_ = &font;
}

void TovPDCIDFont::AddUsedCode(uint16_t code, double width, char16_t unicode) {
  // try_emplace keeps the first width and character given for a code.
  usedCodes_.try_emplace(code, TUsedCode{width, unicode});
}

void TovPDCIDFont::Update() {
  TovPDFont::Update();
  // Does nothing before CreateFontObject has made the objects.
  if (!toUnicode_ || !descendant_) return;
  toUnicode_->SetData(ToUnicodeText());
  // With no codes used, /W stays the empty array it was made with.
  if (!usedCodes_.empty()) descendant_->SetValue("W", UsedWidths());
}

std::string TovPDCIDFont::ToUnicodeText() const {
  // A single space, so the stream is not empty when no code was used.
  if (usedCodes_.empty()) return " ";
  auto hex = [](uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%04X", value);
    return std::string(text);
  };
  // Every code is two bytes. A code space is matched byte by byte, so one
  // from the lowest to the highest code would leave codes outside it.
  std::string text =
      "/CIDInit /ProcSet findresource begin\r\n12 dict begin\r\nbegincmap\r\n/CIDSystemInfo <</Registry "
      "(Adobe)/Ordering (UCS)/Supplement 0>> def\r\n/CMapName /Adobe-Identity-UCS def\r\n/CMapType 2 def"
      "\r\n1 begincodespacerange\r\n<0000><FFFF>\r\nendcodespacerange\r\n";
  // One code each: single mappings, which Ghostscript also reads right where
  // it misreads ranges of one code.
  size_t left = usedCodes_.size();
  // Blocks of at most kMaxCMapBlockEntries: 250 codes make blocks of 100, 100 and 50, each opened
  // with its count and closed when it reaches zero.
  size_t inBlock = 0;
  for (const auto& [code, used] : usedCodes_) {
    if (inBlock == 0) {
      inBlock = std::min(left, kMaxCMapBlockEntries);
      left -= inBlock;
      text += std::to_string(inBlock) + " beginbfchar\r\n";
    }
    // Four upper-case hex digits each: code 300 for 'A' reads <012C><0041>.
    text += "<" + hex(code) + "><" + hex(used.unicode) + ">\r\n";
    if (--inBlock == 0) text += "endbfchar\r\n";
  }
  return text + "endcmap\r\nCMapName currentdict /CMap defineresource pop\r\nend end\r\n";
}

std::unique_ptr<TovPDArray> TovPDCIDFont::UsedWidths() const {
  auto w = std::make_unique<TovPDArray>(document_->GetBaseDoc());
  std::unique_ptr<TovPDArray> run;
  // -2 makes the first code, even 0, start a new run, since -2 + 1 is -1.
  int32_t previous = -2;
  for (const auto& [code, used] : usedCodes_) {
    // Consecutive codes share one run: codes 3, 4, 5, 9 give [3 [w3 w4 w5] 9 [w9]], widths in
    // glyph units as given.
    if (code != previous + 1) {
      if (run) w->Add(std::move(run));
      w->Add(std::make_unique<TovPDInteger>(code));
      run = std::make_unique<TovPDArray>(document_->GetBaseDoc());
    }
    run->Add(std::make_unique<TovPDReal>(used.width));
    previous = code;
  }
  if (run) w->Add(std::move(run));
  return w;
}

}  // namespace orv
