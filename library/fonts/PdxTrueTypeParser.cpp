/*
 * Parses an sfnt font (TrueType, OpenType with CFF, or one face of a collection) from a byte
 * string it owns into the tables the parser exposes: directory, head, maxp, loca, post names, cmap
 * records and hhea and hmtx metrics. LoadFromString reads the tables in a fixed order because
 * later ones depend on earlier ones: loca needs head's offset format and maxp's glyph count, glyf
 * and post size their vectors by that count, and hmtx needs hhea's metric count and head's em.
 * Every read goes through TReader, which returns 0 past the end, so truncated data yields zeros
 * rather than reads outside the buffer. Glyph outlines are parsed on the first GetGlyph for each
 * glyph and cached, within a point budget scaled to the font's size.
 */
#include "PdxTrueTypeParser.h"

#include <algorithm>
#include <array>

#include "Limits.h"

namespace orv::pdx {

namespace {

// The standard Macintosh glyph order of the post table.
constexpr std::array<const char*, 258> kMacGlyphNames{
    ".notdef", ".null", "nonmarkingreturn", "space", "exclam", "quotedbl", "numbersign", "dollar", "percent",
    "ampersand", "quotesingle", "parenleft", "parenright", "asterisk", "plus", "comma", "hyphen", "period",
    "slash", "zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "colon",
    "semicolon", "less", "equal", "greater", "question", "at", "A", "B", "C", "D", "E", "F", "G", "H", "I",
    "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "bracketleft",
    "backslash", "bracketright", "asciicircum", "underscore", "grave", "a", "b", "c", "d", "e", "f", "g", "h",
    "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "braceleft",
    "bar", "braceright", "asciitilde", "Adieresis", "Aring", "Ccedilla", "Eacute", "Ntilde", "Odieresis",
    "Udieresis", "aacute", "agrave", "acircumflex", "adieresis", "atilde", "aring", "ccedilla", "eacute",
    "egrave", "ecircumflex", "edieresis", "iacute", "igrave", "icircumflex", "idieresis", "ntilde", "oacute",
    "ograve", "ocircumflex", "odieresis", "otilde", "uacute", "ugrave", "ucircumflex", "udieresis", "dagger",
    "degree", "cent", "sterling", "section", "bullet", "paragraph", "germandbls", "registered", "copyright",
    "trademark", "acute", "dieresis", "notequal", "AE", "Oslash", "infinity", "plusminus", "lessequal",
    "greaterequal", "yen", "mu", "partialdiff", "summation", "product", "pi", "integral", "ordfeminine",
    "ordmasculine", "Omega", "ae", "oslash", "questiondown", "exclamdown", "logicalnot", "radical", "florin",
    "approxequal", "Delta", "guillemotleft", "guillemotright", "ellipsis", "nonbreakingspace", "Agrave",
    "Atilde", "Otilde", "OE", "oe", "endash", "emdash", "quotedblleft", "quotedblright", "quoteleft",
    "quoteright", "divide", "lozenge", "ydieresis", "Ydieresis", "fraction", "currency", "guilsinglleft",
    "guilsinglright", "fi", "fl", "daggerdbl", "periodcentered", "quotesinglbase", "quotedblbase",
    "perthousand", "Acircumflex", "Ecircumflex", "Aacute", "Edieresis", "Egrave", "Iacute", "Icircumflex",
    "Idieresis", "Igrave", "Oacute", "Ocircumflex", "apple", "Ograve", "Uacute", "Ucircumflex", "Ugrave",
    "dotlessi", "circumflex", "tilde", "macron", "breve", "dotaccent", "ring", "cedilla", "hungarumlaut",
    "ogonek", "caron", "Lslash", "lslash", "Scaron", "scaron", "Zcaron", "zcaron", "brokenbar", "Eth", "eth",
    "Yacute", "yacute", "Thorn", "thorn", "minus", "multiply", "onesuperior", "twosuperior", "threesuperior",
    "onehalf", "onequarter", "threequarters", "franc", "Gbreve", "gbreve", "Idotaccent", "Scedilla",
    "scedilla", "Cacute", "cacute", "Ccaron", "ccaron", "dcroat",
};

// Em used when head gives unitsPerEm 0, so Scaled never divides by zero.
constexpr uint16_t kDefaultUnitsPerEm = 2048;
// The em a font engine takes; the head's magic number and the maxp version
// it does not check, and producers get them wrong.
constexpr uint16_t kMinUnitsPerEm = 16;
constexpr uint16_t kMaxUnitsPerEm = 16384;
// Advance GetAdvanceWidth returns when no hmtx metrics were loaded.
constexpr int32_t kWidthWithoutMetrics = 750;
// Long loca offsets above this are read as 0.
constexpr int64_t kMaxLongLocaOffset = 0xFFFFFF;
// Divisor that turns a 16.16 fixed value into a double, e.g. 0x00018000 reads as 1.5.
constexpr double kFixed16 = 65536.0;
// Last index of kMacGlyphNames; post format 2 indices above it name custom strings.
constexpr int kMacNamesLastIndex = 257;
// The face count of a collection header, after its tag and version.
constexpr int64_t kCollectionFaceCountAt = 8;
constexpr uint16_t kPostScriptNameID = 6;
constexpr uint16_t kMacintoshPlatform = 1;

// Component flags.
constexpr uint16_t kArgsAreWords = 1 << 0;
constexpr uint16_t kHaveScale = 1 << 3;
constexpr uint16_t kMoreComponents = 1 << 5;
constexpr uint16_t kHaveXYScale = 1 << 6;
constexpr uint16_t kHaveTwoByTwo = 1 << 7;

// Point flags.
constexpr uint8_t kXShort = 1 << 1;
constexpr uint8_t kYShort = 1 << 2;
// The byte after a flag with this bit counts extra copies of that flag.
constexpr uint8_t kRepeat = 1 << 3;
constexpr uint8_t kXSame = 1 << 4;
constexpr uint8_t kYSame = 1 << 5;

// Spells a tag's four bytes high byte first, e.g. 0x676C7966 gives "glyf".
std::string TagToString(uint32_t tag) {
  std::string text(4, ' ');
  for (int i = 0; i < 4; ++i) text[i] = static_cast<char>(tag >> (24 - 8 * i));
  return text;
}

}  // namespace

// Big-endian reads over the bytes; past the end every read answers 0 and
// AtEnd says so, so no count from the file runs a loop past the data.
class TPDFTrueTypeParser::TReader {
 public:
  explicit TReader(std::string_view data) : data_(data) {}

