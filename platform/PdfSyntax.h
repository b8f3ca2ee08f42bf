#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

// The character classes and tokens of PDF text (ISO 32000-1, 7.2), which
// PostScript font programs and calculator functions share. Plain text
// syntax with no objects behind it, so every layer that reads PDF text
// reaches it.
namespace orv {

// The six white-space characters: NUL, tab, line feed, form feed, carriage return, blank.
inline bool IsPDFWhiteSpace(char c) { return c == '\0' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

// White space that does not end a line: NUL, tab, form feed, blank.
inline bool IsPDFBlank(char c) { return IsPDFWhiteSpace(c) && c != '\n' && c != '\r'; }

// The ten delimiters: ( ) < > [ ] { } / %.
inline bool IsPDFDelimiter(char c) { return std::string_view("()<>[]{}/%").find(c) != std::string_view::npos; }

// The content token at or after the position, which moves past it; empty at
// the end. Strings keep their delimiters; "'", "[" and "]" stand alone.
std::string_view NextContentToken(std::string_view text, size_t& position);

// Where the data of a stream begin: after the "stream" keyword at keyword,
// blanks, then one end of line (CR LF, CR or LF); npos when that is not there.
size_t StreamDataStart(std::string_view text, size_t keyword);
// Whether "endstream" follows, after white space, length bytes of data
// from start.
bool EndstreamAfter(std::string_view text, size_t start, int64_t length);

// Whether tail, the text from the "startxref" a cross-reference chain read
// whole was found by to the end of the file, holds an update that outruns
// it: other readers look for "startxref" only in the file's last
// limits::kStartXRefWindow bytes, and rebuild from a scan when it stands
// further back with a cross-reference table, trailer or cross-reference
// stream after it (an update whose own startxref a cut or damage lost).
// Stray objects after a sound file, or a small update cut short, leave the
// chain standing.
bool UpdateOutrunsTheStartXRef(std::string_view tail);

// Past the first "endobj" at or after from that an object header ("N G
// obj", after white space) follows; npos when there is none.
size_t FindObjectEnd(std::string_view text, size_t from);
// Where an object whose stream data end at at ends though its "endstream"
// keyword is misspelt or missing: past an "endobj" that an object header
// follows within limits::kObjectEndProbe bytes, with nothing but white
// space and a keyword's letters before it (neither "endstream" nor another
// "obj"); npos when there is none.
size_t ObjectEndAfterData(std::string_view text, size_t at);

// Each "obj" of a file's text outside stream data, in file order: what a
// scan for object headers looks at, so that a content stream that shows
// "1 0 obj", or an attached PDF, gives no objects. Stream data follow a
// "stream" keyword that ends a dictionary's line; they end where the
// stream's /Length (direct, or an integer object it refers to) lands on
// "endstream" or on the end of the object (ObjectEndAfterData), else where an attached PDF's or FDF's "%%EOF" meets it,
// else at the first "endstream", or at the first "endobj" an object header
// follows when that comes first and the stream is no embedded file: a
// misspelt or missing "endstream" never hides the objects after its
// stream. Without either end, nothing further is passed over. Linear in
// the text's size.
class TObjKeywords {
 public:
  // text must outlive this.
  explicit TObjKeywords(std::string_view text);
  // The next one's offset; npos after the last.
  size_t Next();

 private:
  struct TStreamData {
    size_t Begin;  // the "stream" keyword, npos when none follows
    size_t End;    // past the data's end, npos when they have none
  };
  // A keyword's next place at or after a position, searched again only
  // when a position passes the last place found.
  class TAhead {
   public:
    explicit TAhead(size_t (*find)(std::string_view, size_t)) : find_(find) {}
    size_t From(std::string_view text, size_t position);

   private:
    size_t (*find_)(std::string_view, size_t);
    size_t searchedFrom_ = 0;
    size_t found_ = 0;
    bool searched_ = false;
  };
  TStreamData NextStreamData(size_t from);
  // Where the data that start at data, after the keyword, end.
  size_t DataEnd(size_t from, size_t keyword, size_t data);
  // Past the end of data of length bytes from data: their "endstream"
  // keyword, or the end of their object; npos when neither stands there.
  size_t EndAfterLength(size_t data, int64_t length) const;
  // The value of every "N G obj integer endobj" of the text by N, found
  // on first use.
  const std::unordered_multimap<int64_t, int64_t>& IntegerObjects();

  std::string_view text_;
  size_t at_;
  TAhead endstream_;
  TAhead objectEnd_;
  TAhead attachedEnd_;
  std::optional<std::unordered_multimap<int64_t, int64_t>> integers_;
  TStreamData data_;
};

// 0..15 for a hex digit of either case, -1 for any other character.
int HexDigitValue(char c);

// A name's #xx escapes decoded: each is the byte it writes, whatever the
// byte (ISO 32000-1, 7.3.5), so /F#31 is /F1. A "#" without two hex digits
// after it stays as it is.
std::string DecodeNameEscapes(std::string_view text);
// Writes as #xx escapes the bytes a name cannot hold plainly: white space,
// delimiters, "#" and every byte outside "!" to "~"; decoding gives the
// text back.
std::string EncodeNameEscapes(std::string_view text);

// At most digits decimals, halves away from zero, "." whatever the locale.
// Text without the control characters and blanks at either end, as numbers
// and names are read.
std::string TrimControls(std::string_view s);
std::string FormatPDFNumber(double x, int digits);
bool IsPDFNumberText(std::string_view s);
double PDFStrToFloat(std::string_view s);

}  // namespace orv
