/*
 * Builds the big-endian bytes of sfnt test fonts. TBigEndian appends integers high byte first and
 * returns itself so calls chain. Table builders give head, maxp, hhea, name, cmap format 4, and
 * glyf with its loca. BuildSfnt lays the tables behind a table directory, and BuildCollection
 * joins faces from BuildSfnt into a "ttcf" collection, moving each face's table offsets to its
 * place in the file. FontOf puts the pieces together for a one-call font.
 */
#include "SfntBuilder.h"

#include <cmath>

namespace orvtest {

// Only the low 8 bits are kept, so U16 and U32 can pass wide values and have each call cut its own
// byte.
TBigEndian& TBigEndian::U8(uint32_t v) {
  bytes_.push_back(static_cast<char>(v));
  return *this;
}
TBigEndian& TBigEndian::U16(uint32_t v) { return U8(v >> 8).U8(v); }
TBigEndian& TBigEndian::U32(uint32_t v) { return U16(v >> 16).U16(v); }
// Rounds v × 16384 and keeps 16 bits of two's complement, so 0.5 becomes 0x2000 and -1 becomes
// 0xC000.
TBigEndian& TBigEndian::F2Dot14(double v) { return U16(static_cast<uint32_t>(std::lround(v * 16384)) & 0xFFFF); }
TBigEndian& TBigEndian::Raw(const std::string& bytes) {
  bytes_ += bytes;
  return *this;
}

std::string BuildSfnt(const std::vector<std::pair<std::string, std::string>>& tables, uint32_t version) {
  TBigEndian out;
  // A 12-byte header: version, table count, and zero search fields.
  out.U32(version).U16(static_cast<uint32_t>(tables.size())).U16(0).U16(0).U16(0);
  // Table data starts after the 12-byte header and one 16-byte record per table; each record's
  // checksum is written as 0.
  uint32_t offset = 12 + 16 * static_cast<uint32_t>(tables.size());
  std::string body;
  for (const auto& [tag, data] : tables) {
    out.Raw(tag).U32(0).U32(offset + static_cast<uint32_t>(body.size())).U32(static_cast<uint32_t>(data.size()));
    body += data;
    // Pads each table to a 4-byte boundary, so a 6-byte table is followed by 2 zero bytes and the
    // next offset stays aligned.
    body.append((4 - body.size() % 4) % 4, '\0');
  }
  return out.Raw(body).Bytes();
}

std::string BuildCollection(const std::vector<std::string>& faces) {
  TBigEndian header;
  header.Raw("ttcf").U32(0x00010000).U32(static_cast<uint32_t>(faces.size()));
  std::string body;
  // The collection header is 12 bytes plus one 4-byte face offset per face; two faces put the
  // first face at byte 20.
  const auto start = static_cast<uint32_t>(12 + 4 * faces.size());
  for (const std::string& face : faces) {
    const auto at = start + static_cast<uint32_t>(body.size());
    header.U32(at);
    std::string moved = face;
    // Reads the table count from bytes 4 and 5 of a face, so each face must be a whole BuildSfnt
    // result.
    const size_t tables = static_cast<uint8_t>(face[4]) << 8 | static_cast<uint8_t>(face[5]);
    for (size_t entry = 0; entry < tables; ++entry) {
      // Each 16-byte directory record holds its table offset at byte 8.
      const size_t field = 12 + 16 * entry + 8;
      uint32_t offset = 0;
      for (size_t i = 0; i < 4; ++i) offset = offset << 8 | static_cast<uint8_t>(face[field + i]);
      // Offsets in a face count from the face's own start; in a collection they count from the
      // file's start, so the face's position is added.
      moved.replace(field, 4, TBigEndian().U32(offset + at).Bytes());
    }
    body += moved;
  }
  return header.Raw(body).Bytes();
}

std::string NameTable(const std::string& postScriptName) {
  TBigEndian t;
  // One record follows the 6-byte header, so the string starts at 18. It is platform 3, encoding
  // 1, name ID 6, two bytes per character.
  t.U16(0).U16(1).U16(6 + 12).U16(3).U16(1).U16(0x409).U16(6).U16(2 * postScriptName.size()).U16(0);
  // Each byte becomes a 16-bit code unit with a zero high byte, so only single-byte characters
  // come out as they were.
  for (const char c : postScriptName) t.U16(static_cast<uint8_t>(c));
  return t.Bytes();
}

std::string HeadTable(uint32_t unitsPerEm, int indexToLocFormat) {
  TBigEndian t;
  // Writes version, revision, a zero checksum adjustment, the head magic number, zero flags and
  // the units per em.
  t.U32(0x00010000).U32(0x00010000).U32(0).U32(0x5F0F3CF5).U16(0).U16(unitsPerEm);
  t.U32(0).U32(0).U32(0).U32(0);                    // created, modified
  t.U16(0).U16(0).U16(0).U16(0).U16(0).U16(0);  // box, macStyle, lowestRecPPEM
  // Writes the direction hint 2, then the loca format given, then glyph data format 0.
  t.U16(2).U16(indexToLocFormat).U16(0);
  return t.Bytes();
}

// Version 0.5 maxp, which carries only the glyph count.
std::string MaxpTable(uint32_t glyphs) { return TBigEndian().U32(0x00005000).U16(glyphs).Bytes(); }

std::string HheaTable(int ascender, int numberOfHMetrics) {
  TBigEndian t;
  // Ascender is masked to 16 bits so a negative value is stored as two's complement. The 1 is the
  // caret slope rise, for an upright caret.
  t.U32(0x00010000).U16(ascender & 0xFFFF).U16(0).U16(0).U16(0).U16(0).U16(0).U16(0).U16(1).U16(0).U16(0);
  for (int i = 0; i < 5; ++i) t.U16(0);
  t.U16(numberOfHMetrics);
  return t.Bytes();
}

// Every coordinate as a 16-bit delta.
std::string SimpleGlyph(const std::vector<int>& contourEnds, const std::vector<TFixturePoint>& points) {
  TBigEndian t;
  t.U16(static_cast<uint32_t>(contourEnds.size())).U16(0).U16(0).U16(0).U16(0);
  for (const int end : contourEnds) t.U16(end);
  t.U16(0);
  // A flag of 1 marks an on-curve point, and 0 an off-curve one; no short or repeat bits are set,
  // so every x and y below is a full signed 16-bit delta.
  for (const auto& p : points) t.U8(p.on ? 1 : 0);
  int last = 0;
  for (const auto& p : points) {
    // Deltas run from the previous point, starting at 0, so x values 10 and 30 are stored as 10
    // and 20.
    t.U16((p.x - last) & 0xFFFF);
    last = p.x;
  }
  last = 0;
  for (const auto& p : points) {
    t.U16((p.y - last) & 0xFFFF);
    last = p.y;
  }
  return t.Bytes();
}

std::string CompositeGlyph(const std::vector<TFixtureComponent>& components) {
  TBigEndian t;
  // 0xFFFF is -1 contours, marking a composite, with a zero bounding box.
  t.U16(0xFFFF).U16(0).U16(0).U16(0).U16(0);
  for (size_t i = 0; i < components.size(); ++i) {
    const auto& c = components[i];
    // The more-components bit goes on every component but the last, which ends the list.
    const uint32_t more = i + 1 < components.size() ? 0x20 : 0;
    const uint32_t scale = c.scale != 0 ? 0x08 : 0;
    // Word-sized arguments that are x and y offsets; a scale of 0 writes no scale field, leaving
    // the component unscaled.
    t.U16(0x0001 | 0x0002 | more | scale).U16(c.glyph).U16(c.dx & 0xFFFF).U16(c.dy & 0xFFFF);
    if (scale) t.F2Dot14(c.scale);
  }
  return t.Bytes();
}

std::pair<std::string, std::string> GlyfAndLoca(const std::vector<std::string>& glyphs) {
  std::string glyf;
  TBigEndian loca;
  for (const auto& g : glyphs) {
    // Long loca entries, one per glyph plus a final end offset; an empty glyph string gives two
    // equal offsets, a glyph with no outline.
    loca.U32(static_cast<uint32_t>(glyf.size()));
    glyf += g;
    glyf.append((4 - glyf.size() % 4) % 4, '\0');
  }
  loca.U32(static_cast<uint32_t>(glyf.size()));
  return {glyf, loca.Bytes()};
}

std::string CmapTable(const std::vector<std::pair<std::pair<int, int>, std::vector<TFixtureRange>>>& records) {
  TBigEndian head;
  head.U16(0).U16(static_cast<uint32_t>(records.size()));
  std::string subtables;
  const uint32_t base = 4 + 8 * static_cast<uint32_t>(records.size());
  for (const auto& [ids, ranges] : records) {
    head.U16(ids.first).U16(ids.second).U32(base + static_cast<uint32_t>(subtables.size()));
    // One segment per range plus the closing 0xFFFF segment that format 4 requires.
    const uint32_t segments = static_cast<uint32_t>(ranges.size()) + 1;
    TBigEndian s;
    // Writes format 4, a length of 16 fixed bytes plus 8 per segment, language 0, the segment
    // count times 2, and zero search fields.
    s.U16(4).U16(16 + segments * 8).U16(0).U16(segments * 2).U16(0).U16(0).U16(0);
    for (const auto& r : ranges) s.U16(r.last);
    // The closing segment ends at 0xFFFF and is followed by the zero reserved pad.
    s.U16(0xFFFF).U16(0);
    for (const auto& r : ranges) s.U16(r.first);
    s.U16(0xFFFF);
    // The delta is the first glyph minus the first code, mod 65536; codes 65 to 90 starting at
    // glyph 3 store 0xFFC2.
    for (const auto& r : ranges) s.U16((r.glyphOfFirst - r.first) & 0xFFFF);
    // A delta of 1 sends code 0xFFFF to glyph 0.
    s.U16(1);
    // Every range offset is 0, so every code maps by its segment's delta alone.
    for (size_t i = 0; i < segments; ++i) s.U16(0);
    subtables += s.Bytes();
  }
  return head.Raw(subtables).Bytes();
}

std::string FontOf(const std::vector<std::string>& glyphs, const std::string& cmap) {
  const auto [glyf, loca] = GlyfAndLoca(glyphs);
  // The tables are head, maxp sized to the glyph list, then loca and glyf from GlyfAndLoca.
  std::vector<std::pair<std::string, std::string>> tables{{"head", HeadTable(1000)},
                                                          {"maxp", MaxpTable(static_cast<uint32_t>(glyphs.size()))},
                                                          {"loca", loca},
                                                          {"glyf", glyf}};
  // An empty cmap string leaves the cmap table out of the font entirely.
  if (!cmap.empty()) tables.emplace_back("cmap", cmap);
  return BuildSfnt(tables);
}

}  // namespace orvtest
