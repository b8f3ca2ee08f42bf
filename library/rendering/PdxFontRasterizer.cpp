/*
 * Composes affine matrices and parses the text CMaps a PDF embeds into TPDFCMap ranges.
 * ParseTextCMap reads the first codespace range to tell one-byte codes from two-byte ones. It then
 * walks the bfrange and bfchar blocks after it in file order and hands each block's body to
 * ReadBfRange or ReadBfChar. Those pull <hex> tokens through TCMapReader, which consumes its text
 * from the front, while TKeywordFinder keeps every keyword search moving forward.
 */
#include "PdxFontRasterizer.h"

#include <algorithm>

#include "PdxExtra.h"

namespace orv::pdx {

// Row-vector affine product: a = {2,0,0,2,0,0} then b = {1,0,0,1,5,0} gives {2,0,0,2,5,0}, so
// (1,0) goes to (2,0) and then to (7,0).
TPdxMatrix MatrixThen(const TPdxMatrix& a, const TPdxMatrix& b) {
  return {a[0] * b[0] + a[1] * b[2],        a[0] * b[1] + a[1] * b[3],
          a[2] * b[0] + a[3] * b[2],        a[2] * b[1] + a[3] * b[3],
          a[4] * b[0] + a[5] * b[2] + b[4], a[4] * b[1] + a[5] * b[3] + b[5]};
}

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
    // "<00410042>" gives 0x0041 and 0x0042, "<41>" gives 0x41, and six digits give one value, with
    // the last two dropped.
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
    // With no "<" left, lt is npos and the whole rest is searched for "["; a "]" is never consumed
    // here.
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

  // kNoValue is the fallback given to PdxStrToIntDef, so digits it cannot convert read -1 and the
  // callers refuse them.
  static int32_t Convert(std::string_view digits) { return PdxStrToIntDef("$" + std::string(digits), kNoValue); }

  std::string_view text_;
};

// The next place of a keyword at or after a position; each search starts
// where the last one ended, so a text of many blocks is scanned once.
class TKeywordFinder {
 public:
  TKeywordFinder(std::string_view text, std::string_view keyword) : text_(text), keyword_(keyword) {}
  size_t From(size_t at) {
    // The first call always searches. After that, a search runs only when the cached place lies
    // before at. Once the keyword is missing (npos), it is never searched for again.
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
  // Callers keep both codes within 0..0xFFFF, so the casts keep their values.
  map.push_back({static_cast<uint16_t>(first), static_cast<uint16_t>(last), std::move(values)});
}

// Ranges claimed by the file are walked only over 16-bit codes and only
// while the array has elements.
void ReadBfRange(std::string_view body, TPDFCMap& map) {
  TCMapReader reader(body);
  for (;;) {
    const int32_t first = reader.Value();
    const int32_t last = reader.Value();
    // Also stops on a "[" where a code should be, or when no <...> token is left.
    if (first < 0 || last < 0) return;
    const std::vector<int32_t> destination = reader.Values();
    if (destination[0] == kArrayStart) {
      // Each array element maps one code: in "<0020> <0021> [<0041> <00420043>]", 0x20 maps to
      // 0x41 and 0x21 to 0x42 0x43. The walk stops at "]" or at code 0xFFFF.
      for (int64_t i = first; i <= std::min(last, kMaxCode) && reader.ArrayGoesOn(); ++i) {
        std::vector<int32_t> element = reader.Values();
        if (element[0] >= 0 && element[0] < kMaxCode) AddEntry(map, i, i, std::move(element));
      }
    } else if (IsCode(first) && IsCode(last) && destination[0] >= 0) {
      // "<0020> <0022> <0041>" stores 0x20..0x22 with value 0x41, so 0x21 stands for 0x42.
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

}  // namespace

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
  // Only the low end's digit count decides: "<00> <FF>" gives true and "<0000> <FFFF>" gives
  // false.
  oneByte = digits == kOneByteDigits;
  size_t at = end + std::string_view("endcodespacerange").size();
  TKeywordFinder ranges(text, "beginbfrange"), chars(text, "beginbfchar");
  TKeywordFinder rangeEnds(text, "endbfrange"), charEnds(text, "endbfchar"), cmapEnds(text, "endcmap");
  for (;;) {
    const size_t range = ranges.From(at);
    const size_t charBlock = chars.From(at);
    if (range == std::string_view::npos && charBlock == std::string_view::npos) break;
    // npos is the largest size_t, so a missing kind of block always loses to the other.
    const bool isRange = range < charBlock;
    const size_t start = isRange ? range : charBlock;
    std::string_view endWord = isRange ? "endbfrange" : "endbfchar";
    size_t stop = isRange ? rangeEnds.From(at) : charEnds.From(at);
    if (!isRange && stop == std::string_view::npos) {
      endWord = "endcmap";
      stop = cmapEnds.From(at);
    }
    // The end is found from at, not from start. An end word before the block, or none at all, ends
    // parsing and keeps the ranges read so far.
    if (stop == std::string_view::npos || stop < start) break;
    const std::string_view body = text.substr(start, stop - start);
    if (isRange) ReadBfRange(body, map);
    else ReadBfChar(body, map);
    // Clamped so the next search never starts past the text.
    at = std::min(text.size(), stop + endWord.size() + 1);
  }
  return map;
}

}  // namespace orv::pdx
