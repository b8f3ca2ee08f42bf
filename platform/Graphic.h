#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "Exception.h"
#include "RawBytes.h"

namespace orv {

class TBitmap;
class TStream;

// Raised when image data cannot be read or written: a damaged file, an
// unsupported variant or a size beyond the image limits.
using EInvalidGraphic = EDecodeError;

// A picture of some format that knows its size in pixels, copies itself,
// saves and loads its file form and can be turned into pixels.
class TGraphic {
 public:
  virtual ~TGraphic() = default;

  virtual int Width() const = 0;
  virtual int Height() const = 0;
  bool Empty() const { return Width() <= 0 || Height() <= 0; }

  // A new graphic of the same class holding the same picture.
  virtual std::unique_ptr<TGraphic> Clone() const = 0;
  // The picture as pixels of its own size; raises EInvalidGraphic when it
  // cannot be decoded.
  virtual std::unique_ptr<TBitmap> Rasterize() const = 0;

  // The file form (BMP, JPEG, EMF). Loading raises EInvalidGraphic for data
  // of the wrong format and leaves the graphic unchanged.
  virtual std::vector<uint8_t> SaveToBytes() const = 0;
  // The same bytes in memory that is not cleared first (a copy unless the
  // class writes them there itself).
  virtual TRawBytes SaveToRawBytes() const;
  virtual void LoadFromBytes(std::span<const uint8_t> bytes) = 0;

  void SaveToStream(TStream& stream) const;
  // Reads from the stream's position to its end.
  void LoadFromStream(TStream& stream);

 protected:
  TGraphic() = default;
  TGraphic(const TGraphic&) = default;
  TGraphic& operator=(const TGraphic&) = default;
};

}  // namespace orv
