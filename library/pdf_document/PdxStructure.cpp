/*
 * Holds PDF objects in memory, each made by and registered with one TPDFStructure, which keeps
 * them in a compact slot vector and counts how many containers hold each one. TObjectTextParser
 * turns object text into such objects through the structure's New* factories, and ToText writes
 * them back. Arrays, dictionaries and streams hold their members, and ReleaseObject frees only an
 * object nothing holds, then closes the gap in the slot vector. A stream's data is decoded by
 * running its /Filter chain under a shared byte budget. Recursive walks count their depth on the
 * structure through TNestingGuard.
 */
#include "PdxStructure.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <set>

#include "CheckedMath.h"
#include "Limits.h"
#include "PdfSyntax.h"
#include "PdxAscii85.h"
#include "PdxChainBudget.h"
#include "PdxExtra.h"
#include "PdxFlate.h"
#include "PdxLZW.h"
#include "PdxRunLength.h"
#include "Rounding.h"

namespace orv::pdx {

// Counts nested walks through containers (writing, releasing, renumbering)
// on one structure, so a container that holds itself through others stops
// at the depth limit instead of recursing until the stack ends.
class TNestingGuard {
 public:
  // Each recursive call builds one guard on its own stack, so nesting_ always equals the number of
  // walks still open on this structure, whatever mix of arrays and dictionaries they pass through.
  explicit TNestingGuard(TPDFStructure* owner) : owner_(owner) { ++owner_->nesting_; }
  ~TNestingGuard() { --owner_->nesting_; }
  TNestingGuard(const TNestingGuard&) = delete;
  TNestingGuard& operator=(const TNestingGuard&) = delete;
  // Checked after the increment, so a walk at depth kMaxObjectNesting + 1 is refused, and its
  // guard still undoes the count on return.
  bool TooDeep() const { return owner_->nesting_ > limits::kMaxObjectNesting; }

 private:
  TPDFStructure* owner_;
};

namespace {

// Keys that many dictionaries share one interned name object for.
constexpr std::string_view kCommonNames =
    "[MediaBox][Length][CropBox][Type][Subtype][Name][Pages][Page][Parent][Font][Contents][BaseFont][PDF][Text]"
    "[ImageB][ImageC][ImageI][Resources][ProcSet][ExtGState][Type1][TrueType][WinAnsiEncoding][Filter]"
    "[FlateDecode][Annot][URI][Goto][XYZ][zORA][Pdx]";
// AddOwned grows the slot vector by this many once fewer than kLowSlots are free, so most
// additions need no reallocation.
constexpr int32_t kGrowSlots = 1000;
constexpr int32_t kLowSlots = 100;
// ToText of an array breaks its line once more than this many characters follow the last break.
constexpr size_t kArrayLineLength = 80;
// For example "123456789" has nine characters, so TokenValue reads it with PDFStrToFloat and not
// with PdxStrToIntDef.
constexpr size_t kLongIntegerToken = 8;  // longer digit runs read through the real-number path
// Dictionaries of up to this many keys are searched key by key; larger ones
// get a hash index (cheaper than hashing for the few keys most hold).
constexpr size_t kPlainKeySearch = 16;

// The brackets make only whole entries match: "Page" finds "[Page]" but is not found inside
// "[Pages]", and an empty key gives "[]", which is not in the list.
bool IsCommonName(std::string_view key) {
  return kCommonNames.find("[" + std::string(key) + "]") != std::string_view::npos;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Answers -1 for any other character; the hex readers use this to skip blanks and other
// non-digits.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Wraps to 32 bits the way a 32-bit register keeps the low bits.
int32_t WrapToInt32(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))); }

// Truncates toward zero, saturates to 64 bits, then keeps the low 32 bits: -1.7 gives -1 and
// 4294967297.0 gives 1.
int32_t TruncToInt32(double value) { return WrapToInt32(SaturateCast<int64_t>(std::trunc(value))); }

