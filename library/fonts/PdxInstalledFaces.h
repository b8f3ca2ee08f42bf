#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "GraphicsTypes.h"
#include "PdxTrueTypeParser.h"
#include "PdxVerticalForms.h"

namespace orv::pdx {

// One installed face as read: the family and style it was read for (Arial
// when the face asked for is missing or above the size cap), its tables,
// and the vertical forms of its GSUB table.
struct TPdxInstalledFace {
  TFont Font;
  TPDFTrueTypeParser Parser;
  TPdxVerticalForms VerticalForms;

  // PostScript outlines, which the CFF decoder draws from Parser.Data().
  bool IsCFF() const { return Parser.GetCFFOffset() > 0 && !Parser.Data().empty(); }
};

// The installed faces the pages of one document draw with. A face is found,
// read and its tables parsed on its first request only, its glyphs as they
// are drawn: a Chinese face of 12 MB serves every font and page that falls
// back on it. Kept by the caller for as long as the document's pages are
// drawn; one thread at a time.
class TPdxInstalledFaces {
 public:
  // The face for the family and style; never null. The face lives as long
  // as the last holder.
  std::shared_ptr<const TPdxInstalledFace> Face(const TFont& font);

 private:
  std::map<std::pair<std::string, TFontStyles>, std::shared_ptr<const TPdxInstalledFace>> faces_;
};

}  // namespace orv::pdx
