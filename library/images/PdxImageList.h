#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The pictures of a page as encoded bytes with their device corners: the
// renderer's image-list output.
namespace orv::pdx {

enum class TPDFImageListKind : uint8_t { Jpeg = 1, PngOrBmp = 2, Tiff = 3 };

struct TPDFListPoint {
  double X = 0;
  double Y = 0;
};

struct TPDFImageListItem {
  TPDFImageListKind Kind = TPDFImageListKind::PngOrBmp;
  int32_t Width = 0;   // /Width of the image
  int32_t Height = 0;  // /Height
  std::string Data;
  TPDFListPoint TopLeft;      // the unit square's (0, 1)
  TPDFListPoint TopRight;     // (1, 1)
  TPDFListPoint BottomLeft;   // (0, 0)
  TPDFListPoint BottomRight;  // (1, 0)
};

struct TPDFImageList {
  std::vector<TPDFImageListItem> Items;
};

void AddImageListItem(TPDFImageList& list, TPDFImageListItem item);

}  // namespace orv::pdx