// Literal-string escapes undone; an unescaped CR or CR LF becomes LF.
std::string UnescapeLiteral(std::string_view body) {
  std::string out;
  out.reserve(body.size());
  for (size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    // A bare CR and a CR LF pair both give one LF, so line ends read the same whatever the file
    // used.
    if (c == '\r') {
      out += '\n';
      if (i + 1 < body.size() && body[i + 1] == '\n') ++i;
      continue;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    // The increment moves onto the escaped character.
    if (++i >= body.size()) break;  // a backslash at the very end is dropped
    const char e = body[i];
    switch (e) {
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      // A backslash before a line end continues the line and adds nothing; the CR case below also
      // swallows a following LF.
      case '\n': break;
      case '\r':
        if (i + 1 < body.size() && body[i + 1] == '\n') ++i;
        break;
      default:
        // Up to three octal digits are read. The loop leaves i one past the last digit, so it
        // steps back one for the outer ++i, and the & 0xFF keeps "\777" (511) to one byte, 255.
        if (e >= '0' && e <= '7') {
          int value = 0;
          size_t digits = 0;
          for (; digits < 3 && i < body.size() && body[i] >= '0' && body[i] <= '7'; ++digits, ++i)
            value = value * 8 + (body[i] - '0');
          --i;
          out += static_cast<char>(value & 0xFF);
        } else {
          // Any other escaped character stands for itself, so "\(" gives "(" and "\q" gives "q".
          out += e;
        }
    }
  }
  return out;
}

// Reads object text for one structure. Positions are 0-based here; a read
// that finds nothing answers nullptr and leaves the position alone.
class TObjectTextParser {
 public:
  // Keeps a view of text, so the text must outlive the parser; the objects it makes belong to
  // owner.
  TObjectTextParser(TPDFStructure& owner, std::string_view text) : owner_(owner), text_(text) {}

  // used counts every character read, leading blanks and comments included. A failed read answers
  // nullptr with used 0, and objects already made for it stay in the structure.
  TPDFObject* ReadTop(int32_t& used) {
    SkipWhite();
    TPDFObject* object = ReadObject();
    if (!object || failed_) {
      used = 0;
      return nullptr;
    }
    used = static_cast<int32_t>(std::min<size_t>(pos_, INT32_MAX));
    return object;
  }

 private:
  bool AtEnd() const { return pos_ >= text_.size(); }
  char Peek(size_t ahead = 0) const { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0'; }
  size_t Remaining() const { return text_.size() - pos_; }
  // A token ends at the end of the text, at a blank or at a delimiter.
  bool Ends(size_t at) const { return at >= text_.size() || IsPDFWhiteSpace(text_[at]) || IsPDFDelimiter(text_[at]); }

  // Comments run from '%' to the line end and count as blanks; the loop repeats so runs of
  // comments and blanks are skipped together.
  void SkipWhite() {
    for (;;) {
      while (!AtEnd() && IsPDFWhiteSpace(text_[pos_])) ++pos_;
      if (AtEnd() || text_[pos_] != '%') return;
      while (!AtEnd() && text_[pos_] != '\r' && text_[pos_] != '\n') ++pos_;
    }
  }

  // "<<" needs at least four characters left, room for "<<>>", else it is read as a hex string.
  // Anything unrecognised, ']' and '>' included, goes to ReadKeyword and gives nullptr, which ends
  // the enclosing array or dictionary.
  TPDFObject* ReadObject() {
    if (AtEnd() || failed_) return nullptr;
    const char c = text_[pos_];
    if (c == '<' && Peek(1) == '<' && Remaining() >= 4) return Nested(&TObjectTextParser::ReadDictionary);
    if (c == '[' && Remaining() >= 2) return Nested(&TObjectTextParser::ReadArray);
    if (c == '(') return ReadLiteral();
    if (c == '<') return ReadHex();
    if (c == '/') return ReadName();
    if (c == '-' || c == '.' || IsDigit(c)) return ReadNumberOrReference();
    return ReadKeyword();
  }

  // Once failed_ is set, ReadObject answers nullptr at every level, so each enclosing loop ends
  // and ReadTop reports the failure.
  TPDFObject* Nested(TPDFObject* (TObjectTextParser::*read)()) {
    // Deeper nesting fails like any malformed text.
    if (++depth_ > limits::kMaxObjectNesting) {
      failed_ = true;
      return nullptr;
    }
    TPDFObject* object = (this->*read)();
    --depth_;
    return object;
  }

  // Reads pairs until ">>" or the end of the text; a dictionary with no closing ">>" is still
  // returned with what was read.
  TPDFObject* ReadDictionary() {
    pos_ += 2;
    TPDFDictionary* dictionary = owner_.NewDictionary();
    for (;;) {
      SkipWhite();
      if (AtEnd() || (Peek() == '>' && Peek(1) == '>')) break;
      TPDFObject* key = ReadObject();
      auto* name = PdxCast<TPDFName>(key);
      // Where a key is due and something else stands (the rest of a name
      // written with a bare blank, "/Arial,Unicode MS"), go on at the next
      // name, as other readers do.
      if (!name) {
        // A key that reads as some other object (a number, say) is passed over; where nothing
        // reads, SkipStrayWord passes the word, and only when that fails too does the dictionary
        // end.
        if (!failed_ && (key || SkipStrayWord())) continue;
        break;
      }
      SkipWhite();
      TPDFObject* value = ReadObject();
      // A key without a value ends the dictionary, and that key is not entered.
      if (!value) break;
      // A repeated key replaces the earlier value, since SetEntry finds it by name.
      dictionary->SetEntry({name, value});
    }
    if (Peek() == '>' && Peek(1) == '>') pos_ += 2;
    return dictionary;
  }

  // Passes a run of regular characters that reads as no object; false when
  // none stands here, or when it is a keyword that ends an object's text.
  bool SkipStrayWord() {
    // Scans from the current position to the next blank or delimiter.
    size_t end = pos_;
    while (!Ends(end)) ++end;
    const std::string_view word = text_.substr(pos_, end - pos_);
    // Stopping at these keywords leaves them in place for whoever reads past the object.
    if (word.empty() || word == "stream" || word == "endobj") return false;
    pos_ = end;
    return true;
  }

  // Items are read until something reads as no object, normally ']', which is then passed if
  // present; a missing ']' ends the array at the end of the text.
  TPDFObject* ReadArray() {
    ++pos_;
    TPDFArray* array = owner_.NewArray();
    for (bool first = true;; first = false) {
      SkipWhite();
      TPDFObject* item = ReadObject();
      if (!item) break;
      array->Add(item);
      // Checked once, after the first item: a reference followed by more items makes the rest of
      // the array likely references too.
      if (first && item->TypeTag == TPDFObjectKind::IndRef && Peek() != ']') ReserveForReferences(*array);
    }
    if (Peek() == ']') ++pos_;
    return array;
  }

  // Long lists of references (page kids, object-stream indexes) get their
  // slots in one step.
  void ReserveForReferences(TPDFArray& array) {
    // Counts every 'R' up to the next ']', so it is only an estimate: after the first item of "[1
    // 0 R 2 0 R 3 0 R]" it finds 2 and reserves two slots, and an 'R' inside a name adds one more.
    const size_t close = std::min(text_.find(']', pos_), text_.size());
    const auto references = std::count(text_.begin() + static_cast<ptrdiff_t>(pos_),
                                        text_.begin() + static_cast<ptrdiff_t>(close), 'R');
    array.Reserve(static_cast<int32_t>(std::min<ptrdiff_t>(references, INT32_MAX)));
  }

  // A keyword must end at a blank, delimiter or end of text, so "nullx" gives nullptr.
  TPDFObject* ReadKeyword() {
    for (std::string_view word : {"true", "false", "null"}) {
      if (text_.substr(pos_, word.size()) == word && Ends(pos_ + word.size())) {
        pos_ += word.size();
        if (word == "null") return owner_.NewNull();
        return owner_.NewBoolean(word == "true");
      }
    }
    return nullptr;
  }

  // Takes the first character (sign, point or digit), then digits and at most one point, so
  // "1.2.3" stops at "1.2". The result is padded to a complete number: ".5" becomes "0.5", "-.5"
  // becomes "-0.5" and "3." becomes "3.0".
  std::string NumberToken() {
    const size_t start = pos_++;
    bool point = text_[start] == '.';
    while (!AtEnd() && (IsDigit(text_[pos_]) || (text_[pos_] == '.' && !point))) point |= text_[pos_++] == '.';
    std::string token(text_.substr(start, pos_ - start));
    if (token[0] == '.') token.insert(0, "0");
    if (token.starts_with("-.")) token.insert(1, "0");
    if (token.back() == '.') token += '0';
    return token;
  }

  // Tokens with a point or more than kLongIntegerToken characters take the real-number path;
  // others read as integers, with 0 when that fails.
  static double TokenValue(const std::string& token) {
    if (token.find('.') != std::string::npos || token.size() > kLongIntegerToken) return PDFStrToFloat(token);
    return PdxStrToIntDef(token, 0);
  }

  // A reference needs an integer, blanks, a token starting with a digit, blanks and 'R'. Otherwise
  // the position goes back to just after the first token, so in "1 2 3" the 2 is read again as the
  // next object.
  TPDFObject* ReadNumberOrReference() {
    const std::string first = NumberToken();
    const double value = TokenValue(first);
    if (first.find('.') == std::string::npos) {
      const size_t afterFirst = pos_;
      SkipWhite();
      if (!AtEnd() && IsDigit(text_[pos_])) {
        const double second = TokenValue(NumberToken());
        SkipWhite();
        if (Peek() == 'R' && !AtEnd()) {
          ++pos_;
          // Both numbers are truncated and wrapped into 32 bits.
          return owner_.NewIndRef(TruncToInt32(value), TruncToInt32(second));
        }
      }
      pos_ = afterFirst;
    }
    return owner_.NewNumeric(value);
  }

  // Counts nesting so that "(a(b)c)" climbs to 2, falls to 0 at the last ')' and gives the body
  // "a(b)c". Escaped parentheses and backslashes are stepped over, and with no balancing ')' the
  // read fails and the position stays.
  TPDFObject* ReadLiteral() {
    int depth = 0;
    for (size_t i = pos_; i < text_.size(); ++i) {
      const char c = text_[i];
      if (c == '\\' && i + 1 < text_.size() && (text_[i + 1] == '(' || text_[i + 1] == ')' || text_[i + 1] == '\\')) {
        ++i;
      } else if (c == '(') {
        ++depth;
      } else if (c == ')' && --depth == 0) {
        const std::string_view body = text_.substr(pos_ + 1, i - pos_ - 1);
        pos_ = i + 1;
        return owner_.NewString(UnescapeLiteral(body), TPDFStringForm::Literal);
      }
    }
    return nullptr;
  }

  TPDFObject* ReadHex() {
    const size_t close = text_.find('>', pos_);
    // With no closing '>', the body runs to the text's last character, which it leaves out, and
    // the whole text is treated as read.
    const size_t bodyEnd = close == std::string_view::npos ? std::max(pos_ + 1, text_.size() - 1) : close;
    const std::string_view body = text_.substr(pos_ + 1, bodyEnd - pos_ - 1);
    pos_ = close == std::string_view::npos ? text_.size() : close + 1;
    std::string digits;
    for (char c : body)
      if (HexValue(c) >= 0) digits += c;
    // An odd count gets a trailing 0, so "<ABC>" gives the bytes AB and C0.
    if (digits.size() % 2) digits += '0';
    std::string bytes;
    bytes.reserve(digits.size() / 2);
    for (size_t i = 0; i < digits.size(); i += 2)
      bytes += static_cast<char>(HexValue(digits[i]) * 16 + HexValue(digits[i + 1]));
    return owner_.NewString(bytes, TPDFStringForm::Hexadecimal);
  }

  // A lone "/" gives an empty name; "#xx" escapes are decoded by DecodeNameEscapes.
  TPDFObject* ReadName() {
    const size_t start = ++pos_;
    while (!Ends(pos_)) ++pos_;
    return owner_.NewName(DecodeNameEscapes(text_.substr(start, pos_ - start)));
  }

  TPDFStructure& owner_;
  std::string_view text_;
  size_t pos_ = 0;
  // Nesting depth of arrays and dictionaries being read; Nested keeps it within kMaxObjectNesting.
  int depth_ = 0;
  bool failed_ = false;
};

// Reads one number of a filter's parameter dictionary, resolved once.
int32_t ParmValue(const TPDFDictionary* parms, std::string_view key, int32_t fallback) {
  if (!parms) return fallback;
  auto* number = PdxCast<TPDFNumeric>(parms->GetValue(key, true));
  return number ? number->GetInteger() : fallback;
}

// Defaults when a key is missing: Predictor 1, Colors 1, BitsPerComponent 8, Columns 1.
TPDFFlateParms PredictorParms(const TPDFDictionary* parms) {
  TPDFFlateParms result;
  result.Predictor = ParmValue(parms, "Predictor", 1);
  result.Colors = ParmValue(parms, "Colors", 1);
  result.BitsPerComponent = ParmValue(parms, "BitsPerComponent", 8);
  result.Columns = ParmValue(parms, "Columns", 1);
  return result;
}

// One filter of the chain, giving no more than limit bytes (SIZE_MAX: its
// own budget); nullopt when its parameters make no rows.
std::optional<std::string> ApplyFilter(const std::string& name, const TPDFDictionary* parms, std::string_view data,
                                       size_t limit) {
  // Predictor values below 2 mean no predictor, so plain inflation is used.
  constexpr int32_t kFirstPredictor = 2;
  if (name == "FlateDecode" || name == "Fl") {
    if (!parms) return InflateString(data, limit);
    const TPDFFlateParms flate = PredictorParms(parms);
    return flate.Predictor < kFirstPredictor ? InflateString(data, limit) : InflateWithPredictor(data, flate, limit);
  }
  // These two decoders take no limit; their output is bounded only by the input size.
  if (name == "ASCII85Decode" || name == "A85") return ASCII85DecodeString(data);
  if (name == "ASCIIHexDecode") return HexStringToBytes("<" + std::string(data) + ">");
  if (name == "RunLengthDecode" || name == "RL")
    return RunLengthDecode(data, limit);  // at most 128 bytes a byte: within its own budget
  if (name == "LZWDecode") {
    TPDFLZWDecompressor lzw;
    lzw.MSBFirst = true;
    lzw.InitialCodeSize = 9;
    // EarlyChange defaults to 1, so it is on unless the parameters give another value.
    lzw.EarlyChange = ParmValue(parms, "EarlyChange", 1) == 1;
    lzw.OutputLimit = limit;
    TPDFLZWParms lzwParms = PredictorParms(parms);
    // Without parameters the predictor is set to 0, not the default of 1 that PredictorParms
    // gives.
    if (!parms) lzwParms.Predictor = 0;
    return lzw.DecompressWithParms(data, lzwParms);
  }
  return std::string(data);  // image filters and names we do not know pass the data on
}

}  // namespace

// ---- TPDFObject

void TPDFObject::Release() { Owner->ReleaseObject(this); }

// Marks this object as the body of indirect object objNum with generation genNum.
void TPDFObject::SetIndirect(int32_t objNum, int32_t genNum) {
  Indirect = true;
  ObjectNumber = objNum;
  Generation = genNum;
}

// ---- scalars

std::string TPDFNumeric::ToText() const { return FormatPDFNumber(Value, Owner->PrecisionDigits); }

// Rounds half to even, then wraps to 32 bits: 2.5 gives 2, 3.5 gives 4.
int32_t TPDFNumeric::GetInteger() const { return WrapToInt32(RoundHalfEven(Value)); }

std::string TPDFName::ToText() const { return "/" + EncodeNameEscapes(Value); }

// Strings of any form other than hexadecimal or literal write as empty text.
std::string TPDFString::ToText() const {
  if (Form == TPDFStringForm::Hexadecimal) return BytesToHexString(Value);
  if (Form != TPDFStringForm::Literal) return {};
  std::string text;
  text.reserve(Value.size() + 2);
  text += '(';
  for (char c : Value) {
    switch (c) {
      case '\b': text += "\\b"; break;
      case '\t': text += "\\t"; break;
      case '\n': text += "\\n"; break;
      case '\f': text += "\\f"; break;
      case '\r': text += "\\r"; break;
      case '(': text += "\\("; break;
      case ')': text += "\\)"; break;
      case '\\': text += "\\\\"; break;
      default: text += c;
    }
  }
  return text + ')';
}

// For example, object 12 of generation 0 writes as "12 0 R".
std::string TPDFIndRef::ToText() const { return std::to_string(RefNumber) + " " + std::to_string(RefGeneration) + " R"; }

// Adds offset in 64 bits, then wraps back to 32.
void TPDFIndRef::Renumber(int32_t offset) { RefNumber = WrapToInt32(int64_t{RefNumber} + offset); }

// Without a resolver on the structure, a reference resolves to nullptr.
TPDFObject* TPDFIndRef::ResolveIndRef() {
  if (!Owner->OnResolveReference) return nullptr;
  return Owner->OnResolveReference(*this, RefNumber, RefGeneration);
}

// Objects other than references come back unchanged; a given lookup is used in preference to the
// structure's resolver.
TPDFObject* ResolveThrough(const TPDFLookupObject& lookup, TPDFObject* object) {
  auto* ref = PdxCast<TPDFIndRef>(object);
  if (!ref) return object;
  return lookup ? lookup(object) : ref->ResolveIndRef();
}

// Answers nullptr for anything that is neither a dictionary nor a stream.
TPDFDictionary* DictionaryOf(TPDFObject* object) {
  if (auto* stream = PdxCast<TPDFStream>(object)) return stream->Dictionary;
  return PdxCast<TPDFDictionary>(object);
}

// Climbs /Parent links until a non-null value for key is found. The visited set stops a loop of
// parents, and the walk gives up after kMaxPageTreeDepth dictionaries; an explicit null counts as
// absent and the search goes on to the parent.
TPDFObject* InheritedValue(const TPDFLookupObject& lookup, TPDFDictionary* dictionary, std::string_view key) {
  std::set<const TPDFDictionary*> visited;
  while (dictionary && visited.insert(dictionary).second &&
         static_cast<int>(visited.size()) <= limits::kMaxPageTreeDepth) {
    TPDFObject* value = ResolveThrough(lookup, dictionary->GetValue(key));
    if (value && !PdxCast<TPDFNull>(value)) return value;
    dictionary = PdxCast<TPDFDictionary>(ResolveThrough(lookup, dictionary->GetValue("Parent")));
  }
  return nullptr;
}

// ---- TPDFArray

std::string TPDFArray::ToText() const {
  // Past the nesting limit the array writes as null instead of recursing further.
  TNestingGuard guard(Owner);
  if (guard.TooDeep()) return "null";
  std::string text = "[ ";
  size_t lineStart = 0;
  for (int32_t i = 0; i < GetCount(); ++i) {
    text += Items[static_cast<size_t>(i)] ? Items[static_cast<size_t>(i)]->ToText() : "null";
    // Items whose text ends in a line break, such as dictionaries, get no extra blank.
    if (text.back() != '\n') text += ' ';
    if (text.size() - lineStart > kArrayLineLength) {
      text += '\n';
      lineStart = text.size();
    }
  }
  return text + "]";
}

// Each item is offered for release before the array itself; ReleaseObject refuses any object still
// held, and freeing the array unholds its items.
void TPDFArray::Release() {
  TNestingGuard guard(Owner);
  if (guard.TooDeep()) return;
  for (int32_t i = 0; i < GetCount(); ++i) Owner->ReleaseObject(Items[static_cast<size_t>(i)]);
  Owner->ReleaseObject(this);
}

// Only references change; every other item passes the offset down.
void TPDFArray::Renumber(int32_t offset) {
  TNestingGuard guard(Owner);
  if (guard.TooDeep()) return;
  for (int32_t i = 0; i < GetCount(); ++i)
    if (Items[static_cast<size_t>(i)]) Items[static_cast<size_t>(i)]->Renumber(offset);
}

// Compares pointers, not values, over the live items only.
bool TPDFArray::References(const TPDFObject* obj) const {
  return std::find(Items.begin(), Items.begin() + GetCount(), obj) != Items.begin() + GetCount();
}

// Items live at the front of the vector and SpareSlots unused slots follow; Add fills the first
// spare slot before growing the vector.
void TPDFArray::Add(TPDFObject* item) {
  Owner->Hold(item);
  if (SpareSlots > 0) {
    Items[Items.size() - static_cast<size_t>(SpareSlots)] = item;
    --SpareSlots;
  } else {
    Items.push_back(item);
  }
}

TPDFObject* TPDFArray::GetItem(int32_t index) const {
  return index >= 0 && index < GetCount() ? Items[static_cast<size_t>(index)] : nullptr;
}

// Out-of-range indexes are ignored. The old item is offered for release and then unheld; the new
// item gains a holder.
void TPDFArray::SetItem(int32_t index, TPDFObject* item) {
  if (index < 0 || index >= GetCount()) return;
  Owner->ReleaseObject(Items[static_cast<size_t>(index)]);
  Owner->Unhold(Items[static_cast<size_t>(index)]);
  Owner->Hold(item);
  Items[static_cast<size_t>(index)] = item;
}

// Later items move down one, the last live slot is cleared and counted as spare: deleting index 1
// of [a b c] leaves [a c] and one spare slot.
void TPDFArray::Delete(int32_t index) {
  if (index < 0 || index >= GetCount()) return;
  Owner->ReleaseObject(Items[static_cast<size_t>(index)]);
  Owner->Unhold(Items[static_cast<size_t>(index)]);
  const auto live = static_cast<size_t>(GetCount());
  std::move(Items.begin() + index + 1, Items.begin() + static_cast<ptrdiff_t>(live), Items.begin() + index);
  Items[live - 1] = nullptr;
  ++SpareSlots;
}

// Makes room for n more items past the live ones; when enough slots are already spare, nothing
// changes.
void TPDFArray::Reserve(int32_t n) {
  if (SpareSlots >= n) return;
  Items.resize(static_cast<size_t>(GetCount()) + static_cast<size_t>(n), nullptr);
  SpareSlots = n;
}

// A null item fails the test; an empty array passes, since all_of holds over an empty range.
bool TPDFArray::IsAllNumeric() const {
  return std::all_of(Items.begin(), Items.begin() + GetCount(),
                     [](const TPDFObject* item) { return item && item->TypeTag == TPDFObjectKind::Numeric; });
}

// Each reference is resolved once; any item that is not then a number makes the whole answer
// nullopt, and an empty array gives an empty list.
std::optional<std::vector<double>> TPDFArray::ResolvedNumbers() const {
  std::vector<double> values;
  for (int32_t i = 0; i < GetCount(); ++i) {
    TPDFObject* item = Items[static_cast<size_t>(i)];
    if (auto* ref = PdxCast<TPDFIndRef>(item)) item = ref->ResolveIndRef();
    auto* number = PdxCast<TPDFNumeric>(item);
    if (!number) return std::nullopt;
    values.push_back(number->GetValue());
  }
  return values;
}

// ---- TPDFDictionary

std::string TPDFDictionary::ToText() const {
  TNestingGuard guard(Owner);
  if (guard.TooDeep()) return "null";
  // A single pair stays on one line unless LineBreaks is set: "<< /Type /Page >>\n".
  const bool perLine = Pairs.size() > 1 || Owner->LineBreaks;
  std::string text = perLine ? "<<\n" : "<< ";
  for (const TPDFDictionaryEntry& entry : Pairs) {
    text += (entry.Key ? entry.Key->ToText() : "") + " " + (entry.Value ? entry.Value->ToText() : "");
    if (perLine && text.back() != '\n') text += '\n';
  }
  if (Pairs.size() == 1 && !Owner->LineBreaks) text += ' ';
  return text + ">>\n";
}

// Keys and values are offered for release before the dictionary; freeing the dictionary unholds
// them.
void TPDFDictionary::Release() {
  TNestingGuard guard(Owner);
  if (guard.TooDeep()) return;
  for (const TPDFDictionaryEntry& entry : Pairs) {
    if (entry.Key) entry.Key->Release();
    if (entry.Value) entry.Value->Release();
  }
  Owner->ReleaseObject(this);
}

void TPDFDictionary::Renumber(int32_t offset) {
  TNestingGuard guard(Owner);
  if (guard.TooDeep()) return;
  for (const TPDFDictionaryEntry& entry : Pairs)
    if (entry.Value) entry.Value->Renumber(offset);
}

bool TPDFDictionary::References(const TPDFObject* obj) const {
  return std::any_of(Pairs.begin(), Pairs.end(),
                     [obj](const TPDFDictionaryEntry& e) { return e.Key == obj || e.Value == obj; });
}

int32_t TPDFDictionary::IndexOfKey(std::string_view key) const {
  int64_t compared = 0;
  return FindKey(key, compared);
}

// With a hash index, a lookup counts as one comparison; otherwise each pair tried counts one, and
// pairs with a null key never match.
int32_t TPDFDictionary::FindKey(std::string_view key, int64_t& compared) const {
  if (!keyIndex_.empty()) {
    ++compared;
    const auto found = keyIndex_.find(std::string(key));
    return found == keyIndex_.end() ? -1 : found->second;
  }
  for (size_t i = 0; i < Pairs.size(); ++i) {
    ++compared;
    if (Pairs[i].Key && Pairs[i].Key->Value == key) return static_cast<int32_t>(i);
  }
  return -1;
}

// Dictionaries of up to kPlainKeySearch pairs keep no index. emplace keeps the first index where a
// key appears twice.
void TPDFDictionary::RebuildKeyIndex() {
  keyIndex_.clear();
  if (Pairs.size() <= kPlainKeySearch) return;
  for (size_t i = 0; i < Pairs.size(); ++i)
    if (Pairs[i].Key) keyIndex_.emplace(Pairs[i].Key->Value, static_cast<int32_t>(i));
}

// The new key and value gain holders before the old ones lose theirs, so storing the same object
// again never drops its count to zero on the way.
void TPDFDictionary::SetEntry(const TPDFDictionaryEntry& entry) {
  int64_t compared = 0;
  const int32_t index = entry.Key ? FindKey(entry.Key->Value, compared) : -1;
  Owner->KeysCompared += compared;
  Owner->Hold(entry.Key);
  Owner->Hold(entry.Value);
  if (index < 0) {
    Pairs.push_back(entry);
    // The 17th pair builds the index for all pairs at once; after that each new key is added to
    // it. Replacing a value leaves the index as is, since the key is the same.
    if (Pairs.size() == kPlainKeySearch + 1) RebuildKeyIndex();
    else if (!keyIndex_.empty() && entry.Key)
      keyIndex_.emplace(entry.Key->Value, static_cast<int32_t>(Pairs.size() - 1));
    return;
  }
  Owner->Unhold(Pairs[static_cast<size_t>(index)].Key);
  Owner->Unhold(Pairs[static_cast<size_t>(index)].Value);
  Pairs[static_cast<size_t>(index)] = entry;
}

void TPDFDictionary::SetValue(std::string_view key, TPDFObject* value) {
  // A dictionary is never stored as its own value; the key comes from InternKeyName, so it is a
  // shared name.
  if (value == this) return;
  SetEntry({Owner->InternKeyName(key), value});
}

// resolve follows one reference only; the value is otherwise returned as stored.
TPDFObject* TPDFDictionary::GetValue(std::string_view key, bool resolve) const {
  const int32_t index = IndexOfKey(key);
  if (index < 0) return nullptr;
  TPDFObject* value = Pairs[static_cast<size_t>(index)].Value;
  if (auto* ref = resolve ? PdxCast<TPDFIndRef>(value) : nullptr) return ref->ResolveIndRef();
  return value;
}

int32_t TPDFDictionary::GetInteger(std::string_view key, int32_t fallback) const {
  auto* number = PdxCast<TPDFNumeric>(GetValue(key, true));
  return number ? number->GetInteger() : fallback;
}

// Answers an empty string when /Type is missing, is a reference or is not a name.
std::string TPDFDictionary::GetTypeName() const {
  auto* name = PdxCast<TPDFName>(GetValue("Type"));
  return name ? name->Value : std::string();
}

TPDFDictionaryEntry TPDFDictionary::GetEntry(int32_t index) const {
  return index >= 0 && index < GetCount() ? Pairs[static_cast<size_t>(index)] : TPDFDictionaryEntry{};
}

// Erasing shifts the indexes of later pairs, so an index that existed is rebuilt.
void TPDFDictionary::RemoveKey(std::string_view key) {
  const int32_t index = IndexOfKey(key);
  if (index < 0) return;
  Owner->Unhold(Pairs[static_cast<size_t>(index)].Key);
  Owner->Unhold(Pairs[static_cast<size_t>(index)].Value);
  Pairs.erase(Pairs.begin() + index);
  if (!keyIndex_.empty()) RebuildKeyIndex();
}

void TPDFDictionary::DeleteKey(std::string_view key) {
  const int32_t index = IndexOfKey(key);
  if (index < 0) return;
  const TPDFDictionaryEntry entry = Pairs[static_cast<size_t>(index)];
  // Still held by this entry, so the structure keeps them: what goes is only
  // what nothing holds.
  if (entry.Value && (entry.Value->TypeTag == TPDFObjectKind::Dictionary || entry.Value->TypeTag == TPDFObjectKind::Array))
    entry.Value->Release();
  // Keys of common names are not offered for release; ReleaseObject also refuses any name marked
  // Shared.
  if (!IsCommonName(key)) Owner->ReleaseObject(entry.Key);
  RemoveKey(key);
}

// All keys and values are offered for release while still held, then unheld in a second pass, and
// the pairs and index are dropped.
void TPDFDictionary::Clear() {
  for (const TPDFDictionaryEntry& entry : Pairs) {
    Owner->ReleaseObject(entry.Key);
    Owner->ReleaseObject(entry.Value);
  }
  for (const TPDFDictionaryEntry& entry : Pairs) {
    Owner->Unhold(entry.Key);
    Owner->Unhold(entry.Value);
  }
  Pairs.clear();
  keyIndex_.clear();
}

void TPDFDictionary::Assign(const TPDFDictionary& other) {
  // Within one structure the pairs share their objects: the other's objects gain holders before
  // this dictionary's old ones lose theirs.
  if (other.Owner == Owner) {
    if (&other == this) return;
    for (const TPDFDictionaryEntry& entry : other.Pairs) {
      Owner->Hold(entry.Key);
      Owner->Hold(entry.Value);
    }
    for (const TPDFDictionaryEntry& entry : Pairs) {
      Owner->Unhold(entry.Key);
      Owner->Unhold(entry.Value);
    }
    Pairs = other.Pairs;
    RebuildKeyIndex();
    return;
  }
  // Across structures the other dictionary is written as text and read into this structure, then
  // assigned as above; text that does not read back as a dictionary leaves this one unchanged.
  if (auto* copy = PdxCast<TPDFDictionary>(Owner->StringToObject(other.ToText()))) Assign(*copy);
}

// ---- TPDFStream

TPDFStream::TPDFStream(TPDFStructure* owner) : TPDFObject(owner, kKind), Dictionary(owner->NewDictionary()) {
  // The dictionary counts the stream as a holder, so releasing it alone never frees it under the
  // stream.
  owner->Hold(Dictionary);
}

std::string TPDFStream::ToText() const {
  return (Dictionary ? Dictionary->ToText() : std::string("<< >>\n")) + "stream\n" + Data + "\nendstream";
}

// The stream goes first and its dictionary only when it went: a stream that
// something still holds keeps a dictionary to read.
void TPDFStream::Release() {
  // The dictionary is released only when the stream was freed; a stream still held keeps its
  // dictionary.
  TPDFDictionary* dictionary = Dictionary;
  if (Owner->ReleaseObject(this) && dictionary) dictionary->Release();
}

// Stream data is left as it is; only references in the dictionary change.
void TPDFStream::Renumber(int32_t offset) {
  if (Dictionary) Dictionary->Renumber(offset);
}

// A stream holds its dictionary too, so releasing the dictionary alone never
// leaves the stream pointing at a freed one.
bool TPDFStream::References(const TPDFObject* obj) const {
  return Dictionary && (obj == Dictionary || Dictionary->References(obj));
}

// An existing numeric /Length is updated in place; otherwise a new one is set.
void TPDFStream::SetRawData(std::string data) {
  Data = std::move(data);
  const double length = static_cast<double>(Data.size());
  if (auto* number = PdxCast<TPDFNumeric>(Dictionary->GetValue("Length"))) number->SetValue(length);
  else Dictionary->SetValue("Length", Owner->NewNumeric(length));
}

// Any previous /Filter goes in both cases, and with compress a FlateDecode filter replaces it;
// /DecodeParms is left untouched.
void TPDFStream::SetData(std::string_view data, bool compress) {
  if (compress) {
    SetRawData(DeflateString(data));
    Dictionary->DeleteKey("Filter");
    Dictionary->SetValue("Filter", Owner->NewName("FlateDecode"));
  } else {
    SetRawData(std::string(data));
    Dictionary->DeleteKey("Filter");
  }
}

// The new dictionary gains its holder before the old one loses its, so setting the same dictionary
// again keeps it alive; a different old one is then offered for release.
void TPDFStream::SetDictionary(TPDFDictionary* dictionary) {
  TPDFDictionary* old = Dictionary;
  Owner->Hold(dictionary);
  Owner->Unhold(old);
  Dictionary = dictionary;
  if (old != dictionary) Owner->ReleaseObject(old);
}

// /Filter may be one name or an array; array items that are not names are skipped, and the chain
// is cut to kMaxFiltersPerStream filters.
std::string TPDFStream::DecodeStreamData() const {
  std::vector<std::string> filters;
  TPDFObject* filter = Dictionary->GetValue("Filter", true);
  if (auto* name = PdxCast<TPDFName>(filter)) filters.push_back(name->Value);
  if (auto* list = PdxCast<TPDFArray>(filter))
    for (int32_t i = 0; i < list->GetCount(); ++i)
      if (auto* item = PdxCast<TPDFName>(list->GetItem(i))) filters.push_back(item->Value);
  if (filters.size() > static_cast<size_t>(limits::kMaxFiltersPerStream))
    filters.resize(static_cast<size_t>(limits::kMaxFiltersPerStream));

  // One parameter dictionary applies to the first filter; an array pairs its dictionaries with
  // filters by position, and anything else there gives that filter none.
  TPDFObject* parms = Dictionary->GetValue("DecodeParms", true);
  if (!parms) parms = Dictionary->GetValue("DP", true);
  std::vector<const TPDFDictionary*> parmsOf(filters.size(), nullptr);
  if (auto* single = PdxCast<TPDFDictionary>(parms); single && !filters.empty()) parmsOf[0] = single;
  if (auto* list = PdxCast<TPDFArray>(parms))
    for (size_t i = 0; i < filters.size() && i < static_cast<size_t>(list->GetCount()); ++i)
      parmsOf[i] = PdxCast<TPDFDictionary>(list->GetItem(static_cast<int32_t>(i)));

  if (filters.empty()) return Data;
  // The first filter reads the stored data in place: a copy of a page's
  // compressed content no longer stays beside its decoded text.
  std::string result;
  // The budget starts from the stored size; StageLimit caps each stage's output and Spend records
  // what each stage produced.
  TPDFChainBudget budget(Data.size());
  for (size_t i = 0; i < filters.size(); ++i) {
    const std::string_view input = i == 0 ? std::string_view(Data) : result;
    std::optional<std::string> next = ApplyFilter(filters[i], parmsOf[i], input, budget.StageLimit(input.size()));
    // A stage that cannot decode records stream damage when the structure tracks damage and gives
    // an empty result, not part of the decoded data.
    if (!next) {
      if (Owner && Owner->Damage) Owner->Damage->Record(TPDFDamageKind::StreamData);
      return {};
    }
    result = std::move(*next);
    budget.Spend(result.size());
  }
  return result;
}

// ---- TPDFStructure

TPDFStructure::TPDFStructure() { Reset(); }

TPDFStructure::~TPDFStructure() = default;

// Formats numbers with four decimal places, turns line breaks on and destroys every object.
void TPDFStructure::Reset() {
  PrecisionText = "0.0000";
  PrecisionDigits = 4;
  LineBreaks = true;
  Objects.clear();
  FreeSlots = 0;
}

// The new object takes the first free slot, just past the live ones: with 5 live objects it goes
// to slot 5 and its slot_ is 5.
void TPDFStructure::AddOwned(std::unique_ptr<TPDFObject> object) {
  if (FreeSlots < kLowSlots) ReserveSlots(kGrowSlots);
  object->slot_ = GetLiveCount();
  Objects[Objects.size() - static_cast<size_t>(FreeSlots)] = std::move(object);
  --FreeSlots;
}

// Like TPDFArray::Reserve: room for n objects past the live ones, unless that many are already
// free.
void TPDFStructure::ReserveSlots(int32_t n) {
  if (FreeSlots >= n) return;
  Objects.resize(static_cast<size_t>(GetLiveCount()) + static_cast<size_t>(n));
  FreeSlots = n;
}

TPDFObject* TPDFStructure::GetLiveObject(int32_t index) const {
  return index >= 0 && index < GetLiveCount() ? Objects[static_cast<size_t>(index)].get() : nullptr;
}

// slot_ is checked against the vector first; an object whose slot_ does not match is found by
// scanning from the newest.
int32_t TPDFStructure::SlotOf(const TPDFObject* obj) const {
  if (obj->Owner == this && obj->slot_ >= 0 && obj->slot_ < GetLiveCount() &&
      Objects[static_cast<size_t>(obj->slot_)].get() == obj)
    return obj->slot_;
  // Not one of ours as made by the factory: searched for, newest first.
  for (int32_t i = GetLiveCount() - 1; i >= 0; --i)
    if (Objects[static_cast<size_t>(i)].get() == obj) return i;
  return -1;
}

// Objects of another structure are never counted.
void TPDFStructure::Hold(TPDFObject* item) {
  if (item && item->Owner == this) ++item->holders_;
}

void TPDFStructure::Unhold(TPDFObject* item) {
  if (item && item->Owner == this) --item->holders_;
}

void TPDFStructure::UnholdItemsOf(const TPDFObject& container) {
  if (auto* array = PdxCast<TPDFArray>(const_cast<TPDFObject*>(&container)))
    for (int32_t i = 0; i < array->GetCount(); ++i) Unhold(array->GetItem(i));
  if (auto* dictionary = PdxCast<TPDFDictionary>(const_cast<TPDFObject*>(&container)))
    for (const TPDFDictionaryEntry& entry : dictionary->Pairs) {
      Unhold(entry.Key);
      Unhold(entry.Value);
    }
  if (auto* stream = PdxCast<TPDFStream>(const_cast<TPDFObject*>(&container))) Unhold(stream->Dictionary);
}

// Answers true only when obj is freed: it must be live here, not a shared name and held by
// nothing. Later objects move down one and get their new slot_, so freeing slot 2 of 5 moves slots
// 3 and 4 to 2 and 3.
bool TPDFStructure::ReleaseObject(TPDFObject* obj) {
  if (!obj) return false;
  const int32_t found = SlotOf(obj);
  if (found < 0) return false;
  if (auto* name = PdxCast<TPDFName>(obj); name && name->Shared) return false;
  if (obj->holders_ > 0) return false;
  // Its items lose this holder before it is destroyed, so they can be released later.
  UnholdItemsOf(*obj);
  const auto live = static_cast<size_t>(GetLiveCount());
  Objects[static_cast<size_t>(found)].reset();
  std::move(Objects.begin() + found + 1, Objects.begin() + static_cast<ptrdiff_t>(live), Objects.begin() + found);
  for (size_t i = static_cast<size_t>(found); i + 1 < live; ++i) Objects[i]->slot_ = static_cast<int32_t>(i);
  ++FreeSlots;
  return true;
}

TPDFBoolean* TPDFStructure::NewBoolean(bool value) { return AddObject(std::make_unique<TPDFBoolean>(this, value)); }

TPDFNull* TPDFStructure::NewNull() { return AddObject(std::make_unique<TPDFNull>(this)); }

TPDFNumeric* TPDFStructure::NewNumeric(double value) { return AddObject(std::make_unique<TPDFNumeric>(this, value)); }

TPDFName* TPDFStructure::NewName(std::string_view text) {
  return AddObject(std::make_unique<TPDFName>(this, std::string(text)));
}

TPDFString* TPDFStructure::NewString(std::string_view bytes, TPDFStringForm form) {
  return AddObject(std::make_unique<TPDFString>(this, std::string(bytes), form));
}

TPDFArray* TPDFStructure::NewArray() { return AddObject(std::make_unique<TPDFArray>(this)); }

// Each object gains the array as a holder.
TPDFArray* TPDFStructure::NewArrayOf(const std::vector<TPDFObject*>& objects) {
  TPDFArray* array = NewArray();
  for (TPDFObject* object : objects) array->Add(object);
  return array;
}

TPDFArray* TPDFStructure::NewIntegerArray(const std::vector<int32_t>& values) {
  TPDFArray* array = NewArray();
  for (int32_t value : values) array->Add(NewNumeric(value));
  return array;
}

TPDFDictionary* TPDFStructure::NewDictionary() { return AddObject(std::make_unique<TPDFDictionary>(this)); }

TPDFStream* TPDFStructure::NewStream(std::string_view data, bool compress) {
  TPDFStream* stream = AddObject(std::make_unique<TPDFStream>(this));
  stream->SetData(data, compress);
  return stream;
}

TPDFIndRef* TPDFStructure::NewIndRef(int32_t objNum, int32_t genNum) {
  return AddObject(std::make_unique<TPDFIndRef>(this, objNum, genNum));
}

// Scans every live object, so each call costs time in proportion to the structure's size.
TPDFName* TPDFStructure::FindName(std::string_view text) const {
  for (int32_t i = 0; i < GetLiveCount(); ++i)
    if (auto* name = PdxCast<TPDFName>(Objects[static_cast<size_t>(i)].get()); name && name->Value == text) return name;
  return nullptr;
}

// Only common names are reused; any other key gets a new name on each call. Every name handed out
// is marked Shared, so ReleaseObject never frees it.
TPDFName* TPDFStructure::InternKeyName(std::string_view text) {
  TPDFName* name = IsCommonName(text) ? FindName(text) : nullptr;
  if (!name) name = NewName(text);
  name->Shared = true;
  return name;
}

// Empty text, text that reads as no object and allocation failure all give a new null object with
// used 0, so callers always get an object.
TPDFObject* TPDFStructure::ParseObject(std::string_view text, int32_t& used) {
  used = 0;
  if (text.empty()) return NewNull();
  TPDFObject* object = nullptr;
  try {
    object = TObjectTextParser(*this, text).ReadTop(used);
  } catch (const std::bad_alloc&) {
    used = 0;
  }
  return object ? object : NewNull();
}

TPDFObject* TPDFStructure::StringToObject(std::string_view text) {
  int32_t used = 0;
  return ParseObject(text, used);
}

// Drops the first and last characters without checking that they are parentheses; text shorter
// than two characters gives an empty string.
std::string TPDFStructure::DecodeLiteralString(std::string_view text) {
  return text.size() < 2 ? std::string() : UnescapeLiteral(text.substr(1, text.size() - 2));
}

std::string TPDFStructure::DecodeHexString(std::string_view text) { return HexStringToBytes(text); }

}  // namespace orv::pdx
