#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "PdfSyntax.h"
#include "PdxColorManagement.h"
#include "PdxGenericCanvas.h"
#include "PdxImageDecoder.h"
#include "PdxImageList.h"
#include "PdxOptionalContent.h"
#include "PdxPathArea.h"
#include "PdxPenReach.h"
#include "PdxPicasso.h"
#include "PdxPrinterSurface.h"
#include "PdxShadingArea.h"
#include "PdxStructure.h"

namespace orv {
class TBitmap;
class TMetafile;
class TMetafileCanvas;
class TStream;
}  // namespace orv

namespace orv::pdx {

class TPDFFontCollection;
struct TPDFFontCollectionData;
class TPDFType3Rasterizer;

enum class TPDFOutputKind : uint8_t {
  Bitmap = 0,
  Metafile = 1,
  EnhancedMetafile = 2,
  EPS = 3,
  Printer = 4,
  TextExtraction = 5,
  ImageList = 6,
  GDIPlusMetafile = 7,
  DeviceContext = 8,
  HTML5 = 9,
  Cairo = 10,
};

// How the printer output places the page on the paper.
enum class TPDFFitMode : uint8_t { None = 0, FitToPaper = 1, ShrinkToPaper = 2 };

enum class TPDFPageBox : int32_t { MediaBox = 1, CropBox = 2, BleedBox = 3, TrimBox = 4, ArtBox = 5 };
// The box's key in a page dictionary; "CropBox" for a number outside 1..5.
std::string_view PageBoxName(TPDFPageBox box);

struct TPdxPoint {
  double X = 0;
  double Y = 0;
};

struct TPdxBox {
  double Llx = 0, Lly = 0, Urx = 612, Ury = 792;
};

inline constexpr TPdxMatrix kIdentityMatrix = {1, 0, 0, 1, 0, 0};

// result = A then B; result may be B.
void MatrixMultiply(TPdxMatrix& result, const TPdxMatrix& a, const TPdxMatrix& b);
TPdxPoint MatrixTransformPoint(const TPdxMatrix& m, TPdxPoint point);
void MatrixSet(TPdxMatrix& m, double a, double b, double c, double d, double e, double f);

// A box array's first four numbers, corners ordered; false unless every item
// is a number and there are exactly four (or at least four when exact is clear).
bool ReadBox(TPDFObject* object, bool exact, TPdxBox& box);
// A page's named box, inherited, with its fallbacks: the CropBox to the
// MediaBox, the others to the CropBox and then the MediaBox. A box without
// area counts as absent; false (box unchanged) when none is left.
bool ReadPageBox(const TPDFLookupObject& lookup, TPDFDictionary* page, std::string_view name, TPdxBox& box);
// The part of the named box inside the MediaBox (612 × 792 points without
// one); it has no area when they do not meet.
TPdxBox VisiblePageBox(const TPDFLookupObject& lookup, TPDFDictionary* page, TPDFPageBox pageBox);

// How a colour set from a pattern paints, beside its one colour: the
// opacity the pattern gives (its graphics state's, or how much of its cell
// a tiling pattern covers), whether areas are left as they lie (a pattern
// that could not be read, whose black stays for text and strokes alone),
// and where a shading pattern paints its areas.
struct TPDFColorPaint {
  double Opacity = 1;
  bool SparesAreas = false;
  // A shading's, which paints at the soft mask's mean opacity.
  bool IsShading = false;
  // Shapes in the shading's space that each clip its areas; null: the
  // whole path.
  std::shared_ptr<const std::vector<TPDFGenericShape>> Bounds;
  // From the shading's space to the device's: the pattern's matrix, then
  // that of the content which chose it.
  TPdxMatrix BoundsMatrix = kIdentityMatrix;
};

// One record: every field is copied on save and restore, but for the dash
// array, which the saves share until d replaces it.
struct TPDFGraphicsState {
  TPdxPoint CurrentPoint{110, 700};  // output space
  TPdxPoint SubpathStart{110, 700};  // where h leaves the current point
  TPDFPackedColor FillColor = 0;
  std::string FillColorText;
  double FillCMYK[4] = {0, 0, 0, 0};
  TPDFPackedColor StrokeColor = 0;
  std::string StrokeColorText;
  std::string FillColorSpace = "DeviceGray";
  std::string StrokeColorSpace = "DeviceGray";
  TPDFColorPaint FillPaint;
  TPDFColorPaint StrokePaint;
  double LineWidth = 1;
  int32_t LineCap = 0;
  int32_t LineJoin = 0;
  double MiterLimit = 10;
  TPdxMatrix Matrix = kIdentityMatrix;
  TPdxMatrix TextMatrix = kIdentityMatrix;
  TPdxMatrix TextLineMatrix = kIdentityMatrix;
  double HorizontalScaling = 100;
  double FontSize = 12;
  std::string FontText;
  double Leading = 0;
  double CharSpacing = 0;
  double WordSpacing = 0;
  double TextRise = 0;
  int32_t TextRenderMode = 0;
  double StrokeOpacity = 1;
  double FillOpacity = 1;  // pictures' too
  // What the transparency groups being drawn let through, each at the fill
  // opacity it is drawn with: the opacities set inside scale by it.
  double GroupOpacity = 1;
  // The soft mask's mean opacity where it lets the content through: masks
  // are not applied, and shadings, which fade out under them, paint at it.
  double SoftMaskOpacity = 1;
  TPdxBlendMode BlendMode = TPdxBlendMode::Normal;
  TPdxClipHandle ClipHandle = nullptr;
  double DashPhase = 0;
  std::shared_ptr<const std::vector<double>> DashArray;  // null: solid
  // ISO 32000-1 8.4.3.6 wants a dash array's numbers not all zero; the
  // peers stroke nothing under one that is.
  bool DashOfZeros = false;
};

// Renders one page of a loaded document. Nothing raised while content runs
// leaves DrawPage: the content interpreter records it in ErrorText. One
// thread at a time.
class TPDFRenderer {
 public:
  using TStreamHook = std::function<void(TPDFStream*, TPDFIndRef*)>;

