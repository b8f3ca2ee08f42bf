#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "GraphicsTypes.h"
#include "RandomSource.h"
#include "ovRTFElement.h"
#include "ovStyleManager.h"

namespace orv {

// One list definition of the list table: nine levels of the same format.
class TovRTFList : public TovRTFElement {
 public:
  // The random source draws the template identifiers; it must outlive the list.
  explicit TovRTFList(TRandomSource& random) : random_(&random) {}

  void SetStartNumber(int value) { startNumber_ = nextNumber_ = value; }
  // A reader numbers every paragraph that names the list in turn.
  void CountItem() { ++nextNumber_; }
  // What a new list must match to go on in this one: a bullet list the
  // same bullet, a numbered list the format and as first number the one
  // this list gives next.
  using TKey = std::tuple<uint8_t, uint8_t, uint8_t, char16_t, int, int>;
  TKey Key() const;
  void SetName(const std::string& value) { name_ = value; }
  const std::string& Name() const { return name_; }
  // 0 tab, 1 space, 2 nothing after the number.
  void SetFollow(uint8_t value) { follow_ = value; }
  // RTF \levelnfc; 23 is a bullet.
  void SetNumberFormat(uint8_t value) { numberFormat_ = value; }
  // Index 0 to 4 into the justification digits "02100".
  void SetJustification(uint8_t value) { justification_ = value; }
  void SetBulletChar(char16_t value) { bulletChar_ = value; }
  void SetBulletFontIndex(int value) { bulletFontIndex_ = value; }
  // \listid: unique within the document so readers keep lists apart.
  void SetListId(int value) { listId_ = value; }
  int ListId() const { return listId_; }

  std::string WriteTo() override;

 private:
  std::string LevelText(int level);

  TRandomSource* random_;
  int startNumber_ = 1;
  int nextNumber_ = 1;
  std::string name_;
  uint8_t follow_ = 0;
  uint8_t numberFormat_ = 0;
  uint8_t justification_ = 0;
  char16_t bulletChar_ = 0;
  int bulletFontIndex_ = 0;
  int listId_ = 0;
};

// The RTF character set of the fonts of a document whose code page is not
// 1252 (0 for an unlisted code page).
int CharsetOfCodePage(int codePage);

// The header of the document: code page, font, colour, style and list
// tables. Hands out the indexes the body refers to.
class TovRTFHeader : public TovRTFElement {
 public:
  // Both must outlive the header.
  TovRTFHeader(TovStyleManager& styles, TRandomSource& random);

  uint8_t GetElementType() const override { return 1; }

  // Position in the colour table + 1 (0 is the automatic colour).
  int AddColor(TColor color);
  // Position in the font table.
  int AddFont(const TFont& font);
  int AddParagraphStyle(const TFont& font, int color, const std::string& name);
  int AddNumberedList(uint8_t numberFormat, uint8_t justification, uint8_t follow, int startNumber);
  int AddBulletedList(const TFont& bulletFont, char16_t bullet, uint8_t justification, uint8_t follow,
                      int startNumber);

  int ColorCount() const { return static_cast<int>(colors_.size()); }
  int FontCount() const { return static_cast<int>(fonts_.size()); }
  int ListCount() const { return static_cast<int>(lists_.size()); }
  // A paragraph of the list at index was written.
  void CountListItem(int index);
  // nullptr outside the list table.
  const TovRTFList* List(int index) const;
  TovStyleManager& Styles() { return *styles_; }
  // The character format of a style: font, colour, size and style words.
  std::string StyleCharacterFormat(const TovStyle& style);

  // The ANSI code page written into the header; 1252 unless set.
  void SetCodePage(int codePage) { codePage_ = codePage; }

  std::string WriteTo() override;

 private:
  struct TColorEntry {
    std::string name;
    TColor color;
  };
  struct TFontEntry {
    std::string name;
    uint8_t charset;
  };

  TovRTFList& NewList(uint8_t justification, uint8_t follow, int startNumber);
  // The index of an earlier list the new one goes on in, else the new
  // one's; drops the new list when it is not needed.
  int KeepList();
  void IndexList(int index);
  int UniqueListId();
  std::string FontTableText() const;
  std::string ColorTableText() const;
  std::string StyleSheetText();

  TovStyleManager* styles_;
  TRandomSource* random_;
  int codePage_ = 1252;
  std::vector<TColorEntry> colors_;
  std::vector<TFontEntry> fonts_;
  std::vector<std::unique_ptr<TovRTFList>> lists_;
  std::set<int> listIds_;
  // The list a new list of a key goes on in.
  std::map<TovRTFList::TKey, int> listsByKey_;
};

}  // namespace orv
