#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "AffineMatrix.h"
#include "GlyphOutlines.h"
#include "GraphicsTypes.h"
#include "PDColorSpace.h"
#include "PDExportDevice.h"
#include "PolygonRegion.h"
#include "ovConvUtils.h"
#include "ovHeldPage.h"
#include "ovPageTurn.h"

namespace orv {

class TGraphic;
class TovDocumentParser;
class TovDocumentWriter;
class TovFontProcessor;
class TovPDBaseObject;
class TovPDFont;
class TovPDForm;
class TovPicturePlacement;

// Used when the installed-font list is empty, where "the first installed
// font" does not exist.
inline constexpr const char* kFallbackFontName = "Arial";

// The output device a page is rendered into: every shown character becomes
// one PlaceChar on the formatter, every image one StretchDrawImage; paths
// only clip. Its model of the page is a world transform that maps user space
// (y negated) to screen pixels from the page top, a clip region in page space
// (points from the lower-left, y up) and glyph outlines of installed fonts.
// Borrows the formatter, the parser and the font list; one thread.
class TovPDFContentExtractor : public TovPDExportDevice {
 public:
  explicit TovPDFContentExtractor(TovDocumentWriter& formatter);
  ~TovPDFContentExtractor() override;

  void SetOptions(uint8_t options) { options_ = options; }
  void SetParser(TovDocumentParser* parser) { parser_ = parser; }
  // The list is asked for at the first font matched: a file without text
  // never has the system's fonts listed.
  using TFontList = std::function<const std::vector<std::string>&()>;
  void SetInstalledFonts(TFontList fonts) {
    fontList_ = std::move(fonts);
    installedFonts_ = nullptr;
    firstInstalledFont_.reset();
    fontChoices_.clear();
  }

  bool AcceptPage(TovPDPage*, int32_t, double, double, bool, bool, double, double, double, double) override {
    return true;
  }
  void StartPage(int32_t pageNumber, TovPDState& state) override;
  void EndPage() override;
  void SaveState(TovPDState& state) override;
  void RestoreState(TovPDState& state) override;
  void UpdateCTM(TovPDState& state, const TovPDMatrix& matrix) override;
  void UpdateFont(TovPDState& state) override;
  void Clip(TovPDState& state) override { AddClip(state, TFillRule::Winding); }
  void EOClip(TovPDState& state) override;
  void ClipAlternate(TovPDState& state) override { AddClip(state, TFillRule::Alternate); }
  void BeginString(TovPDState& state) override;
  // The image as a JPEG or bitmap picture in its place on the page.
  void DrawImage(TovPDState& state, TovPDImage& image) override;
  void BeginShowText(TovPDState&, const std::string&) override { continuesString_ = false; }
  void DrawChar(TovPDState& state, std::u16string_view text, double x, double y, double dx, double dy,
                const std::string& glyphName) override;
  // Runs the form's content in place: its /Matrix on the CTM, clipped to its
  // /BBox, with its /Resources. A form already running further out (one that
  // draws itself) and one nested past the depth limit are not run.
  void DrawForm(TovPDState& state, TovPDForm& form) override;
  void BeginAnnotation(TovPDState& state) override;

  // The text position (x, y) in user space.
  static TPointD TextToUserSpace(const TovPDState& state, double x, double y);
  // Points from the lower-left of the page box, y up.
  static TPointD UserToPageSpace(const TovPDState& state, double x, double y);
  // The installed font for the state's PDF font: by name, by the cleaned
  // name, by the longest installed name the cleaned name contains, else a
  // fallback.
  TFont MatchFont(const TovPDState& state);

 private:
  // The installed family, style and size the glyph boxes are measured in.
  struct TMeasuringFont {
    std::string family;
    bool bold = false;
    bool italic = false;
    double size = 0;
    std::optional<TFaceMetrics> metrics;
  };
  // What a PDF font is shown in, fixed by its name and style: worked out once
  // per font object (the document holds it) instead of at every show operator.
  struct TFontChoice {
    TFont matched;
    bool foundByName = false;
    TMeasuringFont measuring;  // its size set at each use
  };

  TFontChoice ChooseFont(const TovPDState& state);
  // A font processor over the state's font's embedded program, made when the
  // font changes; the glyph boxes are still measured in the matched
  // installed font, which keeps their size (an outline-free box has none).
  void KeepFontProcessor(const TovPDState& state);