  // The collection is the caller's and outlives the renderer (may be null).
  explicit TPDFRenderer(TPDFFontCollection* fonts);
  ~TPDFRenderer();
  TPDFRenderer(const TPDFRenderer&) = delete;
  TPDFRenderer& operator=(const TPDFRenderer&) = delete;

  void SetMetafileStream(TStream* stream) { metafileStream_ = stream; }
  void SetHTMLStream(TStream* stream) { htmlStream_ = stream; }
  // Without a page, a blank page of the default box.
  void DrawPage();

  bool GetPageBox(std::string_view name, TPdxBox& box);
  TPDFObject* GetInheritedValue(TPDFDictionary* dictionary, std::string_view key);
  TPDFObject* ResolveObject(TPDFObject* object);
  // The page's picture (kind 0).
  TBitmap& WorkBitmap() { return *workBitmap_; }
  // The page's picture recorded as a metafile (kinds 1 and 2).
  TMetafile& Metafile() { return *metafile_; }
  // The page devices of kinds 3 and 5, the EPS writer and the text funnel,
  // are the output layer's: it hands them over to be owned. A kind without
  // its device runs the page on a canvas without a back end.
  void SetEPSWriter(std::unique_ptr<TPDFGenericCanvas> writer) { eps_ = std::move(writer); }
  void SetTextFunnel(std::unique_ptr<TPDFGenericCanvas> funnel) { funnel_ = std::move(funnel); }
  const TPdxMatrix& CurrentMatrix() const { return matrix_; }

  double DPI = 72;
  TPDFDictionary* Page = nullptr;
  TPDFOutputKind Kind = TPDFOutputKind::Bitmap;
  TPDFPageBox PageBoxIndex = TPDFPageBox::CropBox;
  TGDIPlusSettings GDIPlusSettings;
  // The masks of the document's glyphs, kept across its pages (not owned);
  // null: the page keeps its own.
  TGlyphMaskCache* GlyphMasks = nullptr;
  TPDFLookupObject OnLookupObject;
  TStreamHook OnBeforeStreamRead;
  TStreamHook OnAfterStreamRead;
  TPDFDictionary* FallbackResources = nullptr;
  // The document's /OCProperties (not owned): groups its default
  // configuration turns off stay hidden.
  TPDFDictionary* OptionalContent = nullptr;
  std::string ErrorText;
  // Kind 6: the page's image XObjects as encoded pictures.
  TPDFImageList ImageList;
  // Kind 8: the caller's surface, whether to paint it white first, and where.
  cairo_surface_t* DeviceContext = nullptr;
  bool EraseDeviceContext = false;
  int32_t DeviceOffsetX = 0;
  int32_t DeviceOffsetY = 0;
  // Kind 4: the printer's canvas and page (the record is the caller's), and
  // how the page is placed on the paper.
  TPDFPrinterSurface* PrinterRecord = nullptr;
  TPDFFitMode FitMode = TPDFFitMode::None;
  bool AutoRotate = false;
  // Kind 10.
  cairo_t* CairoContext = nullptr;
  std::wstring CairoLibraryPath;
  bool CairoPaintWhite = false;
  // Pixels the pictures decoded for the last page drawn hold.
  int64_t PagePicturePixels() const { return pagePicturePixels_; }

