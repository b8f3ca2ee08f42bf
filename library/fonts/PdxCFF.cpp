#include "PdxCFF.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>

#include "CheckedMath.h"
#include "Limits.h"
#include "PdxCFFTables.h"
#include "PdxTrueTypeParser.h"

namespace orv::pdx {
namespace {

// DICT operators read here; escaped ones (12 x) are kEscaped + x.
constexpr int kEscaped = 1200;
enum class TDictOp : int {
  Charset = 15,
  Encoding = 16,
  CharStrings = 17,
  Private = 18,
  Subrs = 19,
  FontMatrix = kEscaped + 7,
  ROS = kEscaped + 30,
  FDArray = kEscaped + 36,
  FDSelect = kEscaped + 37,
};

enum class TPredefinedCharset : int { ISOAdobe = 0, Expert = 1, ExpertSubset = 2 };
enum class TPredefinedEncoding : int { Standard = 0, Expert = 1 };
constexpr int kSupplementBit = 0x80;
constexpr uint8_t kEndNibble = 0xF;

// Big-endian reads that answer 0 past the end and never move beyond it.
class TCFFReader {
 public:
  explicit TCFFReader(std::string_view data) : d_(data) {}

  bool Seek(int64_t at) {
    if (at < 0 || at > static_cast<int64_t>(d_.size())) return false;
    p_ = static_cast<size_t>(at);
    return true;
  }
  size_t Position() const { return p_; }
  bool AtEnd() const { return p_ >= d_.size(); }
  uint32_t Unsigned(int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | (p_ < d_.size() ? static_cast<uint8_t>(d_[p_++]) : 0);
    return v;
  }
  uint8_t U8() { return static_cast<uint8_t>(Unsigned(1)); }
  uint16_t U16() { return static_cast<uint16_t>(Unsigned(2)); }
  std::string Bytes(int64_t n) {
    if (n <= 0 || p_ >= d_.size()) return {};
    const std::string out(d_.substr(p_, static_cast<size_t>(n)));
    p_ += out.size();
    return out;
  }
  std::string_view Data() const { return d_; }

 private:
  std::string_view d_;
  size_t p_ = 0;
};

// An INDEX: entries read one after the other (so that together they never
// copy more than the data holds); the reader ends after the last offset's
// data. Offset sizes other than 1 to 4 make every entry empty. Each entry
// costs its size and one from the budget; none is read once it is spent.
std::vector<std::string> ReadIndex(TCFFReader& r, int64_t& budget) {
  std::vector<std::string> entries;
  const uint16_t count = r.U16();
  if (count == 0) return entries;
  const uint8_t offSize = r.U8();
  const bool sized = offSize >= 1 && offSize <= 4;
  std::vector<int64_t> offsets(size_t{count} + 1);
  for (int64_t& offset : offsets) offset = sized ? r.Unsigned(offSize) : 0;
  const int64_t dataStart = static_cast<int64_t>(r.Position()) - 1;
  if (budget >= count) {
    entries.reserve(count);
    for (size_t i = 0; i < count; ++i) {
      entries.push_back(r.Bytes(std::min(offsets[i + 1] - offsets[i], std::max<int64_t>(budget, 0))));
      budget -= static_cast<int64_t>(entries.back().size()) + 1;
    }
  }
  r.Seek(std::max(static_cast<int64_t>(r.Position()), std::min<int64_t>(dataStart + offsets.back(), r.Data().size())));
  return entries;
}

// A DICT read directly into its operators' operand lists (no string of a
// SID is looked at, so no text in it can disturb the entries after it).
class TCFFDict {
 public:
  explicit TCFFDict(std::string_view bytes) {
    std::vector<double> operands;
    TCFFReader r(bytes);
    while (!r.AtEnd()) {
      const uint8_t b = r.U8();
      if (b <= 21) {
        const int op = b == 12 ? kEscaped + r.U8() : b;
        entries_[op] = std::move(operands);
        operands.clear();
      } else if (b == 28) {
        operands.push_back(static_cast<int16_t>(r.U16()));
      } else if (b == 29) {
        operands.push_back(static_cast<int32_t>(r.Unsigned(4)));
      } else if (b == 30) {
        operands.push_back(Real(r));
      } else if (b >= 32 && b <= 246) {
        operands.push_back(b - 139);
      } else if (b >= 247 && b <= 250) {
        operands.push_back((b - 247) * 256 + r.U8() + 108);
      } else if (b >= 251 && b <= 254) {
        operands.push_back(-(b - 251) * 256 - r.U8() - 108);
      }
    }
  }

