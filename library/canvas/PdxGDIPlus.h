#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "GlyphMaskCache.h"
#include "GpObjects.h"
#include "PdxBlendMode.h"
#include "PdxCairo.h"

namespace orv {
class TMetafileCanvas;
class TStream;
}

// Our typed subset of the GDI+ flat API, drawn with cairo or recorded into
// a metafile. Objects are owned by std::unique_ptr (their Delete calls are
// the pointer's reset); functions answer a status and never throw.
// Coordinates are device pixels: the page unit is always the pixel and
// the world transform the identity.
namespace orv::pdx {

enum class TGpStatus : int32_t {
  Ok = 0,
  GenericError = 1,
  InvalidParameter = 2,
  OutOfMemory = 3,
  WrongState = 8,
  UnknownImageFormat = 13,
};

// How far the process-wide binding got.
enum class TGdiPlusLoadState : int32_t { NotLoaded = 0, Failed = 1, MissingEntryPoint = 2, Loaded = 3 };

enum class TGpSmoothingMode : int32_t { None = 3, AntiAlias = 4 };
enum class TGpInterpolationMode : int32_t { Bicubic = 4, NearestNeighbor = 5 };
enum class TGpPixelOffsetMode : int32_t { Half = 4 };
enum class TGpUnit : int32_t { Pixel = 2 };
using TGpClsid = std::array<uint8_t, 16>;

// What GDI+ tells about one encoder.
struct TGpImageCodecInfo {
  TGpClsid Clsid{};
  std::string FormatDescription;
  std::string MimeType;
};


// A drawing surface: an image surface (ours or a caller's) and the modes
// that apply to it, or a recorder.
class TGpGraphics {
 public:
  explicit TGpGraphics(cairo_surface_t* surface);
  explicit TGpGraphics(std::unique_ptr<TGpRecorder> recorder);
  ~TGpGraphics();

  // Null while recording.
  cairo_t* Context() const { return context_.get(); }
  TGpRecorder* Recorder() const { return recorder_.get(); }
  TGpSmoothingMode Smoothing = TGpSmoothingMode::None;
  TGpInterpolationMode Interpolation = TGpInterpolationMode::Bicubic;
  TGpPixelOffsetMode PixelOffset = TGpPixelOffsetMode::Half;
  TGpUnit PageUnit = TGpUnit::Pixel;
  TGpRegion Clip;

