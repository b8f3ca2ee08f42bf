/*
 * Builds the RTF header: the font table, colour table, style sheet and list table. Fonts and
 * colours are stored without duplicates and get their indexes as they are added. Styles come from
 * a style registry shared through a pointer. Each list definition draws its ids from the shared
 * random source, and KeepList folds a new list into an earlier one with an equal Key. WriteTo must
 * come after all additions. It first registers every style's font and colour, then writes the code
 * page line and each table in turn.
 */
#include "ovRTFHeader.h"

#include <array>
#include <cstdlib>

namespace orv {
namespace {

// Indexed by justification: 0 writes '0', 1 writes '2', 2 writes '1', and 3 and 4 write '0'.
// WriteTo uses '0' for any value past the end.
constexpr std::string_view kJustificationDigits = "02100";

struct TCodePageCharset {
  int codePage;
  int charset;
};

// Lookup pairs for CharsetOfCodePage; a code page not listed gets charset 0.
constexpr std::array<TCodePageCharset, 16> kCodePageCharsets{{
    {1252, 0}, {932, 128}, {949, 129}, {1361, 130}, {936, 134}, {950, 136}, {1253, 161}, {1254, 162},
    {1258, 163}, {1255, 177}, {1256, 178}, {1257, 186}, {1251, 204}, {874, 222}, {1250, 238}, {1200, 0},
}};

// UniqueListId wraps its search at kMaxListId + 1, so a taken id is never followed by one above
// this bound.
constexpr int kMaxListId = 99999;

}  // namespace

int CharsetOfCodePage(int codePage) {
  // Linear search; the first matching code page wins.
  for (const TCodePageCharset& entry : kCodePageCharsets)
    if (entry.codePage == codePage) return entry.charset;
  return 0;
}

std::string TovRTFList::LevelText(int level) {
  // Each call draws a new template id, so two writes of the same list differ.
  std::string text = "{\\leveltext\\leveltemplateid" + std::to_string(random_->Random(10000));
  // Format 23 is the one AddBulletedList sets. The level text is a length byte of 1 followed by
  // the escaped bullet, with no number positions.
  if (numberFormat_ == 23)
    return text + "\\'01" + EscapeRTFText(std::u16string(1, bulletChar_)) + ";}{\\levelnumbers;}";
  // Numbered levels: a length byte of 2, the level placeholder \'0N, then '.'. \levelnumbers\'01
  // points at position 1. WriteTo passes only levels 0 to 8, so \'0 plus one digit is always a
  // valid hex byte.
  return text + "\\'02\\'0" + std::to_string(level) + ".;}{\\levelnumbers\\'01;}";
}

TovRTFList::TKey TovRTFList::Key() const {
  // Bullet lists match on bullet, font and start number. Numbered lists ignore the bullet fields
  // and compare nextNumber_ in place of the start.
  if (numberFormat_ == 23) return {numberFormat_, justification_, follow_, bulletChar_, bulletFontIndex_, startNumber_};
  return {numberFormat_, justification_, follow_, u'\0', 0, nextNumber_};
}

std::string TovRTFList::WriteTo() {
  std::string format = std::to_string(numberFormat_);
  std::string justification(1, justification_ < kJustificationDigits.size() ? kJustificationDigits[justification_] : '0');
  std::string text = "{\\list\\listtemplateid" + std::to_string(random_->Random(kMaxListId + 1)) + "\\listhybrid";
  // Writes nine levels that differ only in their level text.
  for (int level = 0; level <= 8; ++level) {
    text += "{\\listlevel\\levelnfc" + format + "\\levelnfcn" + format + "\\leveljc" + justification +
            "\\leveljcn" + justification + "\\levelfollow" + std::to_string(follow_) + "\\levelstartat" +
            std::to_string(startNumber_) + LevelText(level);
    if (numberFormat_ == 23) text += "\\f" + std::to_string(bulletFontIndex_);
    text += "\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\fbias0\\hres0\\chhres0 \\fi-360\\li720\\lin720}";
    text += kCRLF;
  }
  std::string id = std::to_string(listId_);
  text += "{\\listname ;}\\listid" + id + "}";
  text += kCRLF;
  // name_ comes from NewList as "ls" plus the list's 1-based position; the override refers back to
  // the same list id.
  text += "{\\*\\listoverridetable{\\listoverride\\listid" + id + "\\listoverridecount0\\" + name_ + "}}";
  return text;
}

TovRTFHeader::TovRTFHeader(TovStyleManager& styles, TRandomSource& random) : styles_(&styles), random_(&random) {}

int TovRTFHeader::AddColor(TColor color) {
  // Colours are matched by their string form. The returned index is 1-based because ColorTableText
  // writes an empty first entry.
  std::string name = ColorToString(color);
  for (size_t i = 0; i < colors_.size(); ++i)
    if (colors_[i].name == name) return static_cast<int>(i) + 1;
  colors_.push_back({name, color});
  return ColorCount();
}

// Fonts match on both name and charset, and the index is 0-based: a font already present returns
// its existing position.
int TovRTFHeader::AddFont(const TFont& font) {
  for (size_t i = 0; i < fonts_.size(); ++i)
    if (fonts_[i].name == font.Name && fonts_[i].charset == font.Charset) return static_cast<int>(i);
  fonts_.push_back({font.Name, font.Charset});
  return FontCount() - 1;
}

int TovRTFHeader::AddParagraphStyle(const TFont& font, int color, const std::string& name) {
  // The style's font and colour go into this header's tables so that the style sheet can refer to
  // them.
  int index = styles_->AddStyle(font, color, kStyleKindCustom, name);
  AddFont(font);
  AddColor(color);
  return index;
}

int TovRTFHeader::UniqueListId() {
  // Readers join lists that share an id into one numbering.
  int id = random_->Random(kMaxListId + 1);
  while (listIds_.count(id) != 0) id = (id + 1) % (kMaxListId + 1);
  listIds_.insert(id);
  return id;
}

TovRTFList& TovRTFHeader::NewList(uint8_t justification, uint8_t follow, int startNumber) {
  // The list is appended before KeepList decides whether to keep it. Its name uses the size before
  // the push, giving its 1-based position.
  auto list = std::make_unique<TovRTFList>(*random_);
  list->SetJustification(justification);
  list->SetFollow(follow);
  list->SetStartNumber(startNumber);
  list->SetName("ls" + std::to_string(lists_.size() + 1));
  list->SetListId(UniqueListId());
  lists_.push_back(std::move(list));
  return *lists_.back();
}

// A reader makes a numbering of each list definition and its cost grows
// with their square: a long document of hundreds of short lists took
// LibreOffice minutes to open. Lists of one kind share a definition where
// that keeps every number as the page shows it.
int TovRTFHeader::KeepList() {
  const TovRTFList& added = *lists_.back();
  auto found = listsByKey_.find(added.Key());
  if (found == listsByKey_.end()) {
    // No list with an equal key exists yet, so the new one stays at the last index and is indexed
    // under its key.
    IndexList(ListCount() - 1);
    return ListCount() - 1;
  }
  // The duplicate gives back its id so it can be drawn again. Popping keeps lists_ contiguous, so
  // the next NewList reuses the same ls number.
  listIds_.erase(added.ListId());
  lists_.pop_back();
  return found->second;
}

// try_emplace leaves an existing entry as it is, so a key keeps pointing at the first list that
// had it.
void TovRTFHeader::IndexList(int index) { listsByKey_.try_emplace(lists_[static_cast<size_t>(index)]->Key(), index); }

void TovRTFHeader::CountListItem(int index) {
  // Indexes out of range are ignored.
  if (index < 0 || index >= ListCount()) return;
  TovRTFList& list = *lists_[static_cast<size_t>(index)];
  auto found = listsByKey_.find(list.Key());
  // Counting an item can change the key, so the old entry is removed, but only if it belongs to
  // this list. The list is then indexed again under its new key, unless another list already holds
  // that key.
  if (found != listsByKey_.end() && found->second == index) listsByKey_.erase(found);
  list.CountItem();
  IndexList(index);
}

int TovRTFHeader::AddNumberedList(uint8_t numberFormat, uint8_t justification, uint8_t follow, int startNumber) {
  NewList(justification, follow, startNumber).SetNumberFormat(numberFormat);
  return KeepList();
}

int TovRTFHeader::AddBulletedList(const TFont& bulletFont, char16_t bullet, uint8_t justification, uint8_t follow,
                                  int startNumber) {
  // The bullet font is registered first, so the list stores an index that already exists in the
  // font table.
  int fontIndex = AddFont(bulletFont);
  TovRTFList& list = NewList(justification, follow, startNumber);
  list.SetNumberFormat(23);
  list.SetBulletChar(bullet);
  list.SetBulletFontIndex(fontIndex);
  return KeepList();
}

const TovRTFList* TovRTFHeader::List(int index) const {
  // nullptr for any index out of range.
  if (index < 0 || index >= ListCount()) return nullptr;
  return lists_[static_cast<size_t>(index)].get();
}

std::string TovRTFHeader::StyleCharacterFormat(const TovStyle& style) {
  // Registers the font and colour as it formats them. \fs counts half-points, so a size of 12
  // writes \fs24.
  return "\\f" + std::to_string(AddFont(style.Font)) + "\\cf" + std::to_string(AddColor(style.Color)) + "\\fs" +
         std::to_string(2 * style.Font.Size) + FontStyleWords(style.Font.Style);
}

std::string TovRTFHeader::FontTableText() const {
  std::string text = "{\\fonttbl";
  for (size_t i = 0; i < fonts_.size(); ++i) {
    text += "{\\f" + std::to_string(i);
    // For a code page other than 1252, every font takes that code page's charset. Under 1252, only
    // fonts whose charset differs from the default write \fcharset.
    if (codePage_ != 1252)
      text += "\\fcharset" + std::to_string(CharsetOfCodePage(codePage_));
    else if (fonts_[i].charset != kDefaultCharset)
      text += "\\fcharset" + std::to_string(fonts_[i].charset);
    text += " " + EscapeRTFBytes(fonts_[i].name) + ";}";
  }
  return text + "}";
}

std::string TovRTFHeader::ColorTableText() const {
  std::string text = "{\\colortbl;";
  for (const TColorEntry& entry : colors_) {
    int32_t rgb = ColorToRGB(entry.color);
    // The low byte is red, the next green, the third blue: 0x0000FF writes red 255, green 0, blue
    // 0.
    text += "\\red" + std::to_string(rgb & 0xFF) + "\\green" + std::to_string((rgb >> 8) & 0xFF) + "\\blue" +
            std::to_string((rgb >> 16) & 0xFF) + ";";
  }
  return text + "}";
}

std::string TovRTFHeader::StyleSheetText() {
  std::string text = "{\\stylesheet";
  for (int i = 0; i < styles_->Count(); ++i) {
    const TovStyle& style = styles_->GetStyle(i);
    // Each style draws a new \styrsid from the random source, so the output varies between writes.
    text += "{\\" + style.Code + " \\ql \\li0\\ri0\\sa200\\sl276\\slmult1" +
            "\\wrapdefault\\aspalpha\\aspnum\\faauto\\adjustright\\rin0\\lin0\\itap0" +
            " \\rtlch\\alang1025 \\ltrch\\fcs0 " + StyleCharacterFormat(style) +
            "\\lang1033\\langfe1033\\cgrid\\langnp1033\\langfenp1033" +
            "\\sbasedon222 \\sqformat \\spriority0 \\styrsid" + std::to_string(random_->Random(10000)) +
            EscapeRTFBytes(style.Name) + ";}";
  }
  return text + "}";
}

std::string TovRTFHeader::WriteTo() {
  // The style registry is shared with other writers: its fonts and colours
  // must be in this document's tables before they are written, or the
  // style sheet refers past their ends.
  for (int i = 0; i < styles_->Count(); ++i) StyleCharacterFormat(styles_->GetStyle(i));
  // \deff0 makes font 0, the first font added, the default font.
  std::string text = "{\\rtf1\\ansi\\ansicpg" + std::to_string(codePage_) + "\\deff0\\deftab0";
  text += kCRLF;
  text += kCRLF;
  text += FontTableText();
  text += kCRLF;
  text += kCRLF;
  text += ColorTableText();
  text += kCRLF;
  // The style sheet and list table are left out entirely when they would be empty.
  if (styles_->Count() > 0) {
    text += kCRLF;
    text += StyleSheetText();
    text += kCRLF;
  }
  if (!lists_.empty()) {
    text += kCRLF;
    text += "{\\*\\listtable";
    for (const auto& list : lists_) text += list->WriteTo();
    text += "}";
    text += kCRLF;
  }
  return text;
}

}  // namespace orv
