#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "GraphicsTypes.h"

namespace orv {

class TBitmap;
class TStream;

// Octree colour reduction: every colour of the picture is counted into a tree
// of colorBits levels, whose deepest nodes are merged until at most
// maxColors leaves remain; each leaf's mean colour is a palette entry.
class TColorQuantizer {
 public:
  TColorQuantizer(int maxColors, int colorBits);

  // An 8-bit bitmap of the source's size whose palette holds the leaves'
  // colours (at least one entry).
  std::unique_ptr<TBitmap> Reduce(const TBitmap& source);

 private:
  struct TNode {
    uint64_t Red = 0, Green = 0, Blue = 0, Count = 0;
    int32_t Children[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int32_t NextReducible = -1;
    bool Leaf = false;
    uint8_t Index = 0;
  };

  void AddColor(TColor rgb);
  void ReduceOnce(bool fewestPixels);
  void BuildPalette(int32_t node, std::vector<TColor>& palette);
  uint8_t IndexOf(TColor rgb, const std::vector<TColor>& palette);
  static int ChildSlot(TColor rgb, int level);

  int maxColors_;
  int colorBits_;
  std::vector<TNode> nodes_;
  std::vector<int32_t> reducible_;  // per level, the head of a list of inner nodes
  int leafCount_ = 0;
  bool merged_ = false;           // colours were merged: the palette is refined
  std::vector<int16_t> nearest_;  // palette index per colour cell, -1 until searched
};

// GIF image data of width × height colour indices, rows top down, not
// interlaced: the LZW minimum code size, the codes in sub-blocks of at most
// 255 bytes, and the block terminator. Indices above maxColor are clamped.
class TGIFEncoder {
 public:
  void Encode(TStream& stream, std::span<const uint8_t> indices, int bitsPerPixel, int width, int height,
              int maxColor);
};

// Black and white by Stucki error diffusion over the pixels' luminance: an
// 8-bit bitmap of the source's size with the palette black, white.
std::unique_ptr<TBitmap> DitherMonochrome(const TBitmap& source);

}  // namespace orv
