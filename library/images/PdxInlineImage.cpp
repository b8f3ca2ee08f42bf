#include "PdxInlineImage.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "CheckedMath.h"
#include "Limits.h"
#include "PdfSyntax.h"
#include "PdxCCITT.h"
#include "PdxFilterParms.h"
#include "PdxFlate.h"
#include "PdxImageSamples.h"
#include "PdxLZW.h"
#include "PdxRunLength.h"

namespace orv::pdx {

namespace {

constexpr std::string_view kDelimiters("\0\t\n\f\r (/<[]", 11);

// Keys and values are abbreviated apart: a value is a resource's name as
// often as an abbreviation (/CS /CS names the resource CS). Some producers
// name inline JPEG data /JPEGDecode; it reads as /DCTDecode, so its end is
// found by its markers too.
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kKeyAbbreviations{{
    {"/W", "/Width"}, {"/H", "/Height"}, {"/BPC", "/BitsPerComponent"}, {"/CS", "/ColorSpace"},
    {"/F", "/Filter"}, {"/DP", "/DecodeParms"}, {"/D", "/Decode"}, {"/IM", "/ImageMask"},
}};
constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kValueAbbreviations{{
    {"/G", "/DeviceGray"}, {"/RGB", "/DeviceRGB"}, {"/CMYK", "/DeviceCMYK"}, {"/I", "/Indexed"},
    {"/AHx", "/ASCIIHexDecode"}, {"/A85", "/ASCII85Decode"}, {"/LZW", "/LZWDecode"}, {"/Fl", "/FlateDecode"},
    {"/RL", "/RunLengthDecode"}, {"/CCF", "/CCITTFaxDecode"}, {"/DCT", "/DCTDecode"}, {"/JPEGDecode", "/DCTDecode"},
}};

// A name in one spelling, its escapes written only where the name needs
// them (/C#53 is /CS), made full by the table; anything else unchanged.
template <size_t N>
std::string Expanded(std::string_view token, const std::array<std::pair<std::string_view, std::string_view>, N>& table) {
  if (!token.starts_with('/')) return std::string(token);
  const std::string name = "/" + EncodeNameEscapes(DecodeNameEscapes(token.substr(1)));
  for (const auto& [abbreviated, full] : table)
    if (name == abbreviated) return std::string(full);
  return name;
}

// A size that does not read as an integer is 0, and counted as damage.
int32_t ToInteger(const std::string& token, TPDFInlineImage& record) {
  try {
    return std::stoi(token);
  } catch (const std::logic_error&) {
    ++record.UnreadNumbers;
    return 0;
  }
}

// The value after a key: one token, or an array's tokens joined.
std::string ReadValue(std::string_view text, size_t& position, bool expand) {
  std::string token = ReadInlineImageToken(text, position);
  if (token != "[") return expand ? ExpandInlineImageName(token) : token;
  std::string out = "[ ";
  for (size_t n = 0; n < limits::kMaxInlineHeaderTokens; ++n) {
    token = ReadInlineImageToken(text, position);
    if (token.empty()) break;
    out += (expand ? ExpandInlineImageName(token) : token) + " ";
    if (token == "]") break;
  }
  out.pop_back();
  return out;
}

size_t SearchEI(std::string_view text, size_t from) {
  // A glyph procedure's text may end right after its image's "EI".
  for (size_t at = text.find("EI", from); at != std::string_view::npos; at = text.find("EI", at + 1))
    if (at + 2 == text.size() || IsPDFWhiteSpace(text[at + 2])) return at;
  return std::string_view::npos;
}

// The header's sizes may be anything: a product past the range saturates.
// Below 8 bits a row packs all its samples before its padding. A mask may
// leave its depth out: it has one bit a sample.
int64_t ExpectedSize(const TPDFInlineImage& record, int32_t components) {
  const int64_t depth = record.ImageMask && record.BitsPerComponent <= 0 ? 1 : record.BitsPerComponent;
  const auto rowBits = CheckedMul(std::max<int64_t>(record.Width, 0), std::max<int64_t>(depth, 0), components);
  if (!rowBits) return INT64_MAX;
  const auto size = CheckedMul(*rowBits / 8 + (*rowBits % 8 != 0 ? 1 : 0), std::max<int64_t>(record.Height, 0));
  return size && *size <= uint64_t{INT64_MAX} ? static_cast<int64_t>(*size) : INT64_MAX;
}

// The "EI" whose preceding Flate data inflates to about the expected size;
// only a bounded number of candidates is tried.
size_t SearchFlateEnd(std::string_view text, size_t start, int64_t expected) {
  size_t at = start;
  for (int tries = 0; tries < limits::kMaxInlineEndCandidates; ++tries) {
    at = SearchEI(text, at);
    if (at == std::string_view::npos) break;
    // Inflated no further than the size sought: more would not change the answer.
    const std::string_view data = text.substr(start, at + 2 - start);
    const auto inflated = static_cast<int64_t>(InflateString(data, static_cast<size_t>(expected)).size());
    if (expected - inflated < 4) return at;
    ++at;
  }
  return std::string_view::npos;
}

constexpr uint8_t kMarker = 0xFF;
constexpr uint8_t kStartOfImage = 0xD8;
constexpr uint8_t kEndOfImage = 0xD9;
constexpr uint8_t kStartOfScan = 0xDA;
constexpr uint8_t kStuffed = 0x00;
constexpr uint8_t kTem = 0x01;

bool IsRestart(uint8_t code) { return code >= 0xD0 && code <= 0xD7; }
uint8_t ByteAt(std::string_view text, size_t at) { return static_cast<uint8_t>(text[at]); }

// After a start-of-scan segment: the first 0xFF that starts a marker other
// than a stuffed zero or a restart.
size_t SkipEntropyData(std::string_view text, size_t at) {
  for (; at + 1 < text.size(); ++at)
    if (ByteAt(text, at) == kMarker && ByteAt(text, at + 1) != kStuffed && !IsRestart(ByteAt(text, at + 1)))
      return at;
  return text.size();
}

// The position just after the end-of-image marker of JPEG data starting at
// start, by its markers and segment lengths; npos when the walk fails.
size_t WalkJpegMarkers(std::string_view text, size_t start) {
  if (text.size() < start + 2 || ByteAt(text, start) != kMarker || ByteAt(text, start + 1) != kStartOfImage)
    return std::string_view::npos;
  size_t at = start + 2;
  while (at + 4 <= text.size()) {
    if (ByteAt(text, at) != kMarker) break;
    const uint8_t code = ByteAt(text, at + 1);
    at += 2;
    if (code == kEndOfImage) return at;
    if (code == kMarker) {
      --at;  // a fill byte
      continue;
    }
    if (IsRestart(code) || code == kTem || code == kStartOfImage) continue;  // markers without a segment
    const size_t length = (size_t{ByteAt(text, at)} << 8) | ByteAt(text, at + 1);
    if (length < 2) break;
    at += length;
    if (code == kStartOfScan) at = SkipEntropyData(text, at);
  }
  return std::string_view::npos;
}

// Tokens from at up to "EI"; the position just after it, or npos.
size_t TokensUpToEI(std::string_view text, size_t at) {
  for (std::string t = ReadInlineImageToken(text, at); !t.empty(); t = ReadInlineImageToken(text, at))
    if (t == "EI") return at;
  return std::string_view::npos;
}

bool IsDeviceSpaceName(std::string_view name) {
  constexpr std::string_view kDeviceNames = "/DeviceGray/DeviceRGB/DeviceCMYK/Indexed";
  return kDeviceNames.find(name) != std::string_view::npos;
}

TPDFObject* Resolved(const TPDFInlineImageContext& context, TPDFObject* object) {
  if (context.LookupObject) return context.LookupObject(object);
  auto* ref = PdxCast<TPDFIndRef>(object);
  return ref ? ref->ResolveIndRef() : object;
}

// Samples a pixel of the space the header resolved to: an ICC profile's /N,
// a DeviceN space's colorants, else its family's count (an inline array such
// as [/I /RGB 1 <...>] by its first name).
int32_t InlineSpaceComponents(const TPDFInlineImage& record, const TPDFInlineImageContext& context) {
  std::string_view family = record.ColorSpace;
  if (family.starts_with("[ ")) family.remove_prefix(2);
  family = family.substr(0, family.find(' '));
  if (!family.starts_with('/')) return 1;
  family.remove_prefix(1);
  auto* array = PdxCast<TPDFArray>(record.ColorSpaceObject);
  TPDFObject* second = array && array->GetCount() > 1 ? Resolved(context, array->GetItem(1)) : nullptr;
  int32_t components = SpaceComponents(SpaceByName(family), 1);
  if (auto* profile = PdxCast<TPDFStream>(second); profile && profile->Dictionary && family == "ICCBased") {
    auto* n = PdxCast<TPDFNumeric>(Resolved(context, profile->Dictionary->GetValue("N")));
    components = n ? n->GetInteger() : 1;
  }
  if (auto* colorants = PdxCast<TPDFArray>(second); colorants && family == "DeviceN")
    components = colorants->GetCount();
  return components >= 1 && components <= limits::kMaxColorComponents ? components : 1;
}

// The names of a filter text (a name, or an array of names), in order,
// without their slashes.
std::vector<std::string> FilterNames(std::string_view filter) {
  std::vector<std::string> names;
  size_t position = 0;
  for (std::string_view token = NextContentToken(filter, position); !token.empty();
       token = NextContentToken(filter, position))
    if (token.starts_with('/')) names.emplace_back(token.substr(1));
  return names;
}

// The first filter's /DecodeParms dictionary, parsed in a structure of its
// own, which the header's parameters need nothing else from.
class TFirstFilterParms {
 public:
  explicit TFirstFilterParms(std::string_view text) : parsed_(text.empty() ? nullptr : scratch_.StringToObject(text)) {}
  const TPDFDictionary* Get() const {
    auto* array = PdxCast<TPDFArray>(parsed_);
    return array && array->GetCount() > 0 ? PdxCast<TPDFDictionary>(array->GetItem(0)) : nullptr;
  }