  bool AtEnd() const { return pos_ >= data_.size(); }
  // A read went past the end.
  bool Overran() const { return overran_; }
  size_t Size() const { return data_.size(); }
  size_t Remaining() const { return data_.size() - std::min(pos_, data_.size()); }
  // A reader over count bytes from pos, as far as the data holds them.
  TReader Part(int64_t pos, int64_t count) const {
    // The start is clamped into the data and substr trims the count to what remains, so a reader
    // over a damaged range is simply shorter.
    const size_t from = static_cast<size_t>(std::clamp<int64_t>(pos, 0, static_cast<int64_t>(data_.size())));
    return TReader(data_.substr(from, static_cast<size_t>(std::max<int64_t>(count, 0))));
  }
  // A negative position goes to the end rather than wrapping to a huge size_t, so every later read
  // answers 0.
  void Seek(int64_t pos) { pos_ = pos < 0 ? data_.size() : static_cast<size_t>(std::min<uint64_t>(pos, data_.size())); }
  void Skip(int64_t count) { Seek(static_cast<int64_t>(pos_) + count); }

  uint8_t U8() {
    // Sticky: once a read overruns, Overran stays true for the reader's life.
    overran_ = overran_ || AtEnd();
    return AtEnd() ? 0 : static_cast<uint8_t>(data_[pos_++]);
  }
  int8_t S8() { return static_cast<int8_t>(U8()); }
  uint16_t U16() { return static_cast<uint16_t>((U8() << 8) | U8()); }
  int16_t S16() { return static_cast<int16_t>(U16()); }
  uint32_t U32() { return (uint32_t(U16()) << 16) | U16(); }
  double Fixed() { return U32() / kFixed16; }
  // Signed 2.14 value: 0x4000 reads as 1.0 and 0xC000 as -1.0.
  double F2Dot14() {
    const uint16_t v = U16();
    return static_cast<int16_t>(v) / 16384.0;
  }
  // Returns fewer bytes when the data ends, and does not set the overran flag.
  std::string Bytes(size_t count) {
    const size_t n = std::min(count, data_.size() - std::min(pos_, data_.size()));
    std::string out(data_.substr(pos_, n));
    pos_ += n;
    return out;
  }

