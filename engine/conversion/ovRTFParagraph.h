#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "GraphicsTypes.h"
#include "ovRTFElement.h"
#include "ovWriterClasses.h"

namespace orv {

class TovRTFHeader;

// One run of text of a paragraph. Lengths in pixels.
struct TovTextItem {
  int FontIndex = 0;
  int ColorIndex = 0;
  std::u16string Text;
  TFontStyles Style = 0;
  int Size = 0;  // points
  int Charset = 0;
  double CharSpacing = 0;
  double TabPosition = 0;  // 0: no tab
  bool Bookmarked = false;
  std::u16string BookmarkName;
};

using TovTextItems = std::vector<TovTextItem>;

// The content of a paragraph: its formatting and its runs.
class TovParagraphItem {
 public:
  void AddRun(const std::u16string& text, int fontIndex, int colorIndex, TFontStyles style, int size, int charset,
              double charSpacing, double tabPosition);
  void AddBookmarkedRun(const std::u16string& text, int fontIndex, int colorIndex, TFontStyles style, int size,
                        int charset, double charSpacing, double tabPosition, const std::u16string& bookmarkName);
  void SetTextFormatting(const TovTextFormatting& formatting) { formatting_.Assign(formatting); }
  const TovTextFormatting& TextFormatting() const { return formatting_; }
  const TovTextItems& Runs() const { return runs_; }

 private:
  TovTextFormatting formatting_;
  TovTextItems runs_;
};

inline constexpr uint8_t kParagraphInTable = 2;
inline constexpr uint8_t kParagraphListItem = 4;

class TovRTFParagraph : public TovRTFElement {
 public:
  // The header must outlive the paragraph. styleIndex -1: no style.
  TovRTFParagraph(TovRTFHeader& header, uint8_t flags, int styleIndex);

  uint8_t GetElementType() const override { return 4; }
  void SetListIndex(int index) { listIndex_ = index; }
  TovParagraphItem& Item() { return item_; }
  bool InTable() const { return (flags_ & kParagraphInTable) != 0; }

  // CR LF, the paragraph, CR LF; empty when the text cannot be built.
  std::string WriteTo() override;

 private:
  std::string Properties() const;
  std::string Opening() const;
  std::string RunText(const TovTextItem& run) const;

  TovParagraphItem item_;
  uint8_t flags_;
  TovRTFHeader* header_;
  int styleIndex_;
  int listIndex_ = -1;
};

}  // namespace orv
