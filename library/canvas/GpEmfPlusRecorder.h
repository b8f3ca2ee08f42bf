#pragma once

#include <cstdint>
#include <vector>

#include "Metafile.h"
#include "GpObjects.h"

namespace orv::pdx {

// EMF+ record types and object kinds this recorder writes.
namespace emfplus {
enum class TRecordType : uint16_t {
  Header = 0x4001,
  EndOfFile = 0x4002,
  Object = 0x4008,
  FillPath = 0x4014,
  DrawPath = 0x4015,
  DrawImagePoints = 0x401B,
  SetWorldTransform = 0x402A,
  SetPageTransform = 0x4030,
  ResetClip = 0x4031,
  SetClipPath = 0x4033,
};
enum class TObjectType : uint8_t { Brush = 1, Pen = 2, Path = 3, Image = 5 };
inline constexpr uint32_t kGraphicsVersion = 0xDBC01002;
inline constexpr uint32_t kCommentIdentifier = 0x2B464D45;  // "EMF+"
inline constexpr uint16_t kContinued = 0x8000;
inline constexpr uint16_t kSolidColor = 0x8000;
inline constexpr size_t kMaxObjectChunk = 32000;  // object data a record, as GDI+ splits it
}  // namespace emfplus

// A GDI+ metafile recorded as EMF+ only: every call becomes EMF+ records in
// EMR_COMMENT records of an enhanced metafile of the frame, written into
// the metafile's stream when the recorder goes (the graphics is deleted).
// Paths, pens and images are object records (solid fills name their colour
// in the fill record); a clip replaced resets it and intersects it with
// each of the region's paths. Records beyond the metafile limits are
// dropped.
class TGpEmfPlusRecorder : public TGpRecorder {
 public:
  explicit TGpEmfPlusRecorder(const TGpMetafile& target);
  ~TGpEmfPlusRecorder() override;

  void FillPath(const TGpBrush& brush, const TGpPath& path) override;
  void DrawPath(const TGpPen& pen, const TGpPath& path) override;
  void SetClip(const TGpRegion& region, TGpCombineMode mode) override;
  void DrawImage(const TGpImage& image, std::span<const TGpPointF> points, double sx, double sy, double sw,
                 double sh, const TGpImageAttributes* attributes) override;

 private:
  void Put(emfplus::TRecordType type, uint16_t flags, const std::vector<uint8_t>& data);
  void PutObject(emfplus::TObjectType type, uint8_t id, const std::vector<uint8_t>& data);
  void PutPath(const TGpPath& path, uint8_t id);

  TStream* stream_;
  TMetafile metafile_;
};

}  // namespace orv::pdx