 private:
  // What one RunContent call owns.
  struct TContentRun {
    std::vector<std::string> Operands;
    TPDFGraphicsState State;
    std::vector<TPDFGraphicsState> States;
    size_t DroppedSaves = 0;  // q past the depth limit, each waiting for its Q
    std::vector<bool> MarkedContent;  // the visible flag before each BDC/BMC
    std::string Text;
    size_t Position = 0;  // 0-based; reported 1-based
    TPDFDictionary* Resources = nullptr;
    bool PathOpen = false;
    TPdxPathArea PathArea;  // of the open path
    // The open path again, kept while it begins in a shading pattern: its
    // stroke is painted after the fill that clipped to it.
    std::optional<TPDFGenericShape> PathCopy;
    TPdxPenReach PenReach;  // of the open path
    // User space to the device's as the content started: the space its
    // patterns are placed in.
    TPdxMatrix PatternSpace = kIdentityMatrix;
    bool Visible = true;
    size_t ArrayCount = 0;
    bool ColorDisabled = false;
    // Outlines of text shown in a clipping mode since BT, where the glyphs'
    // paths go (output space, or user space on a device that keeps it):
    // ET adds them to the clip as one path.
    TPDFGenericShape TextClip;
  };
  enum class TPaintOp : uint8_t { Stroke, CloseStroke, Fill, FillEvenOdd, FillStroke, FillStrokeEvenOdd,
                                  CloseFillStroke, CloseFillStrokeEvenOdd, EndPath };

  // Set-up.
  void ReadBoxes(TPdxBox& box);
  int32_t PageRotation();
  void PrepareSurface(int& w, int& h, double W, double H);
  void PrependMatrix(const TPdxMatrix& m);
  void PlacePage(int h, int rotation, double W, double H, const TPdxBox& box);
  void RotateAndShift(int rotation, double W, double H, const TPdxBox& box);
  void PlaceOnPrinter(double W, double H, const TPrinterDeviceCaps& caps);
  void DrawWithoutSurface(const TPdxBox& box);
  void DrawOnPrinter(int rotation, double W, double H, const TPdxBox& box);
  void DrawOnCanvas(TBitmap* surface, int w, int h);
  void RecordMetafile(int w, int h);
  void BindCanvas(TPDFPicasso& canvas, TBitmap* surface, int w, int h);

  // Interpreter.
  void RunContent(TPDFPicasso& canvas, TPDFObject* object, const std::string* contentText, TPDFIndRef* reference);
  TPDFDictionary* ContentResources(TPDFObject* object, bool hasText);
  std::string JoinContents(TPDFObject* object, TPDFIndRef* reference);
  std::string ReadStream(TPDFObject* item);
  void RunLoop();
  std::string NextToken();
  bool Dispatch(const std::string& token);
  void SetFont();
  void SetTextMatrix();
  void MoveTextLine(bool setLeading);
  void NextTextLine();

