#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace orv {

class TBitmap;
class TMetafile;
namespace emf {
enum class TRasterOperation : uint32_t;
}

enum class TMetafileFillMode : uint8_t { Alternate, Winding };
enum class TMetafileLineCap : uint8_t { Flat, Round, Square };
enum class TMetafileLineJoin : uint8_t { Miter, Round, Bevel };

// A pen as ExtCreatePen makes it; lengths in pixels, colour 0x00BBGGRR.
struct TMetafilePen {
  uint32_t Color = 0;
  double Width = 1;
  std::vector<double> Dashes;  // on, off, …; empty: solid
  TMetafileLineCap Cap = TMetafileLineCap::Round;
  TMetafileLineJoin Join = TMetafileLineJoin::Round;
  double MiterLimit = 10;
  bool operator==(const TMetafilePen&) const = default;
};

// The device context a metafile is recorded through: each call becomes
// enhanced-metafile records appended to the metafile, which keeps its size.
// Coordinates are pixels of the frame, recorded in sixteenths of a pixel
// (an anisotropic map mode set up first). A pen, brush or fill mode is
// recorded when it changes. Calls beyond the record limits are dropped.
class TMetafileCanvas {
 public:
  explicit TMetafileCanvas(TMetafile& metafile);
  // Completes the metafile: the handle count its header needs.
  ~TMetafileCanvas();
  TMetafileCanvas(const TMetafileCanvas&) = delete;
  TMetafileCanvas& operator=(const TMetafileCanvas&) = delete;

  static constexpr int kUnitsPerPixel = 16;

  void BeginPath();
  void MoveTo(double x, double y);
  void LineTo(double x, double y);
  void PolyBezierTo(double x1, double y1, double x2, double y2, double x3, double y3);
  void CloseFigure();
  void EndPath();
  // The path is dropped unpainted.
  void AbortPath();
  void FillPath();
  void StrokePath();
  void StrokeAndFillPath();
  // The path intersected with the clip.
  void SelectClipPath();
  // Back to no clip.
  void ResetClip();

  void SetPen(const TMetafilePen& pen);
  void SetNullPen();
  void SetBrush(uint32_t color);
  void SetNullBrush();
  void SetFillMode(TMetafileFillMode mode);
  void SaveDC();
  void RestoreDC();

  // The bitmap stretched over the rectangle (pixels; a negative extent
  // mirrors).
  void StretchDraw(double left, double top, double width, double height, const TBitmap& bitmap);
  // The picture where the mask (of the same size) is black, the drawing
  // left as it was where the mask is white: the mask ANDed in, then the
  // picture, black around, ORed, as GDI programs mask without transparency.
  void StretchDrawMasked(double left, double top, double width, double height, const TBitmap& mask,
                         const TBitmap& picture);
  // The frame's size in pixels.
  int FrameWidth() const;
  int FrameHeight() const;

 private:
  enum class TSelected : uint8_t { Unknown, Null, Own };

  bool Add(std::vector<uint8_t> record);
  int32_t Logical(double pixels) const;
  void Point(double x, double y);
  uint32_t NewHandle();
  void FreeHandle(uint32_t& handle);
  void PutPathRecord(uint32_t type);
  void PutStretchDIBits(double left, double top, double width, double height, const TBitmap& bitmap,
                        emf::TRasterOperation operation);

  TMetafile& metafile_;
  std::vector<bool> handles_;  // entry 0 reserved
  size_t maxHandles_ = 1;
  uint32_t penHandle_ = 0, brushHandle_ = 0;
  TSelected penSelected_ = TSelected::Unknown, brushSelected_ = TSelected::Unknown;
  std::optional<TMetafilePen> pen_;
  std::optional<uint32_t> brush_;
  std::optional<TMetafileFillMode> fillMode_;
  std::optional<uint32_t> miterLimit_;
  double left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;  // the path's extent in pixels
  bool pathEmpty_ = true;
};

}  // namespace orv
