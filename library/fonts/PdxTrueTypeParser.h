#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orv::pdx {

struct TPDFTTDirectoryEntry {
  uint32_t Tag = 0;
  std::string TagText;
  uint32_t Checksum = 0;
  int64_t Offset = 0;  // from the start of the data, less the collection correction
  uint32_t Length = 0;
};

struct TPDFTTComponent {
  uint32_t Flags = 0;
  uint32_t GlyphIndex = 0;
  int32_t Argument1 = 0;
  int32_t Argument2 = 0;
  double XScale = 1, YScale = 1, Scale01 = 0, Scale10 = 0;
};

struct TPDFTTPoint {
  int32_t X = 0;
  int32_t Y = 0;
};

struct TPDFTTglyfTable {
  int32_t ContourCount = 0;  // 0 for an empty or composite glyph
  int32_t XMin = 0, YMin = 0, XMax = 0, YMax = 0;
  std::vector<uint16_t> ContourEnds;  // rising, the last one Points.size() - 1
  std::vector<TPDFTTPoint> Points;  // absolute, font units
  std::vector<uint8_t> PointFlags;  // bit 0: on the curve
  std::vector<TPDFTTComponent> Components;
};

struct TPDFTTEncodingRecord {
  uint16_t PlatformID = 0;
  uint16_t EncodingID = 0;
  uint32_t Offset = 0;
  uint16_t Language = 0;
  uint16_t Format = 0;
  std::vector<uint32_t> Codes;
  std::vector<uint16_t> GlyphIDs;  // GlyphIDs[i] is the glyph of Codes[i]
};

struct TPDFTTcmapTable {
  uint16_t Version = 0;
  uint16_t NumberOfTables = 0;
  std::vector<TPDFTTEncodingRecord> Records;
};

struct TPDFTTpostTable {
  double Version = 0;
  double ItalicAngle = 0;
  int32_t UnderlinePosition = 0;
  int32_t UnderlineThickness = 0;
  uint32_t IsFixedPitch = 0;
  std::vector<std::string> GlyphNames;
};

struct TPDFTThmtxTable {
  std::vector<uint16_t> AdvanceWidths;  // per 1000 units of the em
};

// The head values.
struct TPDFTTHeader {
  double Version = 0;
  double FontRevision = 0;
  int16_t Flags = 0;
  uint16_t UnitsPerEm = 2048;
  uint32_t Created = 0, Modified = 0;
  int32_t XMin = 0, YMin = 0, XMax = 0, YMax = 0;
  int16_t MacStyle = 0;
  int32_t IndexToLocFormat = 0;
  int32_t GlyphDataFormat = 0;
};

// A TrueType or OpenType font program: its tables read once, on loading,
// its glyphs each when first asked for (a face of tens of thousands of
// glyphs draws a page with a few hundred). The parser keeps its own copy of
// the bytes. Damage leaves tables and glyphs empty; nothing throws. Reading
// a glyph changes what the parser holds: one parser serves one thread.
class TPDFTrueTypeParser {
 public:
  // A collection ("ttcf") loads the face whose PostScript name is faceName,
  // else its first face.
  void LoadFromString(std::string data, std::string_view faceName = {});

  // Subtracted from every table offset: a face inside a collection read
  // from its own table directory onwards.
  void SetCollectionCorrection(int64_t correction) { collectionCorrection_ = correction; }

  // The "CFF " table's offset, 0 when there is none.
  int64_t GetCFFOffset() const;
  uint32_t GetGlyphCount() const;
  // An index outside the glyphs gives an empty glyph. The reference stays
  // valid as long as the parser.
  const TPDFTTglyfTable& GetGlyph(int64_t index) const;
  // The glyph has contours or components.
  bool HasOutline(int64_t index) const;
  const TPDFTTHeader& GetHeader() const { return header_; }
  // A font engine takes the program: its head gives an em of 16 to 16384
  // units. A missing head counts as readable here.
  bool Readable() const { return !emOutOfRange_; }
  // The last record with both IDs, -1 when none.
  int FindEncoding(uint16_t platformID, uint16_t encodingID) const;
  TPDFTTEncodingRecord GetEncoding(int index) const;
  // The Unicode record: (3,1), else (3,10), else the last of platform 0;
  // -1 when none.
  int FindUnicodeEncoding() const;
  size_t GetGlyphNameCount() const { return post_.GlyphNames.size(); }
  // The last glyph of that exact name, -1 when none.
  int IndexOfGlyphName(std::string_view name) const;
  // The last width for an index past the widths; 750 without widths.
  int32_t GetAdvanceWidth(int64_t glyphIndex) const;
  int FindTable(std::string_view tagText) const;
  // The hmtx left side bearing in font units (0 without one).
  int32_t GetLeftSideBearing(int64_t glyphIndex) const;

