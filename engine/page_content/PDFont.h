#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "PDElement.h"
#include "PDMatrix.h"
#include "PDRect.h"

namespace orv {

class TovPDCMapParser;
class TovPDDictionary;
class TovPDResource;
class TovPDStream;
class TMemoryStream;
class TStream;

// Font kind codes; the names are the /Subtype values they stand for.
enum class TovPDFontKind : uint8_t {
  Unknown = 0,
  Type1 = 1,
  Type1C = 2,
  Type1COT = 3,
  Type3 = 4,
  TrueType = 5,
  TrueTypeOT = 6,
  CIDFontType0 = 7,
  CIDFontType0C = 8,
  CIDFontType0OT = 9,
  CIDFontType2 = 10,
  CIDFontType2OT = 11,
};

// What GetNextChar answers for one character of a show string.
struct TovPDCharInfo {
  int32_t advance = 1;      // characters of the show string consumed
  std::u16string text;      // the code's Unicode text (ToUnicode when the font maps the code); may be empty
  std::string glyphName;    // the encoding's glyph name, when the font has one
  double width = 0;         // text space per unit font size
  // Written vertically (ISO 32000-1, 9.7.4.3), per unit font size: the
  // advance down the column (negative) and where the vertical origin stands
  // from the horizontal one.
  struct TVertical {
    double advance = -1;
    double originX = 0;
    double originY = 0.88;
  };
  std::optional<TVertical> vertical;
  uint32_t code = 0;        // the character code as the show string holds it
};

// Base of the font objects: made from one /Font entry of a resource
// dictionary, asked by the interpreter for codes, widths and Unicode values
// and by the extractor for names, style flags and the embedded program.
class TovPDFont : public TovPDElement {
 public:
  // The simple or composite font a font dictionary describes, or nullptr.
  // The caller owns it. Fetching or decoding failures propagate.
  static std::unique_ptr<TovPDFont> CreateFont(TovPDDocument* document, TovPDResource* resources,
                                               std::string_view resourceName, TovPDDictionary* dictionary);

  ~TovPDFont() override;

  virtual bool IsCIDFont() const { return false; }
  // How many of the leading bytes of a hex show string make its first code
  // (1 to 4): one byte in a simple font, two in a composite one.
  virtual size_t HexCodeBytes(std::string_view) const { return IsCIDFont() ? 2 : 1; }
  virtual int32_t GetWritingMode() const { return 0; }
  // Decodes the character of text at pos (0-based). text holds one character
  // per byte of a literal string, or per code in a font with a CMap program
  // (up to four bytes, ISO 32000-1, 9.7.6.2) or of a hex string in a CID font.
  virtual bool GetNextChar(std::u32string_view text, size_t pos, TovPDCharInfo& info) const = 0;
  virtual double GetWidth(uint16_t) const { return 0.0; }

  // Writing side: builds the font's PDF objects as new indirect objects of
  // the document (the font dictionary becomes the element's object); does
  // nothing when the font has them. The conversion never calls it.
  virtual void CreateFontObject() = 0;

  // The decoded embedded program positioned at 0, or nullptr; read once.
  TMemoryStream* GetFontProgram();
  // Writing side: the program to embed, copied whole from position 0.
  void SetFontProgram(TStream& program);
  const TovPDCMapParser* GetToUnicodeMap() const { return toUnicodeMap_.get(); }

  bool IsFixedPitch() const { return flags_ & 1u; }
  bool IsSerif() const { return flags_ & 2u; }
  bool IsSymbolic() const { return flags_ & 4u; }
  bool IsItalic() const { return italicByName_ || (flags_ & (1u << 6)); }
  bool IsBold() const { return boldByName_ || (flags_ & (1u << 18)); }

