/*
 * Turns GDI+ recorder calls into EMF+ records. Each call builds a little-endian payload, and Put
 * wraps it in an EMF+ record header and appends it to the in-memory metafile as an EMR_COMMENT
 * record; the destructor adds the end-of-file record and writes the whole metafile to the stream.
 * The constructor's header, page transform (pixel unit, scale 1) and identity world transform come
 * first, so every later coordinate is a device pixel. Each object kind has one fixed id, and every
 * drawing call records its path, pen or image again just before the record that names that id.
 */
#include "GpEmfPlusRecorder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

#include "ByteOrder.h"
#include "EmfRecords.h"
#include "GpMetafileDCRecorder.h"
#include "GpPngCodec.h"
#include "Screen.h"
#include "Streams.h"

namespace orv::pdx {
namespace {

using emfplus::TObjectType;
using emfplus::TRecordType;

// Object ids: each kind keeps one slot, replaced by the next object.
constexpr uint8_t kPathId = 0, kPenId = 1, kImageId = 2, kClipPathId = 3;
// Header flags value; the screen's pixels per inch follows it twice, once for each axis.
constexpr uint32_t kReferenceIsDisplay = 1;
constexpr uint16_t kUnitPixel = 2;
// Bits of the pen data flags; PenData writes the optional fields they announce in ascending bit
// order, start cap first.
constexpr uint32_t kPenDataStartCap = 0x02, kPenDataEndCap = 0x04, kPenDataJoin = 0x08, kPenDataMiterLimit = 0x10,
                   kPenDataLineStyle = 0x20, kPenDataDashCap = 0x40, kPenDataDashOffset = 0x80, kPenDataDashes = 0x100;
constexpr uint32_t kLineStyleCustom = 5;
constexpr uint32_t kImageTypeBitmap = 1, kBitmapCompressed = 1;
constexpr uint32_t kPixelFormat32bppArgb = 0x0026200A;
constexpr uint8_t kPointStart = 0, kPointLine = 1, kPointBezier = 3, kPointCloses = 0x80;

// Narrows to single precision and writes the float's bit pattern as a little-endian 32-bit word.
void PutFloat(std::vector<uint8_t>& out, double value) {
  const float f = static_cast<float>(value);
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  PutLE32(out, bits);
}

// Layout: version, type, flags, unit, width, then the optional fields in flag order, then the
// pen's brush object.
std::vector<uint8_t> PenData(const TGpPen& pen) {
  std::vector<uint8_t> data;
  PutLE32(data, emfplus::kGraphicsVersion);
  PutLE32(data, 0);  // no type
  uint32_t flags = kPenDataStartCap | kPenDataEndCap | kPenDataJoin | kPenDataMiterLimit;
  // A solid pen's flags come to 0x1E; a dashed pen's to 0x1E0 | 0x1E = 0x1FE, and it gets four
  // more fields after the miter limit.
  if (!pen.DashArray.empty()) flags |= kPenDataLineStyle | kPenDataDashCap | kPenDataDashOffset | kPenDataDashes;
  PutLE32(data, flags);
  PutLE32(data, kUnitPixel);
  PutFloat(data, pen.Width);
  PutLE32(data, static_cast<uint32_t>(pen.StartCap));
  PutLE32(data, static_cast<uint32_t>(pen.EndCap));
  PutLE32(data, static_cast<uint32_t>(pen.Join));
  PutFloat(data, pen.MiterLimit);
  if (!pen.DashArray.empty()) {
    PutLE32(data, kLineStyleCustom);
    // Each dash ends as the stroke does (a reader's default is flat ends);
    // a dash has no square end.
    PutLE32(data, static_cast<uint32_t>(pen.StartCap == TGpLineCap::Round ? TGpLineCap::Round : TGpLineCap::Flat));
    PutFloat(data, pen.DashOffset);
    PutLE32(data, static_cast<uint32_t>(pen.DashArray.size()));
    for (const float dash : pen.DashArray) PutFloat(data, dash);
  }
  // The pen's brush: a solid colour.
  PutLE32(data, emfplus::kGraphicsVersion);
  // The brush type field, followed directly by the ARGB colour.
  PutLE32(data, 0);
  PutLE32(data, pen.Color);
  return data;
}

// Start maps to 0, Bezier to 3 and every other type to 1; a point that closes its figure also gets
// 0x80, so a closing Bezier point becomes 0x83.
uint8_t PointType(const TGpPath::TPoint& point) {
  const uint8_t type = point.Type == TGpPath::TPointType::Start    ? kPointStart
                       : point.Type == TGpPath::TPointType::Bezier ? kPointBezier
                                                                   : kPointLine;
  return static_cast<uint8_t>(type | (point.ClosesFigure ? kPointCloses : 0));
}

// The image as a compressed bitmap object: its PNG file.
std::vector<uint8_t> ImageData(const TGpPixels& pixels) {
  // EncodePng may throw; DrawImage catches std::exception and then leaves the image out.
  const std::string png = EncodePng(pixels);
  std::vector<uint8_t> data;
  PutLE32(data, emfplus::kGraphicsVersion);
  PutLE32(data, kImageTypeBitmap);
  PutLE32(data, static_cast<uint32_t>(pixels.Width));
  PutLE32(data, static_cast<uint32_t>(pixels.Height));
  PutLE32(data, 0);  // no stride for compressed data
  PutLE32(data, kPixelFormat32bppArgb);
  PutLE32(data, kBitmapCompressed);
  data.insert(data.end(), png.begin(), png.end());
  return data;
}

}  // namespace

TGpEmfPlusRecorder::TGpEmfPlusRecorder(const TGpMetafile& target)
    : stream_(target.Stream), metafile_(target.Width, target.Height) {
  const int dpi = ScreenPixelsPerInch();
  std::vector<uint8_t> header;
  PutLE32(header, emfplus::kGraphicsVersion);
  PutLE32(header, kReferenceIsDisplay);
  PutLE32(header, static_cast<uint32_t>(dpi));
  PutLE32(header, static_cast<uint32_t>(dpi));
  Put(TRecordType::Header, 0, header);
  std::vector<uint8_t> scale;
  PutFloat(scale, 1);
  // The unit goes in the record flags and the scale 1 in the data.
  Put(TRecordType::SetPageTransform, kUnitPixel, scale);
  std::vector<uint8_t> identity;
  for (double v : {1.0, 0.0, 0.0, 1.0, 0.0, 0.0}) PutFloat(identity, v);
  Put(TRecordType::SetWorldTransform, 0, identity);
}

// Put and SaveToBytes run here as well, so their exceptions are caught together with a failing
// write; a null stream receives nothing.
TGpEmfPlusRecorder::~TGpEmfPlusRecorder() {
  try {
    Put(TRecordType::EndOfFile, 0, {});
    const std::vector<uint8_t> bytes = metafile_.SaveToBytes();
    if (stream_ != nullptr) stream_->Write(bytes.data(), static_cast<int32_t>(bytes.size()));
  } catch (const std::exception&) {
    // A stream that cannot take the metafile keeps what it had.
  }
}

// The comment's data holds a size word, the "EMF+" identifier, then one EMF+ record: type, flags,
// size (12 plus padded data), data size, data padded to 4 bytes. For 5 bytes of data: padded 8,
// EMF+ size 20, buffer 8 + 12 + 8 = 28, and that 28 goes in the first word.
void TGpEmfPlusRecorder::Put(TRecordType type, uint16_t flags, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> record;
  PutLE32(record, 0);  // the comment's data size, set below
  PutLE32(record, emfplus::kCommentIdentifier);
  PutLE16(record, static_cast<uint16_t>(type));
  PutLE16(record, flags);
  const size_t padded = (data.size() + 3) / 4 * 4;
  PutLE32(record, static_cast<uint32_t>(12 + padded));
  PutLE32(record, static_cast<uint32_t>(padded));
  record.insert(record.end(), data.begin(), data.end());
  // Growing the buffer adds the zero padding bytes after the data.
  record.resize(8 + 12 + padded);
  SetLE32(record, 0, static_cast<uint32_t>(record.size()));
  metafile_.AppendRecord(emf::TRecordWriter(emf::TRecordType::Comment).Bytes(record).Take());
}

// Objects larger than a record holds go in parts, each with the total size.
void TGpEmfPlusRecorder::PutObject(TObjectType type, uint8_t id, const std::vector<uint8_t>& data) {
  // The id is in the low byte and the object type in the high byte: pen id 1, type 2 gives 0x0201,
  // and 0x8201 for a continued part.
  const uint16_t flags = static_cast<uint16_t>(id | static_cast<uint16_t>(type) << 8);
  if (data.size() <= emfplus::kMaxObjectChunk) return Put(TRecordType::Object, flags, data);
  // 70000 bytes go as three parts of 32000, 32000 and 6000 bytes, each preceded by the total 70000
  // and flagged as continued.
  for (size_t at = 0; at < data.size(); at += emfplus::kMaxObjectChunk) {
    std::vector<uint8_t> part;
    PutLE32(part, static_cast<uint32_t>(data.size()));
    const size_t end = std::min(data.size(), at + emfplus::kMaxObjectChunk);
    part.insert(part.end(), data.begin() + static_cast<ptrdiff_t>(at), data.begin() + static_cast<ptrdiff_t>(end));
    Put(TRecordType::Object, static_cast<uint16_t>(flags | emfplus::kContinued), part);
  }
}

// Layout: version, point count, flags 0, all x,y floats, then one type byte per point. Put pads
// the type bytes: 3 points give 12 + 24 + 3 = 39 bytes, padded to 40.
void TGpEmfPlusRecorder::PutPath(const TGpPath& path, uint8_t id) {
  const auto& points = path.Points();
  std::vector<uint8_t> data;
  PutLE32(data, emfplus::kGraphicsVersion);
  PutLE32(data, static_cast<uint32_t>(points.size()));
  PutLE32(data, 0);  // floating-point points, no run lengths
  for (const auto& p : points) {
    PutFloat(data, p.At.X);
    PutFloat(data, p.At.Y);
  }
  for (const auto& p : points) data.push_back(PointType(p));
  PutObject(TObjectType::Path, id, data);
}

// Only the brush's colour is used: the solid-colour flag and the path id share the record flags,
// and the colour is the whole data.
void TGpEmfPlusRecorder::FillPath(const TGpBrush& brush, const TGpPath& path) {
  PutPath(path, kPathId);
  std::vector<uint8_t> data;
  PutLE32(data, brush.Color);
  Put(TRecordType::FillPath, static_cast<uint16_t>(emfplus::kSolidColor | kPathId), data);
}

// The path id goes in the record flags and the pen id in the data; both objects were just recorded
// into their slots.
void TGpEmfPlusRecorder::DrawPath(const TGpPen& pen, const TGpPath& path) {
  PutPath(path, kPathId);
  PutObject(TObjectType::Pen, kPenId, PenData(pen));
  std::vector<uint8_t> data;
  PutLE32(data, kPenId);
  Put(TRecordType::DrawPath, kPathId, data);
}

// Whatever the mode, each path is intersected with the clip; Replace first resets it, so Replace
// with no paths leaves the clip reset.
void TGpEmfPlusRecorder::SetClip(const TGpRegion& region, TGpCombineMode mode) {
  if (mode == TGpCombineMode::Replace) Put(TRecordType::ResetClip, 0, {});
  for (const TGpPath& path : region.Paths) {
    PutPath(path, kClipPathId);
    // The combine mode sits in the high byte of the flags, beside the path id in the low byte.
    const uint16_t combine = static_cast<uint16_t>(static_cast<uint16_t>(TGpCombineMode::Intersect) << 8);
    Put(TRecordType::SetClipPath, static_cast<uint16_t>(combine | kClipPathId), {});
  }
}

// Image attributes are not recorded: the keyed pixels are made transparent
// in the image written, and its alpha is scaled by the opacity.
void TGpEmfPlusRecorder::DrawImage(const TGpImage& image, std::span<const TGpPointF> points, double sx, double sy,
                                   double sw, double sh, const TGpImageAttributes* attributes) {
  // Works on a copy, so keying and opacity leave the caller's image as it was.
  TGpPixels pixels = image.Pixels;
  // Indexed pixels are expanded first, so the key and opacity loops can act on ARGB values.
  if (pixels.Kind == TGpPixelKind::Indexed) pixels.ExpandIndices();
  if (attributes != nullptr && attributes->KeyEnabled) {
    for (uint32_t& argb : pixels.Argb)
      if (InColorKey(argb, attributes->KeyLow, attributes->KeyHigh)) argb = 0;
  }
  // Only the alpha byte is scaled: alpha 200 at opacity 0.5 becomes lround(100) = 100. Opacity 1
  // or more skips the loop.
  if (attributes != nullptr && attributes->Opacity < 1) {
    for (uint32_t& argb : pixels.Argb)
      argb = (argb & 0xFFFFFF) | static_cast<uint32_t>(std::lround((argb >> 24) * attributes->Opacity)) << 24;
  }
  pixels.Kind = TGpPixelKind::Argb;
  try {
    PutObject(TObjectType::Image, kImageId, ImageData(pixels));
  } catch (const std::exception&) {
    return;  // an image the encoder refuses is left out
  }
  // Layout: attributes id 0, unit, source rectangle, point count, then the points; the image id
  // goes in the record flags.
  std::vector<uint8_t> data;
  PutLE32(data, 0);  // no image attributes object
  PutLE32(data, kUnitPixel);
  for (double v : {sx, sy, sw, sh}) PutFloat(data, v);
  PutLE32(data, static_cast<uint32_t>(points.size()));
  for (const TGpPointF& p : points) {
    PutFloat(data, p.X);
    PutFloat(data, p.Y);
  }
  Put(TRecordType::DrawImagePoints, kImageId, data);
}

}  // namespace orv::pdx
