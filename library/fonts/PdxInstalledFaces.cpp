/*
 * Finds, reads and caches installed faces by family and style, so each is read once however many
 * fonts and pages draw with it. Face looks up the cache and, on a miss, calls ReadFace, which
 * loads the font's bytes, falls back to Arial when they are empty or over the size cap, parses the
 * tables, and takes vertical forms from GSUB for faces without CFF outlines.
 */
#include "PdxInstalledFaces.h"

#include <span>

#include "Limits.h"
#include "PdxInstalledFontData.h"

namespace orv::pdx {

namespace {

TPdxVerticalForms GsubVerticalForms(const TPDFTrueTypeParser& parser) {
  const int table = parser.FindTable("GSUB");
  if (table < 0) return {};
  const TPDFTTDirectoryEntry& gsub = parser.Directory()[static_cast<size_t>(table)];
  const std::string_view data = parser.Data();
  // A GSUB whose range runs past the font data gives no vertical forms.
  if (gsub.Offset < 0 || static_cast<uint64_t>(gsub.Offset) + gsub.Length > data.size()) return {};
  const auto bytes = std::span(reinterpret_cast<const uint8_t*>(data.data()), data.size());
  return ReadVerticalForms(bytes.subspan(static_cast<size_t>(gsub.Offset), gsub.Length)).Forms;
}


std::shared_ptr<const TPdxInstalledFace> ReadFace(const TFont& font) {
  auto face = std::make_shared<TPdxInstalledFace>();
  face->Font = font;
  TInstalledFontData installed = ReadInstalledFontData(font);
  if (installed.Size > limits::kMaxInstalledFontSize || installed.Size == 0) {
    face->Font.Name = "Arial";
    installed = ReadInstalledFontData(face->Font);
    // A zero collection size gives the fallback a correction of zero.
    installed.CollectionSize = 0;
  }
  // A face at the cap itself is not read, and keeps its name.
  if (installed.Size == 0 || installed.Size >= limits::kMaxInstalledFontSize) return face;
  // A face inside a collection is read from its own table directory on.
  face->Parser.SetCollectionCorrection(
      installed.CollectionSize == 0 ? 0 : static_cast<int64_t>(installed.CollectionSize - installed.Size));
  face->Parser.LoadFromString(std::move(installed.Data));
  if (!face->IsCFF()) face->VerticalForms = GsubVerticalForms(face->Parser);
  return face;
}

}  // namespace

std::shared_ptr<const TPdxInstalledFace> TPdxInstalledFaces::Face(const TFont& font) {
  // operator[] inserts an empty entry on the first request; a face that failed to read is still
  // stored, so later requests do not read it again.
  std::shared_ptr<const TPdxInstalledFace>& face = faces_[{font.Name, font.Style}];
  if (!face) face = ReadFace(font);
  return face;
}

}  // namespace orv::pdx
