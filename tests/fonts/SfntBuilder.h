#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Small TrueType programs put together table by table, for parser and
// rasterizer fixtures.
namespace orvtest {

class TBigEndian {
 public:
  TBigEndian& U8(uint32_t v);
  TBigEndian& U16(uint32_t v);
  TBigEndian& U32(uint32_t v);
  TBigEndian& F2Dot14(double v);
  TBigEndian& Raw(const std::string& bytes);
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

struct TFixturePoint {
  int x, y;
  bool on;
};

// A font of the tables in the order given (tags of four characters).
std::string BuildSfnt(const std::vector<std::pair<std::string, std::string>>& tables,
                      uint32_t version = 0x00010000);
// A collection ("ttcf") of fonts made by BuildSfnt, their table offsets
// moved to count from the start of the collection.
std::string BuildCollection(const std::vector<std::string>& faces);
std::string HeadTable(uint32_t unitsPerEm, int indexToLocFormat = 1);
// A name table holding only the PostScript name (ID 6), as Windows writes it.
std::string NameTable(const std::string& postScriptName);
std::string MaxpTable(uint32_t glyphs);
std::string HheaTable(int ascender, int numberOfHMetrics);
std::string SimpleGlyph(const std::vector<int>& contourEnds, const std::vector<TFixturePoint>& points);
struct TFixtureComponent {
  int glyph;
  int dx = 0, dy = 0;
  double scale = 0;  // 0: none
};
std::string CompositeGlyph(const std::vector<TFixtureComponent>& components);
// glyf and loca (long offsets) for the glyphs.
std::pair<std::string, std::string> GlyfAndLoca(const std::vector<std::string>& glyphs);
// A cmap of format 4 records (platform, encoding, {first code, glyph of first}) mapping consecutive codes.
struct TFixtureRange {
  int first, last, glyphOfFirst;
};
std::string CmapTable(const std::vector<std::pair<std::pair<int, int>, std::vector<TFixtureRange>>>& records);
// A font of the glyphs with 1000 units per em, its cmap and no names.
std::string FontOf(const std::vector<std::string>& glyphs, const std::string& cmap = {});

}  // namespace orvtest
