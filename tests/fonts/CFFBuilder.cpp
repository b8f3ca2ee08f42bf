/*
 * Builds CFF font programs for tests from readable text: Type2Charstring turns charstring text
 * into bytes, DictReal and DictInteger encode DICT operands, and TCFFFont::Build lays out a whole
 * font. Build encodes the glyphs, charset and Private DICTs, then computes every table's offset in
 * two passes over a Top DICT whose offset operands have a fixed size. It then joins the parts in
 * the same order the offsets were counted, so the output order and the offset loop must change
 * together.
 */
#include "CFFBuilder.h"

#include <charconv>
#include <cmath>
#include <map>
#include <sstream>

#include "PdxCFF.h"

namespace orvtest {
namespace {

// Built once, on the first call; escaped operators become byte 12 followed by their code, so
// "hflex" is two bytes and "rmoveto" is one.
const std::map<std::string, std::string>& OperatorBytes() {
  static const std::map<std::string, std::string> ops = [] {
    std::map<std::string, std::string> m;
    const std::pair<const char*, int> one[] = {
        {"hstem", 1}, {"vstem", 3}, {"vmoveto", 4}, {"rlineto", 5}, {"hlineto", 6}, {"vlineto", 7},
        {"rrcurveto", 8}, {"callsubr", 10}, {"return", 11}, {"endchar", 14}, {"hstemhm", 18},
        {"hintmask", 19}, {"cntrmask", 20}, {"rmoveto", 21}, {"hmoveto", 22}, {"vstemhm", 23},
        {"rcurveline", 24}, {"rlinecurve", 25}, {"vvcurveto", 26}, {"hhcurveto", 27}, {"callgsubr", 29},
        {"vhcurveto", 30}, {"hvcurveto", 31}, {"op16", 16}};
    const std::pair<const char*, int> escaped[] = {
        {"and", 3}, {"or", 4}, {"not", 5}, {"abs", 9}, {"add", 10}, {"sub", 11}, {"div", 12}, {"neg", 14},
        {"eq", 15}, {"drop", 18}, {"put", 20}, {"get", 21}, {"ifelse", 22}, {"random", 23}, {"mul", 24},
        {"sqrt", 26}, {"dup", 27}, {"exch", 28}, {"index", 29}, {"roll", 30}, {"hflex", 34}, {"flex", 35},
        {"hflex1", 36}, {"flex1", 37}};
    for (const auto& [name, b] : one) m[name] = std::string(1, static_cast<char>(b));
    for (const auto& [name, b] : escaped) m[name] = std::string{'\x0c', static_cast<char>(b)};
    return m;
  }();
  return ops;
}

// Non-integers become byte 255 and a big-endian 16.16 value: 0.5 gives 255, 0, 0, 128, 0. Integers
// take the shortest form: 100 is the single byte 239. 500 is 392 past 108, so it gives bytes 248
// and 136. Negatives mirror this from 251, and wider values become byte 28 and their low 16 bits.
std::string Type2Number(double v) {
  std::string out;
  if (v != std::floor(v)) {
    const auto fixed = static_cast<int32_t>(std::lround(v * 65536));
    out += '\xff';
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((fixed >> shift) & 0xFF);
    return out;
  }
  const auto n = static_cast<int32_t>(v);
  if (n >= -107 && n <= 107) return std::string(1, static_cast<char>(n + 139));
  if (n >= 108 && n <= 1131) return {static_cast<char>((n - 108) / 256 + 247), static_cast<char>((n - 108) % 256)};
  if (n <= -108 && n >= -1131)
    return {static_cast<char>((-n - 108) / 256 + 251), static_cast<char>((-n - 108) % 256)};
  return {'\x1c', static_cast<char>((n >> 8) & 0xFF), static_cast<char>(n & 0xFF)};
}

// The offset size is always 4: a 16-bit count, the size byte, count + 1 offsets starting at 1,
// then the data; {"ab", "c"} has offsets 1, 3, 4. An empty list is just the count 0, with no
// offsets.
std::string Index(const std::vector<std::string>& entries) {
  std::string out;
  const auto u16 = [&](size_t v) { out += static_cast<char>(v >> 8), out += static_cast<char>(v & 0xFF); };
  u16(entries.size());
  if (entries.empty()) return out;
  out += '\x04';
  uint32_t offset = 1;
  const auto u32 = [&](uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
  };
  u32(offset);
  for (const std::string& e : entries) u32(offset += static_cast<uint32_t>(e.size()));
  for (const std::string& e : entries) out += e;
  return out;
}

// Codes from 1200 up are escaped: Op(1207) is byte 12 then 7.
std::string Op(int op) {
  return op >= 1200 ? std::string{'\x0c', static_cast<char>(op - 1200)} : std::string(1, static_cast<char>(op));
}

// A FontMatrix entry of real operands; nothing for no matrix.
std::string MatrixEntry(const std::vector<double>& matrix) {
  if (matrix.empty()) return {};
  std::string d;
  for (const double v : matrix) d += DictReal(v);
  return d + Op(1207);
}

std::vector<std::string> Charstrings(const std::vector<std::string>& texts) {
  std::vector<std::string> out;
  for (const std::string& t : texts) out.push_back(Type2Charstring(t));
  return out;
}

// A Private DICT (its size, and its bytes followed by its Subrs).
constexpr int32_t kSubrsEntrySize = 6;
// Six is the five-byte DictInteger plus the one-byte operator, so the Subrs offset, counted from
// the DICT's start, lands right where the Subrs INDEX is appended. With no subrs the result is
// size 0 and no bytes.
std::pair<int32_t, std::string> PrivateWithSubrs(const std::vector<std::string>& subrs) {
  if (subrs.empty()) return {0, {}};
  return {kSubrsEntrySize, DictInteger(kSubrsEntrySize) + Op(19) + Index(Charstrings(subrs))};
}

}  // namespace

// Words are split on whitespace: a three-character "#xx" word is one raw byte, an operator name
// gives its bytes, and anything else goes through std::stod, which throws on text that is not a
// number. "0 0 rmoveto" gives 139, 139, 21.
std::string Type2Charstring(std::string_view text) {
  std::istringstream in{std::string(text)};
  std::string word, out;
  while (in >> word) {
    if (word.size() == 3 && word[0] == '#') {
      out += static_cast<char>(std::stoi(word.substr(1), nullptr, 16));
      continue;
    }
    const auto op = OperatorBytes().find(word);
    if (op != OperatorBytes().end()) {
      out += op->second;
      continue;
    }
    out += Type2Number(std::stod(word));
  }
  return out;
}

// Nibbles come from the default stream text: digits stay as they are, "." is 0xa, "-" 0xe, "e-"
// 0xc and "e" 0xb, and "+" is dropped. A 0xf nibble ends the number and another pads an odd count.
// 0.25 gives nibbles 0, a, 2, 5, f, f, so the bytes are 0x1e, 0x0a, 0x25, 0xff.
std::string DictReal(double v) {
  std::ostringstream out;
  out << v;
  const std::string text = out.str();
  std::string nibbles;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == 'e' && i + 1 < text.size() && text[i + 1] == '-') nibbles += char(0xc), ++i;
    else if (c == 'e') nibbles += char(0xb);
    else if (c != '+') nibbles += c == '.' ? char(0xa) : c == '-' ? char(0xe) : char(c - '0');
  }
  nibbles += char(0xf);
  if (nibbles.size() % 2) nibbles += char(0xf);
  std::string d(1, '\x1e');
  for (size_t k = 0; k < nibbles.size(); k += 2) d += static_cast<char>(nibbles[k] << 4 | nibbles[k + 1]);
  return d;
}