  const std::string& GetResourceName() const { return resourceName_; }
  TovPDFontKind GetKind() const { return kind_; }
  const TovPDMatrix& GetFontMatrix() const { return fontMatrix_; }
  double GetAscent() const { return ascent_; }
  double GetDescent() const { return descent_; }
  const TovPDRect& GetFontBBox() const { return fontBBox_; }
  const std::string& GetFontName() const { return fontName_; }
  uint32_t GetFlags() const { return flags_; }
  const std::string& GetBaseFont() const { return baseFont_; }
  int32_t GetMissingWidth() const { return missingWidth_; }
  bool HasFontFile() const { return fontFileRef_.has_value(); }
  const std::string& GetEncodingName() const { return encodingName_; }
  // 0 no program, 1 a full program, 2 a subset.
  uint8_t GetEmbedState() const { return embedState_; }
  int32_t GetItalicAngle() const { return italicAngle_; }

  // Writing side: the descriptor values a font made for writing carries
  // (ascent, descent and box in text space per unit font size).
  void SetFlags(uint32_t flags) { flags_ = flags; }
  void SetAscent(double ascent) { ascent_ = ascent; }
  void SetDescent(double descent) { descent_ = descent; }
  void SetFontBBox(const TovPDRect& box) { fontBBox_ = box; }
  void SetItalicAngle(int32_t angle) { italicAngle_ = angle; }

 protected:
  TovPDFont(TovPDDocument* document, TovPDResource* resources, TovPDDictionary* dictionary,
            std::string_view resourceName, std::string_view baseFont);
  // Writing side: a font with no PDF objects yet.
  TovPDFont(TovPDDocument* document, TovPDResource* resources, std::string_view resourceName,
            std::string_view baseFont, TovPDFontKind kind);

  // Writing side: the font descriptor (/FontFile2 when the font has a
  // program), a new indirect dictionary of the document.
  TovPDDictionary& CreateDescriptor(double stemV);
  // Writing side: the program SetFontProgram gave as a new stream object,
  // kept as the font's program reference; answers its object number (-1
  // without a program).
  int32_t EmbedProgram();

  // Descriptor values shared by both font kinds, from the font dictionary
  // (simple fonts) or the descendant font dictionary (composite fonts).
  void ReadDescriptor(TovPDDictionary& dictionary);
  // Parses /ToUnicode when it is a stream, over the installed CMap it uses.
  void ReadToUnicode(const TovPDDictionary& dictionary);
  // The folder CMaps are read from: the document's setting, else the
  // installed set.
  std::filesystem::path CMapFolder() const;
  // The text the ToUnicode map gives a code (its own lines, then those of
  // the installed map it builds on); nullopt when it has none for it.
  std::optional<std::u16string> ToUnicodeMapText(uint32_t code) const;
  // The text the ToUnicode map gives a code, or the fallback text.
  std::u16string MappedText(uint32_t code, std::u16string fallback) const;
  TovPDDictionary& Dictionary() const;

  std::string resourceName_;
  TovPDFontKind kind_ = TovPDFontKind::Unknown;
  TovPDMatrix fontMatrix_;
  double descent_ = -0.35;
  TovPDRect fontBBox_{0, 0, 0, 0};
  std::string fontName_;
  std::unique_ptr<TMemoryStream> programCache_;
  double ascent_ = 0.95;
  uint32_t flags_ = 2;
  std::string baseFont_;
  int32_t missingWidth_ = 0;
  std::optional<int32_t> fontFileRef_;
  bool boldByName_ = false;
  bool italicByName_ = false;
  std::string encodingName_;
  uint8_t embedState_ = 0;
  std::unique_ptr<TovPDCMapParser> toUnicodeMap_;
  // The installed map of text the ToUnicode map builds on: the document's.
  const TovPDCMapParser* toUnicodeBase_ = nullptr;
  int32_t italicAngle_ = 0;

 private:
  void ReadFontFile(TovPDDictionary& descriptor);
  void ReadMetrics(const TovPDDictionary& descriptor);
};

// The decoded bytes of a stream object, at most limits::kMaxFontProgramSize.
std::string ReadStreamBytes(TovPDBaseObject* object);

// Writing side: a new indirect dictionary or stream of the document,
// numbered after its last object and kept by it.
TovPDDictionary& NewDocumentDictionary(TovPDDocument& document);
TovPDStream& NewDocumentStream(TovPDDocument& document, std::string_view data);
// Writing side: a reference to an object of the document.
std::unique_ptr<TovPDBaseObject> ReferenceTo(const TovPDBaseObject& object);

}  // namespace orv