  // Text showing.
  struct TTextShow;
  void ShowText();
  // ' and ": the next line, then the string (" sets the spacings first).
  void ShowNextLine(bool setsSpacing);
  // Glyphs drawn under the text and glyph matrices; the text matrix advances.
  void ShowInGlyphSpace(TTextShow& show);
  void ShowOperands(TTextShow& show);
  void ShowCompositeString(const std::string& bytes, TTextShow& show);
  void ShowSimpleString(const std::string& bytes, TTextShow& show);
  std::string CompositeGlyphName(const TPDFFontCollectionData& font, uint32_t code, uint32_t cid,
                                 bool vertical) const;
  void DrawTextGlyph(TTextShow& show, const std::string& glyphName, TPdxPoint origin);
  TPdxMatrix SnappedGlyphMatrix(double x, double y) const;
  uint64_t GlyphProgram(const TPDFFontCollectionData& font) const;
  bool AddGlyphMask(const TTextShow& show, const TPdxMatrix& matrix, double x, double y,
                     const std::string& glyphName);
  void RunType3Glyph(TPDFType3Rasterizer& font, const std::string& glyphName, double x, double y);
  void PaintText(int32_t mode);
  void BeginText();
  void EndText();
  // A device that collects text gets the shown text run by run.
  void FunnelGlyph(TTextShow& show, const std::u16string& text, double advance);
  void FlushFunnelRun(TTextShow& show);
  void AddFunnelRun(const TTextShow& show, const std::u16string& text, std::span<const double> advances, double left,
                    double width);
  std::string FunnelColorText() const;
  void ReadArray();
  void DrawAnnotations(TPDFDictionary* page);
  void PushOperand(std::string text);
  double PopNumber();
  std::string PopString();
  // The q and Q operators.
  void SaveOperator();
  void RestoreOperator();
  void SaveGraphicsState();
  void RestoreGraphicsState(bool selectFont);
  void ConcatMatrix();
  // The matrix before the current one; a device that keeps user space is
  // handed it instead.
  void ConcatOrPrepend(const TPdxMatrix& m);
  void SelectFont();
  void ApplyExtGState(const std::string& name);
  void ApplyBlendMode(TPDFObject* value);
  TPdxBlendMode BlendModeOf(TPDFObject* value);
  // Whether the page may paint in a blend mode other than Normal: its
  // marks are then blended on a clear backdrop and laid on the paper.
  bool PageBlends();
  bool ResourcesBlend(TPDFDictionary* resources, std::set<const TPDFObject*>& seen, int depth);
  void ApplyDashEntry(TPDFObject* value);
  void BeginMarkedContent(const std::string& tag, const std::string& properties);
  void EndMarkedContent();
  TPDFObject* ResolvedEntry(TPDFDictionary* dictionary, std::string_view key);
  TPDFDictionary* ResourceCategory(std::string_view category);
  // The entry of the resources' category that a name operand names, as the
  // file writes it (not resolved); null for an empty operand.
  TPDFObject* NamedResource(std::string_view category, std::string_view operand);