  // The bytes loaded, which table offsets count into.
  std::string_view Data() const { return data_; }
  const std::vector<TPDFTTDirectoryEntry>& Directory() const { return directory_; }
  const TPDFTTpostTable& Post() const { return post_; }
  const TPDFTTcmapTable& Cmap() const { return cmap_; }
  int32_t Ascender() const { return ascender_; }
  int32_t Descender() const { return descender_; }
  int32_t NumberOfHMetrics() const { return numberOfHMetrics_; }

 private:
  class TReader;

  // Leaves the reader at the chosen face's table directory; false when the
  // collection holds no face.
  static bool SeekCollectionFace(TReader& r, std::string_view faceName);
  static std::string FacePostScriptName(TReader& r, int64_t faceOffset);
  void ReadDirectory(TReader& r);
  bool Seek(TReader& r, std::string_view tag) const;
  void ReadHead(TReader& r);
  void ReadMaxp(TReader& r);
  int64_t HeldBytes(const TPDFTTDirectoryEntry& table, int64_t dataSize) const;
  void ReadLoca(TReader& r);
  void ReadGlyf(TReader& r);
  void ReadGlyphAt(size_t index) const;
  void ReadGlyph(TReader& r, TPDFTTglyfTable& glyph) const;
  static bool ReadContourEnds(TReader& r, std::vector<uint16_t>& ends, int contours);
  void ReadSimpleGlyph(TReader& r, TPDFTTglyfTable& glyph, int contours) const;
  static void ReadComponents(TReader& r, TPDFTTglyfTable& glyph);
  void ReadPost(TReader& r);
  void ReadPostNames(TReader& r);
  void IndexGlyphNames();
  void ReadCmap(TReader& r);
  void ReadCmapRecord(TReader& r, int64_t cmapOffset, TPDFTTEncodingRecord& record);
  void ReadFormat4(TReader& r, TPDFTTEncodingRecord& record, uint16_t length);
  // Groups of codes: format 12 maps each code to its own glyph, format 13
  // every code of a group to one glyph.
  void ReadGroups(TReader& r, TPDFTTEncodingRecord& record);
  void ReadHhea(TReader& r);
  void ReadHmtx(TReader& r);
  int32_t Scaled(int64_t value) const;

  double sfntVersion_ = 0;
  uint16_t numTables_ = 0, searchRange_ = 0, entrySelector_ = 0, rangeShift_ = 0;
  std::vector<TPDFTTDirectoryEntry> directory_;
  bool emOutOfRange_ = false;
  uint32_t glyphCount_ = 0;
  TPDFTTHeader header_;
  std::string data_;
  std::vector<int64_t> glyphOffsets_;
  int64_t glyfStart_ = 0, glyfEnd_ = 0;  // glyf's place in data_, its end counted from its start
  // Read as asked for: a glyph's entry stays empty until glyphRead_ says so.
  mutable std::vector<TPDFTTglyfTable> glyphs_;
  mutable std::vector<bool> glyphRead_;
  mutable size_t pointBudget_ = 0;  // points the glyphs may still hold
  TPDFTTpostTable post_;
  // Name to its last glyph: drawing looks names up once per glyph.
  std::unordered_map<std::string, int> glyphNameIndex_;
  TPDFTTcmapTable cmap_;
  int32_t ascender_ = 0, descender_ = 0, lineGap_ = 0, advanceWidthMax_ = 0;
  int32_t minLeftSideBearing_ = 0, minRightSideBearing_ = 0, xMaxExtent_ = 0;
  int32_t caretSlopeRise_ = 0, caretSlopeRun_ = 0, caretOffset_ = 0;
  int32_t numberOfHMetrics_ = 0;
  TPDFTThmtxTable widths_;
  std::vector<int16_t> leftSideBearings_;
  int64_t collectionCorrection_ = 0;
};

}  // namespace orv::pdx