 private:
  std::string_view data_;
  size_t pos_ = 0;
  bool overran_ = false;
};

void TPDFTrueTypeParser::LoadFromString(std::string data, std::string_view faceName) {
  // Empty input leaves the parser as it was.
  if (data.empty()) return;
  // data_ takes ownership before any reader views it, because every reader and each later glyph
  // read points into data_.
  data_ = std::move(data);
  TReader r(data_);
  if (data_.starts_with("ttcf") && !SeekCollectionFace(r, faceName)) return;
  const uint32_t version = r.U32();
  // The version as 16.16 fixed, so 0x00010000 is stored as 1.0.
  sfntVersion_ = version / kFixed16;
  const std::string tag = TagToString(version);
  // Only TrueType 1.0, "true", "typ1" and "OTTO" go on; any other version stops with just data_
  // and sfntVersion_ set.
  if (version != 0x00010000 && tag != "true" && tag != "typ1" && tag != "OTTO") return;
  ReadDirectory(r);
  ReadHead(r);
  ReadMaxp(r);
  ReadLoca(r);
  ReadGlyf(r);
  ReadPost(r);
  ReadCmap(r);
  ReadHhea(r);
  ReadHmtx(r);
}

// A collection's table offsets count from the start of its file, as a
// single font's do: only the table directory is the face's own.
bool TPDFTrueTypeParser::SeekCollectionFace(TReader& r, std::string_view faceName) {
  r.Seek(kCollectionFaceCountAt);
  // The count is capped, and reading stops at the data's end, so a huge count cannot grow the
  // offset list past the bytes.
  const uint32_t faces = std::min(r.U32(), limits::kMaxCollectionFacesSearched);
  std::vector<int64_t> offsets;
  for (uint32_t i = 0; i < faces && !r.AtEnd(); ++i) offsets.push_back(r.U32());
  if (offsets.empty()) return false;
  int64_t chosen = offsets.front();
  if (!faceName.empty()) {
    const auto named = std::find_if(offsets.begin(), offsets.end(),
                                    [&](int64_t offset) { return FacePostScriptName(r, offset) == faceName; });
    if (named != offsets.end()) chosen = *named;
  }
  r.Seek(chosen);
  // False when the chosen offset lies at or past the data's end, which stops LoadFromString.
  return !r.AtEnd();
}

// Name ID 6 of the face's name table; Windows and Unicode names are UTF-16,
// whose high bytes an ASCII PostScript name leaves 0.
std::string TPDFTrueTypeParser::FacePostScriptName(TReader& r, int64_t faceOffset) {
  r.Seek(faceOffset + 4);  // past the sfnt version
  const uint16_t tables = r.U16();
  // Skips searchRange, entrySelector and rangeShift.
  r.Skip(6);
  int64_t nameTable = -1;
  for (uint16_t i = 0; i < tables && nameTable < 0 && !r.AtEnd(); ++i) {
    const uint32_t tag = r.U32();
    r.Skip(4);  // checksum
    const uint32_t offset = r.U32();
    r.Skip(4);  // length
    if (TagToString(tag) == "name") nameTable = offset;
  }
  if (nameTable < 0) return {};
  r.Seek(nameTable);
  r.Skip(2);  // format
  const uint16_t count = r.U16();
  const uint16_t strings = r.U16();
  for (uint16_t i = 0; i < count && !r.AtEnd(); ++i) {
    const uint16_t platform = r.U16();
    r.Skip(4);  // encoding, language
    const uint16_t nameID = r.U16();
    const uint16_t length = r.U16();
    const uint16_t offset = r.U16();
    if (nameID != kPostScriptNameID) continue;
    // String offsets count from the storage area, which starts the given number of bytes after the
    // name table's own start.
    r.Seek(nameTable + strings + offset);
    const std::string bytes = r.Bytes(length);
    // Macintosh names are single-byte, so they are returned as read.
    if (platform == kMacintoshPlatform) return bytes;
    std::string ascii;
    // Takes every second byte from index 1, the low byte of each big-endian UTF-16 unit; e.g.
    // bytes 00 41 00 42 give "AB".
    for (size_t at = 1; at < bytes.size(); at += 2) ascii += bytes[at];
    return ascii;
  }
  return {};
}

void TPDFTrueTypeParser::ReadDirectory(TReader& r) {
  numTables_ = r.U16();
  searchRange_ = r.U16();
  entrySelector_ = r.U16();
  rangeShift_ = r.U16();
  // The entry loop stops at the data's end, so a large numTables_ cannot push empty entries.
  for (int i = 0; i < numTables_ && !r.AtEnd(); ++i) {
    TPDFTTDirectoryEntry e;
    e.Tag = r.U32();
    e.TagText = TagToString(e.Tag);
    e.Checksum = r.U32();
    // Each entry keeps its offset as a signed 64-bit value less collectionCorrection_; Seek,
    // HeldBytes and glyph reads use this stored value.
    e.Offset = int64_t{r.U32()} - collectionCorrection_;
    e.Length = r.U32();
    directory_.push_back(std::move(e));
  }
}

// Returns false without moving the reader when the tag is absent, so each Read method returns
// early for a missing table.
bool TPDFTrueTypeParser::Seek(TReader& r, std::string_view tag) const {
  const int index = FindTable(tag);
  if (index < 0) return false;
  r.Seek(directory_[index].Offset);
  return true;
}

// A head with unitsPerEm 0 would divide every metric by zero: such a font
// keeps the default em, and is not readable.
void TPDFTrueTypeParser::ReadHead(TReader& r) {
  if (!Seek(r, "head")) return;
  TPDFTTHeader& h = header_;
  h.Version = r.Fixed();
  h.FontRevision = r.Fixed();
  r.Skip(8);  // checkSumAdjustment, magicNumber
  h.Flags = r.S16();
  const uint16_t unitsPerEm = r.U16();
  // The range check is kept apart from the value kept: e.g. 8 is flagged and kept as is, while 0
  // is flagged and replaced by 2048.
  emOutOfRange_ = unitsPerEm < kMinUnitsPerEm || unitsPerEm > kMaxUnitsPerEm;
  h.UnitsPerEm = unitsPerEm == 0 ? kDefaultUnitsPerEm : unitsPerEm;
  // created and modified are 64-bit values; each skip drops the high half, so only the low 32 bits
  // are kept.
  r.Skip(4);
  h.Created = r.U32();
  r.Skip(4);
  h.Modified = r.U32();
  h.XMin = r.S16();
  h.YMin = r.S16();
  h.XMax = r.S16();
  h.YMax = r.S16();
  h.MacStyle = r.S16();
  r.Skip(4);  // lowestRecPPEM, fontDirectionHint
  h.IndexToLocFormat = r.S16();
  h.GlyphDataFormat = r.S16();
}

void TPDFTrueTypeParser::ReadMaxp(TReader& r) {
  if (!Seek(r, "maxp")) return;
  r.Skip(4);  // version
  glyphCount_ = r.U16();
}

// A table's bytes run on past a short length field to the next table or
// the data's end, as other readers take them; never into the next table.
int64_t TPDFTrueTypeParser::HeldBytes(const TPDFTTDirectoryEntry& table, int64_t dataSize) const {
  int64_t next = dataSize;
  for (const auto& other : directory_)
    if (other.Offset > table.Offset) next = std::min(next, other.Offset);
  // E.g. a table at 100 with Length 10, the next table at 200 and 1000 bytes of data: max(10, 100)
  // = 100, and min(100, 900) gives 100 held bytes.
  return std::max<int64_t>(0, std::min(std::max<int64_t>(table.Length, next - table.Offset), dataSize - table.Offset));
}

// Any format but 0 holds long offsets, as other readers take it: producers
// write 256 there. A glyph count past the offsets the bytes hold gives the
// glyphs beyond empty.
void TPDFTrueTypeParser::ReadLoca(TReader& r) {
  const int index = FindTable("loca");
  if (index < 0) return;
  r.Seek(directory_[index].Offset);
  const bool shortOffsets = header_.IndexToLocFormat == 0;
  // held counts whole offsets; e.g. 10 glyphs in short format with 16 bytes held gives min(11, 8)
  // = 8 offsets.
  const int64_t held = HeldBytes(directory_[index], static_cast<int64_t>(r.Size())) / (shortOffsets ? 2 : 4);
  glyphOffsets_.assign(static_cast<size_t>(std::min(int64_t{glyphCount_} + 1, held)), 0);
  for (auto& offset : glyphOffsets_) {
    if (shortOffsets) {
      // Short offsets store half the byte offset.
      offset = int64_t{r.U16()} * 2;
    } else {
      const uint32_t v = r.U32();
      offset = v > kMaxLongLocaOffset ? 0 : v;
    }
  }
}

void TPDFTrueTypeParser::ReadGlyf(TReader& r) {
  const int index = FindTable("glyf");
  if (index < 0) return;
  glyfStart_ = directory_[index].Offset;
  // glyfEnd_ is a length from the table's start, the same base as loca offsets, which ReadGlyphAt
  // compares against it.
  glyfEnd_ = HeldBytes(directory_[index], static_cast<int64_t>(r.Size()));
  glyphs_.resize(glyphCount_);
  glyphRead_.assign(glyphCount_, false);
  // The shared budget grows with the font's size but never falls below the minimum, so small fonts
  // can still draw.
  pointBudget_ = std::max(limits::kMinTrueTypePointBudget, r.Size() * limits::kTrueTypePointsPerByte);
}

void TPDFTrueTypeParser::ReadGlyphAt(size_t i) const {
  // Marked read before parsing, so an empty or refused glyph is not parsed again.
  glyphRead_[i] = true;
  // A glyph needs the next offset for its end; e.g. with offsets {0, 20, 20}, glyph 1 has length 0
  // and glyph 2 has no end, so both stay empty.
  if (i + 1 >= glyphOffsets_.size()) return;
  const int64_t start = glyphOffsets_[i];
  // Glyphs stored out of order: one whose next offset lies below its own
  // ends where glyf does, as other readers bound it.
  const int64_t end = std::min(glyphOffsets_[i + 1] < start ? glyfEnd_ : glyphOffsets_[i + 1], glyfEnd_);
  const auto size = static_cast<int64_t>(data_.size());
  // A zero or negative length, or a start outside the data, leaves the glyph empty.
  if (end - start < 1 || glyfStart_ + start >= size || glyfStart_ + start < 0) return;
  TReader glyph = TReader(data_).Part(glyfStart_ + start, end - start);
  ReadGlyph(glyph, glyphs_[i]);
}

// A glyph is read inside its own bytes, as font engines read it: one whose
// header, instructions, flags, coordinates or components run past them is
// refused (left empty), so damage inside glyf costs the glyphs it hits and
// never draws another glyph's bytes as points.
void TPDFTrueTypeParser::ReadGlyph(TReader& r, TPDFTTglyfTable& glyph) const {
  const int16_t contours = r.S16();
  glyph.XMin = r.S16();
  glyph.YMin = r.S16();
  glyph.XMax = r.S16();
  glyph.YMax = r.S16();
  // A header cut short is refused before any contour is read.
  if (r.Overran()) return;
  // A contour count of 0 leaves the glyph with no outline.
  if (contours > 0) ReadSimpleGlyph(r, glyph, contours);
  else if (contours < 0) ReadComponents(r, glyph);
}

// Contour ends must rise, as font engines require, and stay within the
// bounds on a glyph's contours and points.
bool TPDFTrueTypeParser::ReadContourEnds(TReader& r, std::vector<uint16_t>& ends, int contours) {
  if (contours > limits::kMaxTrueTypeGlyphContours) return false;
  // Starting at -1 lets the first contour end at point 0.
  int32_t previous = -1;
  for (int c = 0; c < contours; ++c) {
    const uint16_t end = r.U16();
    if (end <= previous || end >= limits::kMaxTrueTypeGlyphPoints) return false;
    ends.push_back(end);
    previous = end;
  }
  return !r.Overran();
}

void TPDFTrueTypeParser::ReadSimpleGlyph(TReader& r, TPDFTTglyfTable& glyph, int contours) const {
  std::vector<uint16_t> ends;
  if (!ReadContourEnds(r, ends, contours)) return;
  const uint16_t instructions = r.U16();
  // Instructions longer than the bytes left refuse the glyph.
  if (instructions > r.Remaining()) return;
  r.Skip(instructions);
  // The ends rise, so the last end plus 1 is the point count; e.g. ends {3, 9} give 10 points.
  const size_t points = size_t{ends.back()} + 1;
  // Glyphs may share their bytes: the points of all glyphs together are
  // held to the font's size.
  if (points > pointBudget_) return;
  pointBudget_ -= points;
  std::vector<uint8_t> flags;
  while (flags.size() < points && !r.AtEnd()) {
    const uint8_t flag = r.U8();
    flags.push_back(flag);
    if ((flag & kRepeat) == 0) continue;
    const size_t copies = r.U8();
    // Repeats past the point count refuse the glyph: e.g. 5 points with 2 flags read allow at most
    // 3 copies, so 4 is refused.
    if (copies > points - flags.size()) return;
    flags.insert(flags.end(), copies, flag);
  }
  if (flags.size() < points || r.Overran()) return;
  std::vector<TPDFTTPoint> coordinates(points);
  // Coordinates are deltas summed into absolute values: a short flag reads one byte whose sign the
  // same bit gives (set means positive); otherwise the same bit means a delta of 0 and a clear one
  // reads a signed 16-bit delta. E.g. deltas +10, same, -3 give 10, 10, 7.
  auto readAxis = [&](uint8_t shortBit, uint8_t sameBit, int32_t TPDFTTPoint::*axis) {
    int32_t sum = 0;
    for (size_t i = 0; i < points; ++i) {
      const uint8_t f = flags[i];
      if (f & shortBit) sum += (f & sameBit) ? r.U8() : -int32_t{r.U8()};
      else if ((f & sameBit) == 0) sum += r.S16();
      coordinates[i].*axis = sum;
    }
  };
  // All X values precede all Y values in the glyph data, so the axes are read in that order.
  readAxis(kXShort, kXSame, &TPDFTTPoint::X);
  readAxis(kYShort, kYSame, &TPDFTTPoint::Y);
  if (r.Overran()) return;
  // The glyph is filled only after every read succeeded, so a refused glyph stays empty.
  glyph.ContourCount = contours;
  glyph.ContourEnds = std::move(ends);
  glyph.PointFlags = std::move(flags);
  glyph.Points = std::move(coordinates);
}

void TPDFTrueTypeParser::ReadComponents(TReader& r, TPDFTTglyfTable& glyph) {
  uint16_t flags = 0;
  do {
    TPDFTTComponent c;
    flags = r.U16();
    c.Flags = flags;
    c.GlyphIndex = r.U16();
    // Offsets or point numbers are 16-bit words when the flag is set, otherwise signed bytes.
    c.Argument1 = (flags & kArgsAreWords) ? r.S16() : r.S8();
    c.Argument2 = (flags & kArgsAreWords) ? r.S16() : r.S8();
    // One scale, separate X and Y scales, or a 2x2 matrix; the branches are tested in that order,
    // so only the first flag set is read.
    if (flags & kHaveScale) {
      c.XScale = c.YScale = r.F2Dot14();
    } else if (flags & kHaveXYScale) {
      c.XScale = r.F2Dot14();
      c.YScale = r.F2Dot14();
    } else if (flags & kHaveTwoByTwo) {
      c.XScale = r.F2Dot14();
      c.Scale01 = r.F2Dot14();
      c.Scale10 = r.F2Dot14();
      c.YScale = r.F2Dot14();
    }
    glyph.Components.push_back(c);
  } while ((flags & kMoreComponents) && !r.AtEnd());
  // An overrun drops all components, so a cut-off composite draws nothing rather than a partial
  // glyph.
  if (r.Overran()) glyph.Components.clear();
}

void TPDFTrueTypeParser::ReadPost(TReader& r) {
  if (!Seek(r, "post")) return;
  post_.Version = r.Fixed();
  post_.ItalicAngle = r.Fixed();
  post_.UnderlinePosition = r.S16();
  post_.UnderlineThickness = r.S16();
  post_.IsFixedPitch = r.U32();
  // Skips the four 32-bit memory-usage fields.
  r.Skip(16);
  // Names are sized to the glyph count before any format fills them, so names[i] stays in range
  // for i below glyphCount_.
  post_.GlyphNames.assign(glyphCount_, std::string());
  ReadPostNames(r);
  IndexGlyphNames();
}

void TPDFTrueTypeParser::IndexGlyphNames() {
  glyphNameIndex_.clear();
  // A later glyph overwrites an earlier one of the same name, so a duplicate name maps to its
  // highest index; empty names are indexed too.
  for (size_t i = 0; i < post_.GlyphNames.size(); ++i) glyphNameIndex_[post_.GlyphNames[i]] = static_cast<int>(i);
}

void TPDFTrueTypeParser::ReadPostNames(TReader& r) {
  auto& names = post_.GlyphNames;
  if (post_.Version == 1.0) {
    // Version 1 names glyphs in the standard Macintosh order, up to the smaller of the glyph count
    // and 258.
    for (size_t i = 0; i < std::min<size_t>(glyphCount_, kMacGlyphNames.size()); ++i) names[i] = kMacGlyphNames[i];
  } else if (post_.Version == 2.0) {
    // The name count is capped at the glyph count, so the writes into names and custom stay in
    // range.
    const uint16_t count = std::min<uint32_t>(r.U16(), glyphCount_);
    std::vector<int> custom(count, -1);
    int strings = 0;
    for (uint16_t i = 0; i < count; ++i) {
      const uint16_t index = r.U16();
      if (index <= kMacNamesLastIndex) names[i] = kMacGlyphNames[index];
      else custom[i] = index - kMacNamesLastIndex - 1;
      // Tracks how many custom strings must be read: a highest index of 260 needs 3.
      strings = std::max(strings, index - kMacNamesLastIndex);
    }
    std::vector<std::string> texts;
    // Each custom string is a length byte followed by that many bytes.
    for (int s = 0; s < strings && !r.AtEnd(); ++s) texts.push_back(r.Bytes(r.U8()));
    for (uint16_t i = 0; i < count; ++i)
      if (custom[i] >= 0) names[i] = custom[i] < static_cast<int>(texts.size()) ? texts[custom[i]] : "";
  } else if (post_.Version == 2.5) {
    const uint16_t count = std::min<uint32_t>(r.U16(), glyphCount_);
    for (int i = 0; i < count; ++i) {
      // Version 2.5 stores each glyph's Macintosh index as a signed offset from its own: e.g.
      // glyph 3 with offset 2 is named by Macintosh index 5.
      const int index = i + r.S8();
      if (index >= 1 && index <= kMacNamesLastIndex) names[i] = kMacGlyphNames[index];
    }
  } else if (post_.Version == 3.0) {
    // Version 3 carries no names; ReadCmap refills the list with empty names.
    names.clear();
  }
}

void TPDFTrueTypeParser::ReadCmap(TReader& r) {
  // Grows GlyphNames to at least glyphCount_ entries after post version 3 or a missing post table.
  if (post_.GlyphNames.size() < glyphCount_) post_.GlyphNames.resize(glyphCount_);
  const int index = FindTable("cmap");
  if (index < 0) return;
  const int64_t base = directory_[index].Offset;
  r.Seek(base);
  cmap_.Version = r.U16();
  cmap_.NumberOfTables = r.U16();
  for (int i = 0; i < cmap_.NumberOfTables && !r.AtEnd(); ++i) {
    TPDFTTEncodingRecord record;
    record.PlatformID = r.U16();
    record.EncodingID = r.U16();
    // Record offsets count from the cmap table's start.
    record.Offset = r.U32();
    cmap_.Records.push_back(std::move(record));
  }
  // Subtables are read only after all record headers, since each one seeks away from the header
  // list.
  for (auto& record : cmap_.Records) ReadCmapRecord(r, base, record);
}

void TPDFTrueTypeParser::ReadCmapRecord(TReader& r, int64_t cmapOffset, TPDFTTEncodingRecord& record) {
  r.Seek(cmapOffset + record.Offset);
  record.Format = r.U16();
  // Formats 12 and 13 carry 32-bit length fields, so they are parsed by ReadGroups before the
  // 16-bit length is read.
  if (record.Format == 12 || record.Format == 13) return ReadGroups(r, record);
  const uint16_t length = r.U16();
  record.Language = r.U16();
  if (record.Format == 0) {
    // Format 0 maps all 256 single-byte codes, one glyph byte each.
    for (int code = 0; code < 256; ++code) {
      record.Codes.push_back(static_cast<uint16_t>(code));
      record.GlyphIDs.push_back(r.U8());
    }
  } else if (record.Format == 4) {
    ReadFormat4(r, record, length);
  } else if (record.Format == 6) {
    // Format 6 maps count consecutive codes from first.
    const uint16_t first = r.U16();
    const uint16_t count = r.U16();
    for (int j = 0; j < count && !r.AtEnd(); ++j) {
      record.Codes.push_back(static_cast<uint16_t>(first + j));
      record.GlyphIDs.push_back(r.U16());
    }
  }
}

// Segments may overlap in a damaged font, so the codes mapped are capped.
void TPDFTrueTypeParser::ReadFormat4(TReader& r, TPDFTTEncodingRecord& record, uint16_t length) {
  // The table stores segCountX2, twice the segment count.
  const int segCount = r.U16() / 2;
  // Skips searchRange, entrySelector and rangeShift.
  r.Skip(6);
  std::vector<uint16_t> ends(segCount), starts(segCount), rangeOffsets(segCount);
  std::vector<int16_t> deltas(segCount);
  for (auto& v : ends) v = r.U16();
  // Skips the reserved pad between the end and start codes.
  r.Skip(2);
  for (auto& v : starts) v = r.U16();
  for (auto& v : deltas) v = r.S16();
  for (auto& v : rangeOffsets) v = r.U16();
  // The glyph id array's length is what the table length leaves after the 16 header bytes and 8
  // bytes per segment, halved, plus one; e.g. length 40 with 2 segments gives (40 - 16 - 16) / 2 +
  // 1 = 5.
  const auto idCount = static_cast<uint16_t>((static_cast<uint16_t>(length - segCount * 8 - 16) / 2) + 1);
  std::vector<uint16_t> ids(idCount);
  for (auto& v : ids) v = r.U16();
  for (int s = 0; s < segCount; ++s) {
    // Segments ending at 0xFFFF and those whose end lies below their start are skipped.
    if (ends[s] == 0xFFFF || ends[s] < starts[s]) continue;
    for (uint32_t c = starts[s]; c <= ends[s]; ++c) {
      if (record.Codes.size() >= limits::kMaxTrueTypeCmapCodes) return;
      uint16_t glyph = 0;
      if (rangeOffsets[s] == 0) {
        glyph = static_cast<uint16_t>(c + deltas[s]);
      } else {
        // idRangeOffset counts from the segment's own rangeOffset word into the id array: e.g.
        // with 2 segments, segment 0, rangeOffset 4 and c at its start, 2 + 0 - 2 gives ids[0].
        const int64_t at = rangeOffsets[s] / 2 + (int64_t{c} - starts[s]) - (segCount - s);
        glyph = at >= 0 && at < static_cast<int64_t>(ids.size()) ? ids[at] : 0;
        // The delta is added only to a nonzero id and wraps at 65536.
        if (glyph != 0) glyph = static_cast<uint16_t>(glyph + deltas[s]);
      }
      record.Codes.push_back(static_cast<uint16_t>(c));
      record.GlyphIDs.push_back(glyph);
    }
  }
}

void TPDFTrueTypeParser::ReadGroups(TReader& r, TPDFTTEncodingRecord& record) {
  // Skips the reserved, length and language fields.
  r.Skip(10);  // reserved, length, language
  const uint32_t groups = r.U32();
  for (uint32_t k = 0; k < groups && !r.AtEnd(); ++k) {
    const uint32_t first = r.U32(), last = r.U32(), glyph = r.U32();
    // A 64-bit loop counter keeps a range ending at 0xFFFFFFFF from wrapping forever; the code cap
    // ends very large ranges.
    for (uint64_t c = first; c <= last; ++c) {
      if (record.Codes.size() >= limits::kMaxTrueTypeCmapCodes) return;
      record.Codes.push_back(static_cast<uint32_t>(c));
      // Format 12 steps the glyph with each code, format 13 maps the whole range to one glyph.
      record.GlyphIDs.push_back(static_cast<uint16_t>(record.Format == 12 ? glyph + (c - first) : glyph));
    }
  }
}

// Scales font units to a 1000-unit em and truncates toward zero: e.g. 1024 at a 2048 em gives 500.
int32_t TPDFTrueTypeParser::Scaled(int64_t value) const {
  return static_cast<int32_t>(value * 1000 / header_.UnitsPerEm);
}

void TPDFTrueTypeParser::ReadHhea(TReader& r) {
  // An hhea whose version is not 1.0 is ignored.
  if (!Seek(r, "hhea") || r.U32() != 0x00010000) return;
  ascender_ = Scaled(r.S16());
  descender_ = Scaled(r.S16());
  lineGap_ = Scaled(r.S16());
  advanceWidthMax_ = Scaled(r.U16());
  minLeftSideBearing_ = Scaled(r.S16());
  minRightSideBearing_ = Scaled(r.S16());
  xMaxExtent_ = Scaled(r.S16());
  // The caret values stay in font units, unscaled.
  caretSlopeRise_ = r.S16();
  caretSlopeRun_ = r.S16();
  caretOffset_ = r.S16();
  // Skips the four reserved values and metricDataFormat.
  r.Skip(10);  // four reserved values, metricDataFormat
  numberOfHMetrics_ = r.U16();
}

void TPDFTrueTypeParser::ReadHmtx(TReader& r) {
  if (numberOfHMetrics_ <= 0 || !Seek(r, "hmtx")) return;
  for (int i = 0; i < numberOfHMetrics_; ++i) {
    // Advances are scaled to the 1000-unit em; bearings stay in font units.
    widths_.AdvanceWidths.push_back(static_cast<uint16_t>(Scaled(r.U16())));
    leftSideBearings_.push_back(r.S16());
  }
  // Glyphs past the metrics keep the last advance but have bearings of their own.
  for (int64_t i = numberOfHMetrics_; i < int64_t{glyphCount_} && !r.AtEnd(); ++i) leftSideBearings_.push_back(r.S16());
}

int32_t TPDFTrueTypeParser::GetLeftSideBearing(int64_t glyphIndex) const {
  // Bearings outside the loaded range give 0.
  if (glyphIndex < 0 || glyphIndex >= static_cast<int64_t>(leftSideBearings_.size())) return 0;
  return leftSideBearings_[glyphIndex];
}

int64_t TPDFTrueTypeParser::GetCFFOffset() const {
  const int index = FindTable("CFF ");
  // 0 when the font has no CFF table.
  return index < 0 ? 0 : directory_[index].Offset;
}

uint32_t TPDFTrueTypeParser::GetGlyphCount() const {
  // Without glyf the count is maxp's; with it, the size glyphs_ was given, which is the same
  // count.
  return FindTable("glyf") < 0 ? glyphCount_ : static_cast<uint32_t>(glyphs_.size());
}

// By reference: drawing asks for each glyph, composites for every part.
// glyphs_ keeps its size once loaded, so references stay valid.
const TPDFTTglyfTable& TPDFTrueTypeParser::GetGlyph(int64_t index) const {
  static const TPDFTTglyfTable kNoGlyph;
  if (index < 0 || index >= static_cast<int64_t>(glyphs_.size())) return kNoGlyph;
  const auto at = static_cast<size_t>(index);
  // Parsed on first request, then served from the cache.
  if (!glyphRead_[at]) ReadGlyphAt(at);
  return glyphs_[at];
}

bool TPDFTrueTypeParser::HasOutline(int64_t index) const {
  // Asking parses the glyph if it has not been read.
  const TPDFTTglyfTable& glyph = GetGlyph(index);
  return glyph.ContourCount > 0 || !glyph.Components.empty();
}

int TPDFTrueTypeParser::FindEncoding(uint16_t platformID, uint16_t encodingID) const {
  // Searches from the last record, so a later duplicate platform and encoding pair wins.
  for (int i = static_cast<int>(cmap_.Records.size()) - 1; i >= 0; --i)
    if (cmap_.Records[i].PlatformID == platformID && cmap_.Records[i].EncodingID == encodingID) return i;
  return -1;
}

int TPDFTrueTypeParser::FindUnicodeEncoding() const {
  // Prefers Windows Unicode BMP (3, 1), then Windows full Unicode (3, 10), then the last
  // Unicode-platform record.
  for (const uint16_t encoding : {1, 10})
    if (const int record = FindEncoding(3, encoding); record >= 0) return record;
  for (int i = static_cast<int>(cmap_.Records.size()) - 1; i >= 0; --i)
    if (cmap_.Records[i].PlatformID == 0) return i;
  return -1;
}

TPDFTTEncodingRecord TPDFTrueTypeParser::GetEncoding(int index) const {
  // Returns a copy; an out-of-range index gives an empty record.
  if (index < 0 || index >= static_cast<int>(cmap_.Records.size())) return {};
  return cmap_.Records[index];
}

int TPDFTrueTypeParser::IndexOfGlyphName(std::string_view name) const {
  const auto found = glyphNameIndex_.find(std::string(name));
  return found == glyphNameIndex_.end() ? -1 : found->second;
}

int32_t TPDFTrueTypeParser::GetAdvanceWidth(int64_t glyphIndex) const {
  const auto& w = widths_.AdvanceWidths;
  if (w.empty()) return kWidthWithoutMetrics;
  // Glyphs past the metrics take the last advance; e.g. with 3 advances, glyph 7 gets the third.
  if (glyphIndex < 0 || glyphIndex >= static_cast<int64_t>(w.size())) return w.back();
  return w[glyphIndex];
}

int TPDFTrueTypeParser::FindTable(std::string_view tagText) const {
  // The first entry with the tag wins; later duplicates are never used.
  for (size_t i = 0; i < directory_.size(); ++i)
    if (directory_[i].TagText == tagText) return static_cast<int>(i);
  return -1;
}

}  // namespace orv::pdx