  const std::vector<double>* Find(TDictOp op) const {
    const auto at = entries_.find(static_cast<int>(op));
    return at == entries_.end() ? nullptr : &at->second;
  }
  bool Has(TDictOp op) const { return Find(op) != nullptr; }
  // The last operand, as the format reads a one-value entry.
  std::optional<double> Number(TDictOp op) const {
    const auto* operands = Find(op);
    if (!operands || operands->empty()) return std::nullopt;
    return operands->back();
  }

 private:
  // Nibbles: digits, "." (a), "E" (b), "E-" (c), "-" (e); f ends the number.
  static double Real(TCFFReader& r) {
    std::string text;
    for (bool end = false; !end && !r.AtEnd();) {
      const uint8_t b = r.U8();
      for (const uint8_t nibble : {uint8_t(b >> 4), uint8_t(b & 0xF)}) {
        if (nibble == kEndNibble) {
          end = true;
          break;
        }
        static constexpr const char* kText[] = {"0", "1", "2", "3", "4", "5", "6", "7",
                                                "8", "9", ".", "e", "e-", "", "-", ""};
        text += kText[nibble];
      }
    }
    double v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
  }

  std::map<int, std::vector<double>> entries_;
};

constexpr TCFFProgram::TMatrix kDefaultMatrix = {0.001, 0, 0, 0.001, 0, 0};

// A FontMatrix entry of six numbers, else none.
std::optional<TCFFProgram::TMatrix> MatrixOf(const TCFFDict& dict) {
  const auto* values = dict.Find(TDictOp::FontMatrix);
  if (!values || values->size() != 6) return std::nullopt;
  TCFFProgram::TMatrix m;
  std::copy(values->begin(), values->end(), m.begin());
  return m;
}

TCFFProgram::TMatrix Thousandfold(TCFFProgram::TMatrix m) {
  for (double& v : m) v *= 1000;
  return m;
}

// DICT numbers may be reals of any size: one outside the 64-bit range
// saturates, which no Seek accepts, rather than being undefined.
int64_t ToOffset(std::optional<double> v) { return v ? SaturateCast<int64_t>(*v) : -1; }

// The whole program, read from its header on; offsets count from there.
class TCFFLoader {
 public:
  TCFFLoader(std::string_view cff, TCFFProgram& program)
      : r_(cff), p_(program),
        budget_(std::max<int64_t>(limits::kMinCFFReadBudget,
                                  static_cast<int64_t>(cff.size()) * limits::kCFFReadBudgetPerByte)) {}

  void Load() {
    r_.U8(), r_.U8();  // major, minor
    const uint8_t hdrSize = r_.U8();
    r_.U8();  // offSize
    r_.Seek(std::max<int64_t>(hdrSize, 4));
    ReadIndex(r_, budget_);  // names
    const std::vector<std::string> topDicts = ReadIndex(r_, budget_);
    strings_ = ReadIndex(r_, budget_);
    p_.GlobalSubrs = ReadIndex(r_, budget_);
    for (const std::string& top : topDicts) {
      const TCFFDict dict(top);
      p_.GlyphsFit = p_.GlyphsFit && IndexFitsAt(ToOffset(dict.Number(TDictOp::CharStrings)));
      LoadFont(dict);
    }
  }

 private:
  std::vector<std::string> IndexAt(int64_t offset) {
    if (offset < 0 || !r_.Seek(offset)) return {};
    return ReadIndex(r_, budget_);
  }

  // An INDEX of entries, its offset size one a font engine takes and its
  // data's end inside the program: where damage left noise in place of a
  // program's glyphs, font engines refuse the program.
  bool IndexFitsAt(int64_t offset) {
    if (offset < 0 || !r_.Seek(offset)) return false;
    const uint16_t count = r_.U16();
    const uint8_t offSize = r_.U8();
    if (count == 0 || offSize < 1 || offSize > 4) return false;
    if (!r_.Seek(static_cast<int64_t>(r_.Position()) + int64_t{count} * offSize)) return false;
    const int64_t last = r_.Unsigned(offSize);
    const int64_t dataStart = static_cast<int64_t>(r_.Position()) - 1;
    return dataStart + last <= static_cast<int64_t>(r_.Data().size());
  }