 private:
  TPDFStructure scratch_;
  TPDFObject* parsed_;
};

// Bytes of fax data its rows take, decoded a band at a time and dropped,
// up to height rows or the data's end; a code error ends them there.
std::optional<size_t> FaxDataLength(std::string_view data, const TPDFFaxParms& parms, int32_t height) {
  constexpr int64_t kBandRows = 64;
  if (parms.Columns <= 0 || height <= 0 || !limits::ImageSizeFits(parms.Columns, height)) return std::nullopt;
  TPdxCCITTDecoder decoder(parms.Columns, height, TFillOrder::MostSignificantFirst, parms.ByteAlign);
  decoder.Begin(data, FaxCoding(parms.K));
  std::vector<uint8_t> band(static_cast<size_t>((int64_t{parms.Columns} + 7) / 8 * kBandRows));
  try {
    while (decoder.DecodeRows(band) > 0) {
    }
  } catch (const EInvalidOperation&) {
  }
  return static_cast<size_t>(decoder.BytesRead());
}

// Where data whose first filter is this one ends, read through the filter:
// the end of a deflate stream, RunLength's end-of-data byte, LZW's end code,
// the last fax row; Flate, RunLength and LZW no later than cap bytes of
// output (rows of a predictor counted). Nothing for other filters, sizes that
// do not fit or deflate data that does not end by then.
std::optional<size_t> FilteredDataLength(std::string_view data, std::string_view filter, std::string_view parmsText,
                                         const TPDFInlineImage& record, size_t cap) {
  if (filter == "RunLengthDecode") return RunLengthDataLength(data, cap);
  if (filter != "FlateDecode" && filter != "LZWDecode" && filter != "CCITTFaxDecode") return std::nullopt;
  const TFirstFilterParms parms(parmsText);
  // A picture drawn again reads its data again: inflating past what the
  // samples need would cost a bomb's whole output on every draw.
  if (filter == "FlateDecode") return ZlibStreamLength(data, PredictedSize(cap, PredictorParms(parms.Get())));
  if (filter == "CCITTFaxDecode") return FaxDataLength(data, FaxParms(parms.Get()), record.Height);
  TPDFLZWDecompressor lzw;
  lzw.EarlyChange = LzwEarlyChange(parms.Get());
  lzw.OutputLimit = PredictedSize(cap, PredictorParms(parms.Get()));
  lzw.Decompress(data);
  return lzw.BytesRead();
}

// Output the first filter may give while its end is sought: the samples'
// size where it is the last stage; before others (hex digits, JPEG data)
// a few times that.
size_t FirstStageCap(int64_t expected, size_t filters) {
  if (filters == 1) return static_cast<size_t>(expected);
  const auto allowed = CheckedMul(expected, limits::kInlineStageRatio);
  return static_cast<size_t>(std::min<uint64_t>(allowed.value_or(UINT64_MAX), SIZE_MAX - limits::kInlineStageFloor)) +
         limits::kInlineStageFloor;
}

}  // namespace

std::string ResolveInlineColorSpace(std::string_view name, const TPDFInlineImageContext& context,
                                    TPDFObject** object) {
  if (IsDeviceSpaceName(name)) return std::string(name);
  if (!context.Resources) return "";
  std::string result = "/DeviceRGB";
  auto* spaces = PdxCast<TPDFDictionary>(Resolved(context, context.Resources->GetValue("ColorSpace")));
  TPDFObject* entry = spaces ? Resolved(context, spaces->GetValue(DecodeNameEscapes(name.substr(1)))) : nullptr;
  // A resource may name a device space (ISO 32000 8.6.3), abbreviated or
  // not; a name that leads to another resource is not followed.
  if (auto* named = PdxCast<TPDFName>(entry)) {
    const std::string space = ExpandInlineImageName("/" + named->Value);
    return IsDeviceSpaceName(space) ? space : result;
  }
  auto* array = PdxCast<TPDFArray>(entry);
  if (!array || array->GetCount() < 2) return result;
  if (auto* family = PdxCast<TPDFName>(Resolved(context, array->GetItem(0)))) {
    result = family->Value == "CalRGB" ? "/DeviceRGB" : "/" + family->Value;
    if (object) *object = array;
  }
  return result;
}

std::string ReadInlineImageToken(std::string_view text, size_t& position) {
  while (position < text.size() && IsPDFWhiteSpace(text[position])) ++position;
  if (position >= text.size()) return "";
  const size_t start = position;
  const char first = text[position];
  if (first == '(') {
    int depth = 0;
    for (; position < text.size(); ++position) {
      if (text[position] == '\\') {
        ++position;
      } else if (text[position] == '(') {
        ++depth;
      } else if (text[position] == ')' && --depth == 0) {
        ++position;
        break;
      }
    }
  } else if (first == '<') {
    position = text.find('>', position);
    if (position == std::string_view::npos) position = text.size();
    while (position < text.size() && text[position] == '>') ++position;
  } else if (first == '\'' || first == '[' || first == ']') {
    ++position;
  } else {
    position = text.find_first_of(kDelimiters, position + 1);
    if (position == std::string_view::npos) position = text.size();
  }
  position = std::min(position, text.size());
  return std::string(text.substr(start, position - start));
}

std::string ExpandInlineImageName(std::string_view token) { return Expanded(token, kValueAbbreviations); }

bool ParseInlineImage(std::string_view text, size_t& position, TPDFInlineImage& record,
                      const TPDFInlineImageContext& context) {
  record = TPDFInlineImage{};
  std::string token;
  for (size_t n = 0; n < limits::kMaxInlineHeaderTokens; ++n) {
    token = Expanded(ReadInlineImageToken(text, position), kKeyAbbreviations);
    if (token.empty() || token == "ID") break;
    if (token == "/Width") record.Width = ToInteger(ReadInlineImageToken(text, position), record);
    if (token == "/Height") record.Height = ToInteger(ReadInlineImageToken(text, position), record);
    if (token == "/BitsPerComponent") record.BitsPerComponent = ToInteger(ReadInlineImageToken(text, position), record);
    if (token == "/ImageMask") {
      record.ImageMask = ReadInlineImageToken(text, position) == "true";
      record.ColorSpace = "/DeviceGray";
    }
    if (token == "/ColorSpace") {
      record.ColorSpace = ReadValue(text, position, true);
      if (record.ColorSpace.starts_with("/"))
        record.ColorSpace = ResolveInlineColorSpace(record.ColorSpace, context, &record.ColorSpaceObject);
    }
    if (token == "/Decode") record.Decode = ReadValue(text, position, false);
    if (token == "/Filter") record.Filter = ReadValue(text, position, true);
    if (token == "/DecodeParms") {
      record.DecodeParms = ReadValue(text, position, false);
      if (!record.DecodeParms.starts_with("[")) record.DecodeParms = "[ " + record.DecodeParms + " ]";
    }
  }
  if (token != "ID") return false;
  const size_t start = std::min(position + 1, text.size());
  size_t end = std::string_view::npos;
  size_t dataEnd = std::string_view::npos;
  // Sizes from the header are never trusted to move the position back.
  const int64_t expected = std::max<int64_t>(ExpectedSize(record, InlineSpaceComponents(record, context)), 0);
  // A filter written as an array of one reads as the name; the first of
  // several decides where the data ends.
  const std::vector<std::string> filters = FilterNames(record.Filter);
  const std::string first = filters.empty() ? "" : filters[0];
  if (first == "DCTDecode") {
    dataEnd = WalkJpegMarkers(text, start);
    if (dataEnd != std::string_view::npos) end = TokensUpToEI(text, dataEnd);
  } else if (first == "ASCII85Decode") {
    // '~' is no ASCII85 digit: the first "~>" ends the data, whatever EI its lines hold.
    const size_t tilde = text.find("~>", start);
    if (tilde != std::string_view::npos) {
      dataEnd = tilde + 2;
      end = TokensUpToEI(text, dataEnd);
    }
  } else if (filters.empty()) {
    end = SearchEI(text, start + static_cast<size_t>(std::min<int64_t>(expected, text.size() - start)));
  } else if (const auto length = FilteredDataLength(text.substr(start), first, record.DecodeParms, record,
                                                    FirstStageCap(expected, filters.size()))) {
    // Samples may hold "EI": the data ends where its filter says.
    end = SearchEI(text, start + *length);
  } else if (first == "FlateDecode" && filters.size() == 1) {
    // Deflate data that never ends: the samples' size is the best guide left.
    end = SearchFlateEnd(text, start, expected);
  }
  if (end == std::string_view::npos) {
    dataEnd = std::string_view::npos;
    end = SearchEI(text, start);
  }
  if (end == std::string_view::npos) return false;
  const size_t last = dataEnd != std::string_view::npos ? dataEnd : end;
  record.Data = std::string(text.substr(start, last - start));
  record.DataStart = start;
  record.DataEnd = last;
  position = end;
  return true;
}

}  // namespace orv::pdx