// The result is always five bytes, whatever the value; Build's two-pass layout relies on this.
std::string DictInteger(int32_t v) {
  std::string out(1, '\x1d');
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
  return out;
}

std::string TCFFFont::Build() const {
  std::vector<std::string> strings = ExtraStrings;
  // Names not found through CFFString among SIDs 0 to 390 are appended to the String INDEX, which
  // starts at SID 391. After two ExtraStrings, the first appended name gets 393. A repeated name
  // is appended again under a new SID.
  auto sidOf = [&](const std::string& name) -> int32_t {
    for (int32_t sid = 0; sid < 391; ++sid)
      if (orv::pdx::CFFString(sid, {}) == name) return sid;
    strings.push_back(name);
    return 390 + static_cast<int32_t>(strings.size());
  };
  // Charset format 0: the format byte, then one 16-bit SID or CID for each glyph after glyph 0,
  // which has no entry.
  std::string charset(1, '\0');
  std::vector<std::string> charStrings;
  for (size_t g = 0; g < Glyphs.size(); ++g) {
    const auto& [name, text] = Glyphs[g];
    charStrings.push_back(Type2Charstring(text));
    if (g == 0) continue;
    const int32_t sid = CIDKeyed ? std::stoi(name) : sidOf(name);
    charset += static_cast<char>(sid >> 8), charset += static_cast<char>(sid & 0xFF);
  }
  if (!CharsetData.empty()) charset = CharsetData;
  const std::string encoding = CIDKeyed ? std::string() : EncodingData;
  const auto topPrivate = CIDKeyed ? std::pair<int32_t, std::string>() : PrivateWithSubrs(LocalSubrs);
  std::vector<std::pair<int32_t, std::string>> fdPrivates;
  for (const auto& subrs : FontDictSubrs) fdPrivates.push_back(PrivateWithSubrs(subrs));

  // Offsets are five-byte integers, so the DICTs keep their size when the
  // real offsets replace the zeros of the first pass.
  auto topDict = [&](const std::map<std::string, int32_t>& at) {
    auto get = [&](const char* key) { const auto i = at.find(key); return i == at.end() ? 0 : i->second; };
    std::string d = TopDictPrefix;
    if (CIDKeyed) d += DictInteger(391) + DictInteger(392) + DictInteger(0) + Op(1230);
    d += MatrixEntry(FontMatrix);
    d += DictInteger(PredefinedCharset >= 0 ? PredefinedCharset : get("charset")) + Op(15);
    if (!encoding.empty()) d += DictInteger(get("encoding")) + Op(16);
    else if (!CIDKeyed && PredefinedEncoding != 0) d += DictInteger(PredefinedEncoding) + Op(16);
    d += DictInteger(get("charstrings")) + Op(17);
    if (!CIDKeyed) d += DictInteger(topPrivate.first) + DictInteger(get("private")) + Op(18);
    if (CIDKeyed) d += DictInteger(get("fdarray")) + Op(1236) + DictInteger(get("fdselect")) + Op(1237);
    return d + TopDictSuffix;
  };
  // Private DICTs are laid end to end from firstPrivate, each advancing by its DICT and Subrs
  // bytes; with SharePrivate every font DICT names the first one's size and offset. It is called
  // with 0 only to measure, since five-byte offsets keep the size the same.
  auto fdDicts = [&](int32_t firstPrivate) {
    std::vector<std::string> dicts;
    for (size_t fd = 0; fd < fdPrivates.size(); ++fd) {
      const auto& [size, bytes] = fdPrivates[fd];
      const std::string matrix = fd < FontDictMatrices.size() ? MatrixEntry(FontDictMatrices[fd]) : std::string();
      dicts.push_back(matrix + DictInteger(SharePrivate ? fdPrivates.front().first : size) + DictInteger(firstPrivate) +
                      Op(18));
      if (!SharePrivate) firstPrivate += static_cast<int32_t>(bytes.size());
    }
    return dicts;
  };
  // These two take SIDs 391 and 392, which the CID Top DICT names, and they push any ExtraStrings
  // up by two.
  if (CIDKeyed) strings.insert(strings.begin(), {"Orvandel", "Test"});
  const std::string header("\x01\x00\x04\x04", 4);
  const std::string names = Index({"OrvTest"});
  const std::string globals = Index(Charstrings(GlobalSubrs));
  const std::string charStringIndex = Index(charStrings);
  std::map<std::string, int32_t> at;
  // Pass 0 measures a Top DICT of zero offsets. Because every offset is five bytes, pass 1 gets
  // the same sizes, so its offsets are final.
  for (int pass = 0; pass < 2; ++pass) {
    int32_t pos = static_cast<int32_t>(header.size() + names.size() + Index({topDict(at)}).size() +
                                       Index(strings).size() + globals.size());
    std::map<std::string, int32_t> next;
    next["charstrings"] = pos, pos += static_cast<int32_t>(charStringIndex.size());
    next["charset"] = pos, pos += static_cast<int32_t>(charset.size());
    if (!encoding.empty()) next["encoding"] = pos, pos += static_cast<int32_t>(encoding.size());
    if (CIDKeyed) {
      next["fdselect"] = pos, pos += static_cast<int32_t>(FDSelectData.size());
      next["fdarray"] = pos, pos += static_cast<int32_t>(Index(fdDicts(0)).size());
    }
    // Private DICTs come last, matching the output order below.
    next["private"] = pos;
    at = next;
  }
  std::string out = header + names + Index({topDict(at)}) + Index(strings) + globals + charStringIndex + charset +
                    encoding;
  if (CIDKeyed) {
    out += FDSelectData + Index(fdDicts(at["private"]));
    for (const auto& p : fdPrivates) out += p.second;
  } else {
    out += topPrivate.second;
  }
  return out;
}

}  // namespace orvtest