 private:
  TCairoContext context_;
  std::unique_ptr<TGpRecorder> recorder_;
};

// The process-wide binding. The stand-in is linked with the program, so
// loading always finds every entry point.
TGdiPlusLoadState LoadGDIPlus(std::wstring_view libraryName);
void UnloadGDIPlus();
TGdiPlusLoadState GDIPlusLoadState();
// True and the encoder's CLSID for a MIME type (case-sensitive); Clsid is
// left as it was when there is none.
bool FindImageEncoder(std::wstring_view mimeType, TGpClsid& clsid);

using TGpToken = uintptr_t;
TGpStatus GdiplusStartup(TGpToken& token);
void GdiplusShutdown(TGpToken token);

// The "device context" of this platform is an image surface.
TGpStatus GdipCreateFromHDC(cairo_surface_t* surface, std::unique_ptr<TGpGraphics>& graphics);
// A graphics recording into a metafile device context (not owned).
TGpStatus GdipCreateFromHDC(TMetafileCanvas* dc, std::unique_ptr<TGpGraphics>& graphics);
// An EMF+ only metafile of the frame recorded into the stream; a graphics
// over it records every drawing call, and deleting that graphics writes
// the finished metafile into the stream.
TGpStatus GdipRecordMetafileStream(TStream& stream, int width, int height, std::unique_ptr<TGpMetafile>& metafile);
TGpStatus GdipGetImageGraphicsContext(TGpMetafile* metafile, std::unique_ptr<TGpGraphics>& graphics);
TGpStatus GdipSetSmoothingMode(TGpGraphics* graphics, TGpSmoothingMode mode);
TGpStatus GdipSetInterpolationMode(TGpGraphics* graphics, TGpInterpolationMode mode);
TGpStatus GdipSetPixelOffsetMode(TGpGraphics* graphics, TGpPixelOffsetMode mode);
TGpStatus GdipSetPageUnit(TGpGraphics* graphics, TGpUnit unit);
// Ours, not GDI+'s (which only paints over): what the graphics draws from
// now on blends with the pixels under it in the mode. A recording graphics
// keeps painting over.
TGpStatus GdipSetBlendMode(TGpGraphics* graphics, TPdxBlendMode mode);

TGpStatus GdipCreatePath(TGpFillMode mode, std::unique_ptr<TGpPath>& path);
TGpStatus GdipSetPathFillMode(TGpPath* path, TGpFillMode mode);
TGpStatus GdipStartPathFigure(TGpPath* path);
TGpStatus GdipClosePathFigure(TGpPath* path);
TGpStatus GdipAddPathLine(TGpPath* path, float x1, float y1, float x2, float y2);
TGpStatus GdipAddPathBezier(TGpPath* path, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                            float y4);
TGpStatus GdipGetPointCount(const TGpPath* path, int32_t& count);

TGpStatus GdipCreatePen1(TGpArgb color, float width, TGpUnit unit, std::unique_ptr<TGpPen>& pen);
TGpStatus GdipSetPenDashArray(TGpPen* pen, std::span<const float> dashes);
TGpStatus GdipSetPenDashOffset(TGpPen* pen, float offset);
TGpStatus GdipSetPenLineJoin(TGpPen* pen, TGpLineJoin join);
TGpStatus GdipSetPenStartCap(TGpPen* pen, TGpLineCap cap);
TGpStatus GdipSetPenEndCap(TGpPen* pen, TGpLineCap cap);
TGpStatus GdipSetPenMiterLimit(TGpPen* pen, float limit);
TGpStatus GdipCreateSolidFill(TGpArgb color, std::unique_ptr<TGpBrush>& brush);

TGpStatus GdipFillPath(TGpGraphics* graphics, const TGpBrush* brush, const TGpPath* path);
TGpStatus GdipDrawPath(TGpGraphics* graphics, const TGpPen* pen, const TGpPath* path);
// Ours, not GDI+'s: glyphs filled as GdipFillPath fills their outlines
// together, through their masks in the cache (positions kept to 1/32
// pixel). Adding answers false, adding nothing, where the cache declines
// the glyph; filling paints the glyphs added since the last fill.
bool GdipAddGlyph(TGpGraphics* graphics, TGpFillMode mode, TGlyphMaskCache& masks, const TGlyphShape& shape,
                  const TPdxMatrix& placement, const TGlyphOutline& outline);
TGpStatus GdipFillGlyphs(TGpGraphics* graphics, const TGpBrush* brush, TGlyphMaskCache& masks);

TGpStatus GdipCreateRegion(std::unique_ptr<TGpRegion>& region);
TGpStatus GdipGetClip(const TGpGraphics* graphics, TGpRegion* region);
TGpStatus GdipSetClipPath(TGpGraphics* graphics, const TGpPath* path, TGpCombineMode mode);
TGpStatus GdipSetClipRegion(TGpGraphics* graphics, const TGpRegion* region, TGpCombineMode mode);

// The image the whole stream holds. The ICM form converts a PNG's colour
// profile (iCCP) into sRGB; other pictures load as the plain form loads them.
TGpStatus GdipLoadImageFromStream(TStream& stream, std::unique_ptr<TGpImage>& image);
TGpStatus GdipLoadImageFromStreamICM(TStream& stream, std::unique_ptr<TGpImage>& image);
TGpStatus GdipSaveImageToStream(const TGpImage* image, TStream& stream, const TGpClsid& encoder);
TGpStatus GdipGetImageEncodersSize(uint32_t& count, uint32_t& size);
TGpStatus GdipGetImageEncoders(uint32_t count, uint32_t size, std::span<TGpImageCodecInfo> encoders);

TGpStatus GdipCreateImageAttributes(std::unique_ptr<TGpImageAttributes>& attributes);
TGpStatus GdipSetImageAttributesColorKeys(TGpImageAttributes* attributes, bool enable, TGpArgb low, TGpArgb high);
// Ours: the colour matrix that scales alpha alone, by the opacity (0..1).
TGpStatus GdipSetImageAttributesOpacity(TGpImageAttributes* attributes, double opacity);
TGpStatus GdipGetImageWidth(const TGpImage* image, uint32_t& width);
TGpStatus GdipGetImageHeight(const TGpImage* image, uint32_t& height);

// points: upper-left, upper-right and lower-left corners; the source
// rectangle of the image in its pixels.
TGpStatus GdipDrawImagePointsRect(TGpGraphics* graphics, const TGpImage* image, std::span<const TGpPointF> points,
                                  float srcX, float srcY, float srcWidth, float srcHeight, TGpUnit srcUnit,
                                  const TGpImageAttributes* attributes);

}  // namespace orv::pdx
