#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace orv {

// The picture a Windows metafile is made for: its size in pixels at a
// resolution.
struct TWindowsMetafileFrame {
  int Width = 0;
  int Height = 0;
  int PixelsPerInch = 96;
};

// A placeable Windows metafile (key 0x9AC6CDD7) of the enhanced-metafile
// records (those between header and end of file): the same map mode,
// pens, brushes, fill mode, saved states and bitmaps. Paths become
// polygons and polylines, Beziers flattened; a clip path becomes the
// rectangle around it, the Windows metafile having no clip paths. A
// stroke of the user's own dashes becomes a polyline for each dash, under
// a solid pen. Raises EInvalidGraphic for records that do not fit or a
// picture its 16-bit fields cannot hold.
std::vector<uint8_t> SavePlaceableWindowsMetafile(const TWindowsMetafileFrame& frame,
                                                  std::span<const uint8_t> emfRecords);

}  // namespace orv