  void LoadFont(const TCFFDict& top) {
    p_.CIDKeyed = top.Has(TDictOp::ROS);
    p_.GlyphScale = 1.0;
    const std::optional<TCFFProgram::TMatrix> topMatrix = MatrixOf(top);
    if (topMatrix && (*topMatrix)[0] != 0) p_.GlyphScale = (*topMatrix)[0] * 1000;
    p_.FontMatrix = Thousandfold(topMatrix.value_or(kDefaultMatrix));
    p_.FontDictMatrices.clear();
    const std::vector<std::string> charStrings = IndexAt(ToOffset(top.Number(TDictOp::CharStrings)));
    if (!charStrings.empty()) {
      ReadCharset(top, charStrings);
      ReadEncoding(top);
    }
    p_.FDSelect.clear();
    p_.FontDictSubrs.clear();
    if (p_.CIDKeyed) {
      ReadFDSelect(ToOffset(top.Number(TDictOp::FDSelect)));
      for (const std::string& fd : IndexAt(ToOffset(top.Number(TDictOp::FDArray)))) {
        const TCFFDict dict(fd);
        p_.FontDictSubrs.push_back(PrivateSubrs(dict));
        const std::optional<TCFFProgram::TMatrix> own = MatrixOf(dict);
        p_.FontDictMatrices.push_back(own ? Thousandfold(topMatrix ? Compose(*own, *topMatrix) : *own) : p_.FontMatrix);
      }
    }
    p_.LocalSubrs = PrivateSubrs(top);
  }

  // The Subrs INDEX of a font DICT's Private DICT ([size offset]); its
  // offset counts from the Private DICT.
  std::vector<std::string> PrivateSubrs(const TCFFDict& font) {
    const auto* priv = font.Find(TDictOp::Private);
    if (!priv || priv->size() != 2 || (*priv)[0] <= 0 || (*priv)[1] < 0) return {};
    const int64_t size = ToOffset((*priv)[0]), offset = ToOffset((*priv)[1]);
    if (!r_.Seek(offset)) return {};
    const TCFFDict privateDict(r_.Bytes(size));
    const auto subrs = privateDict.Number(TDictOp::Subrs);
    // Added as reals: a saturated Subrs offset must not overflow the sum.
    return subrs && *subrs >= 0 ? IndexAt(ToOffset(static_cast<double>(offset) + *subrs)) : std::vector<std::string>{};
  }

  void ReadCharset(const TCFFDict& top, const std::vector<std::string>& charStrings) {
    const size_t n = charStrings.size();
    std::vector<int64_t> sids(n, 0);
    const auto id = top.Number(TDictOp::Charset).value_or(0);
    if (id < 3) {
      PredefinedCharset(static_cast<TPredefinedCharset>(SaturateCast<int>(id)), sids);
    } else if (r_.Seek(ToOffset(id))) {
      const uint8_t format = r_.U8();
      if (format == 0) {
        for (size_t g = 1; g < n; ++g) sids[g] = r_.U16();
      } else if (format == 1 || format == 2) {
        for (size_t g = 1; g < n && !r_.AtEnd();) {
          const int64_t first = r_.U16(), left = format == 1 ? r_.U8() : r_.U16();
          for (int64_t k = 0; k <= left && g < n; ++k) sids[g++] = first + k;
        }
      }
    }
    p_.GlyphNames.clear();
    for (const int64_t sid : sids)
      p_.GlyphNames.push_back(p_.CIDKeyed ? "CID:" + std::to_string(sid) : CFFString(sid, strings_));
    p_.CharStrings = charStrings;
  }

  static void PredefinedCharset(TPredefinedCharset id, std::vector<int64_t>& sids) {
    auto fill = [&](const auto& table) {
      for (size_t g = 0; g < sids.size() && g < table.size(); ++g) sids[g] = table[g];
    };
    if (id == TPredefinedCharset::Expert) return fill(cff_tables::kExpertCharset);
    if (id == TPredefinedCharset::ExpertSubset) return fill(cff_tables::kExpertSubsetCharset);
    for (size_t g = 0; g < sids.size(); ++g) sids[g] = static_cast<int64_t>(g);  // ISOAdobe
  }