  // Paths, painting and colours.
  // Where path points go: the page device, in user space when it keeps it.
  TPDFGenericCanvas& PathTarget() { return *device_; }
  TPdxPoint TransformPoint(TPdxPoint point) const { return MatrixTransformPoint(matrix_, point); }
  TPdxPoint PopPoint();
  void BeginPathOnce();
  void MoveTo();
  void LineTo();
  void CurveTo(char form);
  void ClosePath();
  void Rectangle();
  // A closed four-corner subpath of user-space corners, in order.
  void AddQuad(TPdxPoint a, TPdxPoint b, TPdxPoint c, TPdxPoint d);
  void PaintPath(TPaintOp op);
  // The painting as the page device sees it, with the state's colour text.
  void PaintOnDevice(bool fills, bool strokes, bool evenOdd, bool closes);
  void SetClip(TPdxFillRule rule);
  void SetLineStyle(char op);
  // A path's stroke, its pen measured across the way the path runs.
  void ApplyStrokeStyle();
  // Glyph outlines' stroke, whose directions are not kept.
  void ApplyOutlineStrokeStyle();
  void ApplyPen(const std::optional<TPdxPenReach::TReach>& path);
  void StrokeInGroups(const std::vector<TPdxPenReach::TGroup>& groups);
  void ApplyFillStyle(TPdxFillRule rule);
  // Pictures are painted as fills are: in the fill opacity and blend mode.
  void ApplyPictureStyle();
  // A fill that covers no area is drawn as a faint hairline in its colour.
  void ApplyHairlineStyle();
  void FillWithHairlines();
  void SetDash();
  // A dash array (an odd count repeats once) and its phase, of d or a
  // graphics state's /D.
  void SetDashPattern(std::vector<double> elements, double phase);
  void SetLineWidth();
  void SetFillColor();
  void SetStrokeColor();
  // d1: the glyph is a shape; its every mark, filled or stroked, takes the
  // text's colour.
  void PaintInTextColor();
  // Pops the operands of the side's space into the colour and its text;
  // a pattern sets how the colour paints.
  void SetColor(const std::string& space, TPDFPackedColor& color, std::string& text, double* cmyk,
                TPDFColorPaint& paint);
  // A pattern is drawn in one colour, the one a reader sees most of (the
  // space is "Pattern" and the underlying space's identifier, if any).
  void SetPatternColor(const std::string& space, TPDFPackedColor& color, std::string& text, double* cmyk,
                       TPDFColorPaint& paint);
  // A shading read once a page, and the colour of the mean of its samples
  // (none when they give none).
  struct TShadingPaint {
    TPdxShadingArea Area;
    std::optional<std::array<double, 3>> Rgb;
  };
  // A tiling pattern's cell over the paper: the mean colour of what it
  // paints, and the share of its step it covers.
  struct TCellInk {
    std::array<double, 3> Rgb;
    double Coverage;
    // Where a step longer than the page shows leaves tiles: the boxes of
    // those the page shows, in the pattern's space (null: everywhere).
    std::shared_ptr<const std::vector<TPDFGenericShape>> Tiles;
    TPdxMatrix TilesMatrix = kIdentityMatrix;
  };
  // The part of a tiling pattern measured, and the tiles the page shows.
  struct TTilingView {
    TPdxBox Window;
    std::optional<TPDFGenericShape> Tiles;
  };
  bool SetShadingPattern(TPDFDictionary& pattern, TPDFPackedColor& color, std::string& text, TPDFColorPaint& paint);
  bool SetTilingPattern(TPDFStream& pattern, TPDFIndRef* reference, const std::string& base, TPDFPackedColor& color,
                        std::string& text, double* cmyk, TPDFColorPaint& paint);
  void SetRgbColor(const std::array<double, 3>& rgb, TPDFPackedColor& color, std::string& text);
  const TShadingPaint* ShadingPaintOf(TPDFObject* shading);
  std::optional<std::array<double, 3>> MeanShadingColor(TPDFObject* shading, const TPdxShadingArea& area);
  std::optional<TCellInk> CellInkOf(TPDFStream& pattern, TPDFIndRef* reference);
  std::optional<TCellInk> MeasureCell(TPDFStream& pattern, TPDFIndRef* reference);
  // Where a tiling pattern's ink is measured, in its space: one step, or
  // along a side where the step is longer than the page shows, the part
  // of one cell's box the page shows.
  TTilingView TilingWindow(const TPdxBox& box, double xStep, double yStep, const TPdxMatrix& toDevice) const;
  // The cell's content once, under the matrix from its space to the
  // picture's, clipped to its box.
  void DrawCell(TPDFStream& pattern, TPDFIndRef* reference, const TPdxBox& box, const TPdxMatrix& toPicture,
                TBitmap& cell);
  // A fill in a shading pattern: inside the path and the shading's bounds,
  // then the stroke of the path drawn again from its copy.
  bool PaintsInBounds(const TPDFColorPaint& paint) const;
  void PaintInShading(bool strokes, bool evenOdd, bool closes, const TPDFGenericShape& path);
  // Fills the last shape inside the others, each handed through the matrix
  // from its space to the device's.
  void FillBounds(const std::vector<TPDFGenericShape>& bounds, const TPdxMatrix& toDevice);
  // The opacity a colour's pattern gives it, a shading's under the soft
  // mask's mean.
  double PaintOpacity(const TPDFColorPaint& paint) const;
  // A form that is a transparency group is drawn at the opacity in force:
  // ISO 32000-1 11.6.6 resets the opacities inside it.
  void EnterGroup(TPDFDictionary& form);
  // /SMask of a graphics state: a mask's mean opacity, /None's 1.
  void ApplySoftMask(TPDFObject* value);
  double MeanMaskOpacity(TPDFDictionary& mask);
  double MeasureMask(TPDFDictionary& mask, TPDFStream& group);
  TPDFPackedColor BackdropOf(TPDFDictionary& mask);
  // sh: the named shading painted where it paints inside the clip.
  void ShowShading(const std::string& name);
  // User space to the device's (the output's pixels, or the space a device
  // that keeps user space starts the page in).
  TPdxMatrix UserToDevice() const;
  // The corners of the page's box in the space the matrix maps to the device's.
  std::vector<TPointD> PageCornersIn(const TPdxMatrix& toDevice) const;
  std::string ResolveColorSpace(const std::string& operand);
  std::string ColorSpaceOf(TPDFObject* value, const std::string& operand);
  std::string ResolveColorSpaceArray(TPDFArray& array, const std::string& operand);
  std::string NewColorSpace(const std::string& family, TPDFArray& array, const std::string& operand);
  void ClipToBox(double x0, double y0, double x1, double y1);

