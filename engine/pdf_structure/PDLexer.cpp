#include "PDLexer.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "CheckedMath.h"
#include "Limits.h"
#include "PDBoolean.h"
#include "PDCommand.h"
#include "PDEOF.h"
#include "PDError.h"
#include "PDInteger.h"
#include "PDName.h"
#include "PDNull.h"
#include "PDReal.h"
#include "PDString.h"
#include "PDUtils.h"
#include "Stream.h"

namespace orv {

namespace {

bool IsDigit(int32_t c) { return c >= '0' && c <= '9'; }
bool IsOctalDigit(int32_t c) { return c >= '0' && c <= '7'; }
bool IsRegular(int32_t c) { return c >= 0 && PDFCharClass[static_cast<size_t>(c)] == kCharClassRegular; }

// Appends to a string token unless it has reached the token length bound;
// the rest of an overlong token is read and dropped.
void AppendBounded(std::string& text, char c) {
  if (text.size() < limits::kMaxTokenLength) text += c;
}

// The integer token of a whole number. Producers write 32-bit words as
// unsigned numbers (/P 4294967292 for the permissions -4); the unsigned -1,
// 4294967295, is read as 0. Past 32 bits a number is the nearest limit,
// never another number.
int32_t IntegerOf(double value) {
  if (value == 4294967295.0) return 0;
  if (value > INT32_MAX && value <= UINT32_MAX) return static_cast<int32_t>(static_cast<uint32_t>(value));
  return SaturateCast<int32_t>(value);
}

}  // namespace

TovPDLexer::TovPDLexer(std::shared_ptr<TovStream> source) : source_(std::move(source)) {}

std::unique_ptr<TovPDBaseObject> TovPDLexer::NextToken() {
  int32_t c = source_->GetChar();
  for (;;) {
    if (c < 0) return std::make_unique<TovPDEOF>();
    if (c == '%') {
      while (c >= 0 && c != '\r' && c != '\n') c = source_->GetChar();
      continue;
    }
    if (!IsWhiteSpaceChar(c)) break;
    c = source_->GetChar();
  }
  switch (c) {
    case '(':
      return ReadLiteralString();
    case ')':
    case '{':
    case '}':
      return std::make_unique<TovPDError>();
    case '/':
      return ReadName();
    case '<':
      if (source_->LookChar() != '<') return ReadHexString();
      source_->GetChar();
      return std::make_unique<TovPDCommand>("<<");
    case '>':
      if (source_->LookChar() != '>') return std::make_unique<TovPDError>();
      source_->GetChar();
      return std::make_unique<TovPDCommand>(">>");
    case '[':
      return std::make_unique<TovPDCommand>("[");
    case ']':
      return std::make_unique<TovPDCommand>("]");
    default:
      if (c == '-' || c == '.' || IsDigit(c)) return ReadNumber(c);
      return ReadKeyword(c);
  }
}

std::unique_ptr<TovPDBaseObject> TovPDLexer::ReadNumber(int first) {
  const bool negative = first == '-';
  // The whole part in a double: exact far past 32 bits, and digits past the
  // largest double saturate instead of becoming infinite.
  double whole = IsDigit(first) ? first - '0' : 0;
  bool fraction = first == '.';
  while (!fraction) {
    const int32_t c = source_->LookChar();
    if (IsDigit(c)) {
      source_->GetChar();
      whole = std::min(whole * 10 + (c - '0'), std::numeric_limits<double>::max());
    } else if (c == '.') {
      source_->GetChar();
      fraction = true;
    } else {
      return std::make_unique<TovPDInteger>(IntegerOf(negative ? -whole : whole));
    }
  }
  double value = whole;
  double weight = 0.1;
  for (;;) {
    const int32_t c = source_->LookChar();
    if (c == '-') {
      // Tolerated inside the fraction: some producers write 1.5-2 for 1.52.
      source_->GetChar();
    } else if (IsDigit(c)) {
      source_->GetChar();
      value += (c - '0') * weight;
      weight *= 0.1;
    } else {
      break;
    }
  }
  return std::make_unique<TovPDReal>(negative ? -value : value);
}

void TovPDLexer::ReadRegular(std::string& text) {
  while (IsRegular(source_->LookChar())) {
    const int32_t c = source_->GetChar();
    if (static_cast<int32_t>(text.size()) == kMaxKeywordLength) return;  // the 128th is dropped
    text += static_cast<char>(c);
  }
}

std::unique_ptr<TovPDBaseObject> TovPDLexer::ReadKeyword(int first) {
  std::string text(1, static_cast<char>(first));
  ReadRegular(text);
  if (text == "true") return std::make_unique<TovPDBoolean>(true);
  if (text == "false") return std::make_unique<TovPDBoolean>(false);
  if (text == "null") return std::make_unique<TovPDNull>();
  return std::make_unique<TovPDCommand>(text);
}

std::unique_ptr<TovPDBaseObject> TovPDLexer::ReadName() {
  // Names run to the token bound, not the keyword limit: producers name
  // fonts and resources with whole phrases of a few hundred characters,
  // which other readers take whole.
  std::string text;
  while (IsRegular(source_->LookChar())) AppendBounded(text, static_cast<char>(source_->GetChar()));
  return std::make_unique<TovPDName>(text);
}

std::unique_ptr<TovPDBaseObject> TovPDLexer::ReadHexString() {
  std::string text;
  for (int32_t c = source_->GetChar(); c >= 0 && c != '>'; c = source_->GetChar())
    if (!IsWhiteSpaceChar(c)) AppendBounded(text, static_cast<char>(c));
  return std::make_unique<TovPDString>(text, true);
}

bool TovPDLexer::ReadEscape(std::string& text) {
  int32_t c = source_->GetChar();
  switch (c) {
    case -1: return false;
    case 'n': AppendBounded(text, '\n'); break;
    case 'r': AppendBounded(text, '\r'); break;
    case 't': AppendBounded(text, '\t'); break;
    case 'b': AppendBounded(text, '\b'); break;
    case 'f': AppendBounded(text, '\f'); break;
    case '\r':
      // A backslash at the end of a line joins the lines.
      if (source_->LookChar() == '\n') source_->GetChar();
      break;
    case '\n':
      break;
    default:
      if (IsOctalDigit(c)) {
        int code = c - '0';
        for (int i = 0; i < 2 && IsOctalDigit(source_->LookChar()); ++i) code = code * 8 + source_->GetChar() - '0';
        AppendBounded(text, static_cast<char>(code & 0xFF));
      } else {
        AppendBounded(text, static_cast<char>(c));  // also ( ) and the backslash
      }
  }
  return true;
}

std::unique_ptr<TovPDBaseObject> TovPDLexer::ReadLiteralString() {
  std::string text;
  int depth = 1;
  for (int32_t c = source_->GetChar(); c >= 0; c = source_->GetChar()) {
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (--depth == 0) break;
    } else if (c == '\\') {
      if (!ReadEscape(text)) break;
      continue;
    }
    AppendBounded(text, static_cast<char>(c));
  }
  return std::make_unique<TovPDString>(text, false);
}

int64_t TovPDLexer::GetPos() { return source_->GetPos(); }

void TovPDLexer::SetPos(int32_t offset) { source_->SetPos(offset, TSeekOrigin::Beginning); }

void TovPDLexer::SkipChar() { source_->GetChar(); }

void TovPDLexer::SkipToNextLine() {
  for (int32_t c = source_->GetChar(); c >= 0; c = source_->GetChar()) {
    if (c == '\n') return;
    if (c == '\r') {
      if (source_->LookChar() == '\n') source_->GetChar();
      return;
    }
  }
}

}  // namespace orv