  void AddClip(const TovPDState& state, TFillRule rule);
  void ClipToFormBox(TovPDState& state, const TovPDBaseObject* box);
  bool MayRunForm(const TovPDBaseObject* form) const;
  // A held picture, facing as on the page laid out in frame.
  void DrawHeldPicture(TovTextFrame frame, const TovPicturePlacement& placement, std::unique_ptr<TGraphic> picture,
                       bool facesAsPlaced, TovPictureCover cover);
  // Whether the image is the page's last picture again, at its place (and,
  // for a stencil, in its colour); it becomes the last picture.
  bool DrawnAgain(const TovPDState& state, TovPDImage& image);
  // The image decoded; nullptr when it is left out.
  std::unique_ptr<TGraphic> PagePicture(TovPDState& state, TovPDImage& image);
  // The picture as the writer takes it, facing as placed; nullptr when it cannot be decoded.
  std::unique_ptr<TGraphic> Faced(const TovPicturePlacement& placement, std::unique_ptr<TGraphic> picture);
  void ResetClip();
  std::string FirstInstalledFont() const;
  std::optional<std::string> FindInstalled(const std::string& name) const;
  std::string ExistingFamily(const std::string& name);
  // In device pixels on the frame's page.
  TovRect GlyphBox(const TovPDState& state, TovTextFrame frame, char16_t character, double x, double y);
  // The page the state's text reads level on.
  TovTextFrame FrameOf(const TovPDState& state);
  // A glyph as laid out on its frame's page: its position in points from the
  // lower-left, its box in device pixels and the points its text space's x
  // axis runs per unit, negative where it runs against the reading.
  struct TGlyphPlace {
    TPointD page;
    TovRect box;
    double along;
  };
  // page: the glyph's origin on the page as shown; box: its box on the frame's page.
  TGlyphPlace PlaceOnFrame(const TovPDState& state, TovTextFrame frame, TPointD page, TovRect box) const;
  TFont CharFont(const TovPDState& state) const;
  // One PlaceChar, held to the page's end; later characters continue the
  // operator and the string.
  void PlaceGlyph(TovTextFrame frame, const TFont& font, const TovRect& box, TPointD page, double advance,
                  char16_t character, double charSpacing);
  // The formatter's page of these sides in device pixels.
  void SizeFormatterPage(double width, double height);
  // The page goes to the formatter laid out in the frame most of its text
  // reads level in.
  void ReplayHeldPage();
  const std::vector<std::string>& BlankFreeNames();

  TovDocumentWriter& formatter_;
  TovDocumentParser* parser_ = nullptr;
  const std::vector<std::string>* InstalledFontList() const;
  TFontList fontList_;
  mutable const std::vector<std::string>* installedFonts_ = nullptr;  // fetched at the first use
  mutable std::optional<std::string> firstInstalledFont_;  // chosen at the first use
  uint8_t options_ = 0;
  bool wideFallback_ = false;
  bool foundByName_ = false;
  bool continuesOperator_ = false;
  bool continuesString_ = false;
  int32_t pageNumber_ = 0;
  double pageWidth_ = 0;
  double pageHeight_ = 0;
  // Whether the page's /Rotate turns it by a quarter.
  bool rotatedByAQuarter_ = false;
  TovHeldPage heldPage_{0, 0};
  bool hasDeviceMatrix_ = false;
  TWorldTransform world_;
  std::vector<size_t> savedStates_;
  TPolygonRegion clip_;
  std::optional<std::vector<std::string>> blankFreeNames_;
  TFont matchedFont_;
  std::optional<TMeasuringFont> measuring_;
  std::unordered_map<const TovPDBaseObject*, TFontChoice> fontChoices_;
  std::unique_ptr<TGlyphOutlines> glyphs_;
  std::unique_ptr<TovFontProcessor> processor_;
  const TovPDFont* processorFont_ = nullptr;
  // Forms whose content is running, outermost first.
  std::vector<const TovPDBaseObject*> runningForms_;
  // Saved states below this count belong to the page or to an outer form:
  // an unbalanced Q inside a form does not restore them.
  size_t stateFloor_ = 0;
  uint64_t formOperators_ = 0;
  int formRuns_ = 0;
  // Pixels of the pictures the page has taken so far (limits::kMaxPagePicturePixels).
  uint64_t pagePicturePixels_ = 0;
  // The page's last picture: its stream, its matrix and a stencil's fill;
  // none for an inline picture, which has no stream of its own to compare.
  struct TDrawnPicture {
    const TovPDBaseObject* stream;
    std::array<double, 6> ctm;
    TovPDColor fill;
    bool operator==(const TDrawnPicture&) const = default;
  };
  std::optional<TDrawnPicture> lastPicture_;
};

}  // namespace orv