  void ReadEncoding(const TCFFDict& top) {
    const auto id = top.Number(TDictOp::Encoding).value_or(0);
    if (id < 2) {
      const bool expert = id == static_cast<double>(TPredefinedEncoding::Expert);
      GetEncodingGlyphNames(expert ? TPdxEncodingType::Expert : TPdxEncodingType::Standard, p_.EncodingNames);
      return;
    }
    p_.EncodingNames.fill(".notdef");
    if (!r_.Seek(ToOffset(id))) return;
    const uint8_t format = r_.U8();
    auto name = [&](size_t code, size_t glyph) {
      if (code < 256 && glyph < p_.GlyphNames.size()) p_.EncodingNames[code] = p_.GlyphNames[glyph];
    };
    size_t glyph = 1;
    if ((format & ~kSupplementBit) == 0) {
      for (int n = r_.U8(); n > 0; --n) name(r_.U8(), glyph++);
    } else if ((format & ~kSupplementBit) == 1) {
      for (int ranges = r_.U8(); ranges > 0; --ranges) {
        const int first = r_.U8(), left = r_.U8();
        for (int k = 0; k <= left; ++k) name(static_cast<size_t>(first + k), glyph++);
      }
    } else {
      return;
    }
    // Supplements name further codes by string ID: codes a font reaches
    // twice, such as a space also at 160.
    if (format & kSupplementBit)
      for (int n = r_.U8(); n > 0; --n) {
        const uint8_t code = r_.U8();
        p_.EncodingNames[code] = CFFString(r_.U16(), strings_);
      }
  }

  void ReadFDSelect(int64_t offset) {
    const size_t n = p_.GlyphNames.size();
    p_.FDSelect.assign(n, 0);
    if (offset < 0 || !r_.Seek(offset)) return;
    const uint8_t format = r_.U8();
    if (format == 0) {
      for (size_t g = 0; g < n; ++g) p_.FDSelect[g] = r_.U8();
    } else if (format == 3) {
      const uint16_t ranges = r_.U16();
      int64_t first = r_.U16();
      for (uint16_t k = 0; k < ranges && !r_.AtEnd(); ++k) {
        const uint8_t fd = r_.U8();
        const int64_t next = r_.U16();
        for (int64_t g = first; g < next && g < static_cast<int64_t>(n); ++g) p_.FDSelect[static_cast<size_t>(g)] = fd;
        first = next;
      }
    }
  }

  TCFFReader r_;
  TCFFProgram& p_;
  // Font DICTs and Top DICTs may all point at one large INDEX: what they
  // copy together is bounded by the program's size.
  int64_t budget_;
  std::vector<std::string> strings_;
};

// The "CFF " table of an OpenType font and its Unicode cmap; nullopt when
// the font has no such table or a head or maxp a font engine refuses.
std::optional<std::string_view> UnwrapOpenType(std::string_view data, TCFFProgram& program,
                                               std::string_view faceName) {
  TPDFTrueTypeParser parser;
  parser.LoadFromString(std::string(data), faceName);
  const int table = parser.FindTable("CFF ");
  if (table < 0 || !parser.Readable()) return std::nullopt;
  const TPDFTTDirectoryEntry& entry = parser.Directory()[static_cast<size_t>(table)];
  if (entry.Offset < 0 || entry.Offset > static_cast<int64_t>(data.size())) return std::string_view();
  if (const int record = parser.FindUnicodeEncoding(); record >= 0) {
    const TPDFTTEncodingRecord cmap = parser.GetEncoding(record);
    for (size_t i = 0; i < cmap.Codes.size() && i < cmap.GlyphIDs.size(); ++i)
      program.UnicodeGlyphs.emplace(cmap.Codes[i], cmap.GlyphIDs[i]);
  }
  return data.substr(static_cast<size_t>(entry.Offset), entry.Length);
}

}  // namespace

std::string CFFString(int64_t sid, const std::vector<std::string>& stringIndex) {
  if (sid < 0) return {};
  if (sid < cff_tables::kStandardStringCount) return std::string(cff_tables::kStandardStrings[static_cast<size_t>(sid)]);
  const auto entry = static_cast<size_t>(sid - cff_tables::kStandardStringCount);
  return entry < stringIndex.size() ? stringIndex[entry] : std::string();
}

bool ReadCFFProgram(std::string_view data, TCFFProgram& program, std::string_view faceName) {
  program = TCFFProgram();
  GetEncodingGlyphNames(TPdxEncodingType::Standard, program.EncodingNames);
  if (data.starts_with("OTTO") || data.starts_with("ttcf")) {
    const auto cff = UnwrapOpenType(data, program, faceName);
    if (!cff) return false;
    data = *cff;
  }
  TCFFLoader(data, program).Load();
  return true;
}

}  // namespace orv::pdx