  // XObjects and annotations.
  void DoXObject(const std::string& name);
  void DrawForm(TPDFStream& form, TPDFIndRef* reference);
  // identifier: the image's name for a device that takes bitmaps.
  void DrawImageXObject(TPDFStream& image, TPDFIndRef* reference, const std::string& identifier);
  // The picture on the canvas, in the fill colour when it is a stencil.
  void DrawPicture(TPDFImageDecoder& decoder);
  void WriteImageToDevice(const TPDFImageDecoder& decoder, const std::string& identifier);
  void WriteStencilToDevice(const TPDFImageDecoder& decoder, const std::string& identifier);
  // The image list takes encoded pictures as they are; a device that takes
  // bitmaps gets them decoded whole, which the decoder otherwise turns into
  // PNGs.
  std::unique_ptr<TPDFImageDecoder> NewImageDecoder();
  TPdxMatrix PixelMatrix() const;
  int64_t UnitSquareSide(int first) const;
  std::unique_ptr<TPDFImageDecoder> DecodeImage(TPDFStream& image, TPDFIndRef* reference);
  void AddToImageList(const TPDFImageDecoder& decoder);
  void TrimImageCache();
  void DrawInlineImage();
  // A name for the inline picture read from start up to the run's position,
  // the same only for the same source under the same resources.
  std::string InlineImageName(size_t start);
  void DrawAnnotation(TPDFDictionary* annotation);
  bool FindAppearance(TPDFDictionary* annotation, TPDFStream*& stream, TPDFIndRef*& reference);
  bool EnterNested(const TPDFObject* object);
  void LeaveNested(const TPDFObject* object);

  TPDFFontCollection* fonts_;  // not owned
  std::unique_ptr<TBitmap> workBitmap_;
  std::unique_ptr<TMetafile> metafile_;
  TPDFSimpleColorManager colorManager_;
  std::vector<std::unique_ptr<TPDFSeparationColorSpace>> separations_;
  std::vector<std::unique_ptr<TPDFLabColorSpace>> labSpaces_;
  std::vector<std::unique_ptr<TPDFDeviceNColorSpace>> deviceNSpaces_;
  // The identifier each space array of the page was given: selecting a space
  // again reuses it, tint transform and all.
  std::unordered_map<const TPDFArray*, std::string> spaceIdentifiers_;
  // The page's shadings and tiling cells as patterns and sh paint them.
  std::unordered_map<const TPDFObject*, TShadingPaint> shadings_;
  std::unordered_map<const TPDFObject*, std::optional<TCellInk>> cells_;
  // The mean opacity of the page's soft masks.
  std::unordered_map<const TPDFObject*, double> maskOpacities_;
  TPdxBox pageBox_;
  std::unique_ptr<TPDFGenericCanvas> eps_;
  std::unique_ptr<TPDFGenericCanvas> funnel_;
  TStream* metafileStream_ = nullptr;  // not owned
  TStream* htmlStream_ = nullptr;      // not owned
  TPdxMatrix matrix_ = kIdentityMatrix;
  TPdxMatrix baseMatrix_ = kIdentityMatrix;
  // Only during DrawPage: the picture canvas (without a back end when the
  // page goes elsewhere) and the page device the output kind chose.
  TPDFPicasso* canvas_ = nullptr;
  TPDFGenericCanvas* device_ = nullptr;
  // Kind 4: optional content and annotations are shown as printed.
  bool printing_ = false;
  TMetafileCanvas* metafileCanvas_ = nullptr;  // kinds 1 and 2, only during DrawPage
  uint64_t glyphScope_ = 0;        // names the page's fonts that have no object of their own
  TPDFStructure* structure_ = nullptr;
  bool inheritState_ = false;
  std::unique_ptr<TPDFGraphicsState> inheritedState_;
  TContentRun* run_ = nullptr;  // the content being interpreted
  // Forms and appearances being run, to stop one that draws itself.
  std::set<const TPDFObject*> nested_;
  // Read once a page from OptionalContent.
  TPDFOptionalContent optionalContent_;
  // Decoded image XObjects by object and generation number, and their bytes.
  std::map<int64_t, std::unique_ptr<TPDFImageDecoder>> imageCache_;
  int64_t imageCacheBytes_ = 0;
  // Pixels of the pictures decoded for the page being drawn.
  int64_t pagePicturePixels_ = 0;
  // The page's inline pictures by resources and source text, each with the
  // number its name carries.
  std::map<std::pair<const TPDFDictionary*, std::string>, size_t> inlineImageNames_;
};

}  // namespace orv::pdx
