/*
 * Turns bitmaps into GIF-ready data. TColorQuantizer reduces a picture to at most 256 palette
 * colours with an octree, DitherMonochrome reduces it to black and white by error diffusion, and
 * TGIFEncoder writes palette indices as LZW image data. Reduce builds the tree from every pixel,
 * merges nodes until the leaf count fits, turns the leaves into a palette, refines that palette by
 * nearest-mean rounds when any merge happened, then maps each pixel to a palette entry. The
 * encoder emits codes through TCodeWriter, which packs them into length-prefixed sub-blocks, and
 * uses TStringTable as its dictionary.
 */
#include "GifImage.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <stdexcept>

#include "Bitmap.h"
#include "Limits.h"
#include "Streams.h"

namespace orv {

namespace {

// Scan lines hold three bytes a pixel in blue, green, red order; the result keeps red in the low
// byte, as RedOf reads it.
TColor PixelRgb(std::span<const uint8_t> row, int x) {
  const size_t at = static_cast<size_t>(x) * 3;
  return row[at + 2] | row[at + 1] << 8 | row[at] << 16;
}

uint8_t RedOf(TColor c) { return static_cast<uint8_t>(c); }
uint8_t GreenOf(TColor c) { return static_cast<uint8_t>(c >> 8); }
uint8_t BlueOf(TColor c) { return static_cast<uint8_t>(c >> 16); }

// A 24-bit copy, or the source itself when it already is one.
const TBitmap& As24Bit(const TBitmap& source, std::unique_ptr<TBitmap>& copy) {
  // Every pixel reader here expects three bytes a pixel, so any other format is drawn into a fresh
  // 24-bit bitmap that copy keeps alive.
  if (source.PixelFormat() == TPixelFormat::pf24bit) return source;
  copy = std::make_unique<TBitmap>(source.Width(), source.Height());
  copy->Draw(0, 0, source);
  return *copy;
}

int SquaredDistance(TColor a, TColor b) {
  const int r = RedOf(a) - RedOf(b), g = GreenOf(a) - GreenOf(b), bl = BlueOf(a) - BlueOf(b);
  return r * r + g * g + bl * bl;
}

// Linear search that stops early on an exact match; on a tie the lower index wins.
uint8_t Nearest(TColor rgb, const std::vector<TColor>& palette) {
  size_t best = 0;
  int bestDistance = INT_MAX;
  for (size_t i = 0; i < palette.size() && bestDistance > 0; ++i) {
    const int distance = SquaredDistance(rgb, palette[i]);
    if (distance < bestDistance) bestDistance = distance, best = i;
  }
  return static_cast<uint8_t>(best);
}

// Colours counted per cell of 6 bits a channel.
struct TCellHistogram {
  struct TCell {
    uint64_t Red = 0, Green = 0, Blue = 0, Count = 0;
    TColor Mean() const {
      // Rounded integer mean: a sum of 5 over 2 pixels gives (5 + 1) / 2 = 3. Count must not be
      // zero.
      const auto mean = [&](uint64_t sum) { return static_cast<TColor>((sum + Count / 2) / Count); };
      return mean(Red) | mean(Green) << 8 | mean(Blue) << 16;
    }
  };
  // 2^18 cells, one for each triple of 6-bit red, green and blue; Used lists the cells touched, so
  // the rounds skip empty ones.
  std::vector<TCell> Cells = std::vector<TCell>(size_t{1} << 18);
  std::vector<uint32_t> Used;
};

size_t CellOf(TColor rgb) {
  // Top 6 bits of each channel, red highest: red 0xFF, green 0 and blue 0x04 give 63 << 12 | 0 | 1
  // = 258049.
  return static_cast<size_t>(RedOf(rgb) >> 2) << 12 | static_cast<size_t>(GreenOf(rgb) >> 2) << 6 |
         static_cast<size_t>(BlueOf(rgb) >> 2);
}

// Moves each palette entry to the mean of the colours nearest to it, a few
// times over: the tree's merges follow its cell borders, not the colours.
void RefinePalette(const TBitmap& picture, std::vector<TColor>& palette) {
  TCellHistogram histogram;
  for (int y = 0; y < picture.Height(); ++y) {
    const auto row = picture.ScanLine(y);
    for (int x = 0; x < picture.Width(); ++x) {
      const TColor rgb = PixelRgb(row, x);
      auto& cell = histogram.Cells[CellOf(rgb)];
      if (cell.Count == 0) histogram.Used.push_back(static_cast<uint32_t>(CellOf(rgb)));
      cell.Red += RedOf(rgb), cell.Green += GreenOf(rgb), cell.Blue += BlueOf(rgb), ++cell.Count;
    }
  }
  constexpr int kRounds = 10;
  for (int round = 0; round < kRounds; ++round) {
    // sums collects, per palette entry, the pixels whose cells chose it this round.
    std::vector<TCellHistogram::TCell> sums(palette.size());
    // Each entry no colour chose moves to one of the cells served worst,
    // weighted by their pixels.
    std::vector<std::pair<uint64_t, TColor>> errors;
    for (uint32_t used : histogram.Used) {
      const auto& cell = histogram.Cells[used];
      const TColor mean = cell.Mean();
      // Each cell is assigned as a whole, by its mean colour, to its nearest entry and weighs in
      // with all its pixels.
      const uint8_t nearest = Nearest(mean, palette);
      auto& sum = sums[nearest];
      sum.Red += cell.Red, sum.Green += cell.Green, sum.Blue += cell.Blue, sum.Count += cell.Count;
      // The error is the squared distance times the pixels, so a large cell far from every entry
      // ranks highest for reseeding.
      const uint64_t error = static_cast<uint64_t>(SquaredDistance(mean, palette[nearest])) * cell.Count;
      if (error > 0) errors.emplace_back(error, mean);
    }
    const size_t empty = static_cast<size_t>(
        std::count_if(sums.begin(), sums.end(), [](const TCellHistogram::TCell& sum) { return sum.Count == 0; }));
    // Only as many error cells as there are unused entries get sorted; if every cell already
    // matches exactly, unused entries keep their colour.
    const size_t reseeds = std::min(empty, errors.size());
    std::partial_sort(errors.begin(), errors.begin() + static_cast<std::ptrdiff_t>(reseeds), errors.end(),
                      [](const auto& a, const auto& b) { return a.first > b.first; });
    size_t next = 0;
    for (size_t i = 0; i < palette.size(); ++i) {
      if (sums[i].Count > 0) {
        // A used entry moves to the mean of all the pixels that chose it.
        palette[i] = sums[i].Mean();
      } else if (next < reseeds) {
        palette[i] = errors[next++].second;
      }
    }
  }
}

// Packs variable-length codes least significant bit first into sub-blocks.
class TCodeWriter {
 public:
  explicit TCodeWriter(TStream& stream) : stream_(stream) {}

  void Put(uint32_t code, int bits) {
    // buffer_ holds fewer than 8 bits between calls, so a code of up to 12 bits always fits in 64.
    buffer_ |= static_cast<uint64_t>(code) << filled_;
    filled_ += bits;
    while (filled_ >= 8) {
      PutByte(static_cast<uint8_t>(buffer_));
      buffer_ >>= 8;
      filled_ -= 8;
    }
  }

  void Finish() {
    // A partial last byte goes out padded with zero bits.
    if (filled_ > 0) PutByte(static_cast<uint8_t>(buffer_));
    FlushBlock();
    const uint8_t terminator = 0;
    // A zero-length sub-block ends the image data.
    stream_.Write(&terminator, 1);
  }

 private:
  void PutByte(uint8_t byte) {
    block_[1 + blockSize_++] = byte;
    // A sub-block carries at most 255 bytes after its length byte, which is kept in block_[0].
    if (blockSize_ == 255) FlushBlock();
  }

  void FlushBlock() {
    if (blockSize_ == 0) return;
    block_[0] = static_cast<uint8_t>(blockSize_);
    stream_.Write(block_.data(), blockSize_ + 1);
    blockSize_ = 0;
  }

  TStream& stream_;
  uint64_t buffer_ = 0;
  int filled_ = 0;
  std::array<uint8_t, 256> block_{};
  int blockSize_ = 0;
};

// The string table of the LZW encoder: (prefix code, next index) to code,
// open addressing over a table twice the largest code count.
class TStringTable {
 public:
  TStringTable() { Clear(); }
  // Only the keys are reset; a code is read only where its key matches.
  void Clear() { keys_.fill(kEmpty); }

  int Find(uint32_t key) const {
    // Linear probing. Fewer than 4096 codes go in before each Clear, out of 8192 slots, so an
    // empty slot always ends the search.
    for (size_t slot = Slot(key);; slot = (slot + 1) & kMask) {
      if (keys_[slot] == kEmpty) return -1;
      if (keys_[slot] == key) return codes_[slot];
    }
  }

  void Insert(uint32_t key, int code) {
    size_t slot = Slot(key);
    while (keys_[slot] != kEmpty) slot = (slot + 1) & kMask;
    keys_[slot] = key;
    codes_[slot] = static_cast<uint16_t>(code);
  }

 private:
  static constexpr size_t kSize = 8192;
  static constexpr size_t kMask = kSize - 1;
  // Keys are a prefix code of at most 12 bits shifted over an 8-bit index, so they stay below 2^20
  // and never equal kEmpty.
  static constexpr uint32_t kEmpty = 0xFFFFFFFF;
  // Multiplicative hash: bits 19 and up of the 32-bit product choose one of the 8192 slots.
  static size_t Slot(uint32_t key) { return (key * 2654435761u >> 19) & kMask; }

  std::array<uint32_t, kSize> keys_;
  std::array<uint16_t, kSize> codes_{};
};

constexpr int kMaxCodeBits = 12;
// 4095, the largest value a 12-bit code holds.
constexpr int kMaxCode = (1 << kMaxCodeBits) - 1;

}  // namespace

TColorQuantizer::TColorQuantizer(int maxColors, int colorBits)
    : maxColors_(std::clamp(maxColors, 2, 256)), colorBits_(std::clamp(colorBits, 1, 8)) {
  reducible_.assign(static_cast<size_t>(colorBits_), -1);
}

int TColorQuantizer::ChildSlot(TColor rgb, int level) {
  // Level 0 takes each channel's top bit: red 0xC0, green 0x10 and blue 0x80 give 1 << 2 | 0 << 1
  // | 1 = 5.
  const int shift = 7 - level;
  return (RedOf(rgb) >> shift & 1) << 2 | (GreenOf(rgb) >> shift & 1) << 1 | (BlueOf(rgb) >> shift & 1);
}

void TColorQuantizer::AddColor(TColor rgb) {
  int32_t node = 0;
  // Descends to a leaf: either a node at the deepest level or one an earlier merge turned into a
  // leaf, which then absorbs the colour.
  for (int level = 0; !nodes_[static_cast<size_t>(node)].Leaf; ++level) {
    const int slot = ChildSlot(rgb, level);
    int32_t child = nodes_[static_cast<size_t>(node)].Children[slot];
    if (child < 0) {
      child = static_cast<int32_t>(nodes_.size());
      TNode fresh;
      // A new node at depth colorBits_ is a leaf; a shallower one joins the head of its level's
      // reducible list, so each list runs newest first.
      if (level + 1 == colorBits_) {
        fresh.Leaf = true;
        ++leafCount_;
      } else {
        fresh.NextReducible = reducible_[static_cast<size_t>(level + 1)];
        reducible_[static_cast<size_t>(level + 1)] = child;
      }
      nodes_.push_back(fresh);
      nodes_[static_cast<size_t>(node)].Children[slot] = child;
    }
    node = child;
  }
  TNode& leaf = nodes_[static_cast<size_t>(node)];
  // The colour's channels add up in its leaf; the merges that follow keep the leaf count at the
  // limit, whatever the picture's size.
  leaf.Red += RedOf(rgb), leaf.Green += GreenOf(rgb), leaf.Blue += BlueOf(rgb), ++leaf.Count;
  while (leafCount_ > limits::kMaxQuantizerLeaves) ReduceOnce(false);
}

// Merges the children of an inner node of the deepest level into it: while
// colours are still coming, the most recent one; at the end, the one that
// holds the fewest pixels.
void TColorQuantizer::ReduceOnce(bool fewestPixels) {
  // Starts at the deepest inner level and climbs to the nearest level that still has an unmerged
  // node.
  int level = colorBits_ - 1;
  while (level > 0 && reducible_[static_cast<size_t>(level)] < 0) --level;
  int32_t* link = &reducible_[static_cast<size_t>(level)];
  if (fewestPixels) {
    uint64_t fewest = UINT64_MAX;
    // link points at the pointer that holds the chosen node, so the node can be unlinked in place.
    for (int32_t* at = link; *at >= 0; at = &nodes_[static_cast<size_t>(*at)].NextReducible) {
      uint64_t pixels = 0;
      for (int32_t child : nodes_[static_cast<size_t>(*at)].Children) {
        if (child >= 0) pixels += nodes_[static_cast<size_t>(child)].Count;
      }
      // Strict comparison keeps the first of equal counts, which is the newest node.
      if (pixels < fewest) fewest = pixels, link = at;
    }
  }
  const int32_t index = *link;
  TNode& node = nodes_[static_cast<size_t>(index)];
  *link = node.NextReducible;
  int merged = 0;
  for (int32_t& child : node.Children) {
    if (child < 0) continue;
    const TNode& leaf = nodes_[static_cast<size_t>(child)];
    node.Red += leaf.Red, node.Green += leaf.Green, node.Blue += leaf.Blue, node.Count += leaf.Count;
    child = -1;
    ++merged;
  }
  node.Leaf = true;
  // The children are all leaves, since no deeper level has an inner node left; n of them become
  // one leaf, so three children lower leafCount_ by 2.
  leafCount_ -= merged - 1;
  // Records that a merge happened, so Reduce refines the palette.
  merged_ = true;
}

void TColorQuantizer::BuildPalette(int32_t index, std::vector<TColor>& palette) {
  TNode& node = nodes_[static_cast<size_t>(index)];
  if (node.Leaf) {
    // Depth-first order fixes each leaf's palette index; under Reduce there are at most 256
    // leaves, so the index fits a byte.
    node.Index = static_cast<uint8_t>(palette.size());
    const auto mean = [&](uint64_t sum) { return static_cast<TColor>((sum + node.Count / 2) / node.Count); };
    palette.push_back(mean(node.Red) | mean(node.Green) << 8 | mean(node.Blue) << 16);
    return;
  }
  for (int32_t child : node.Children) {
    if (child >= 0) BuildPalette(child, palette);
  }
}

// The nearest palette entry, searched once per cell of 6 bits a channel:
// a colour's own leaf may be a coarse merge while a finer one lies nearer.
uint8_t TColorQuantizer::IndexOf(TColor rgb, const std::vector<TColor>& palette) {
  int32_t node = 0;
  for (int level = 0; !nodes_[static_cast<size_t>(node)].Leaf; ++level) {
    node = nodes_[static_cast<size_t>(node)].Children[ChildSlot(rgb, level)];
  }
  const uint8_t own = nodes_[static_cast<size_t>(node)].Index;
  // An exact hit needs no search; otherwise the answer is cached per 6-bit cell, so colours that
  // share a cell share the entry found for the first of them.
  if (palette[own] == rgb) return own;
  const size_t cell = CellOf(rgb);
  if (nearest_[cell] >= 0) return static_cast<uint8_t>(nearest_[cell]);
  const uint8_t best = Nearest(rgb, palette);
  nearest_[cell] = best;
  return best;
}

std::unique_ptr<TBitmap> TColorQuantizer::Reduce(const TBitmap& source) {
  std::unique_ptr<TBitmap> copy;
  const TBitmap& picture = As24Bit(source, copy);
  // Each call starts a fresh tree, so one quantizer can reduce several pictures in turn.
  nodes_.assign(1, TNode{});
  reducible_.assign(static_cast<size_t>(colorBits_), -1);
  leafCount_ = 0;
  merged_ = false;
  // Level 0 is the root; it becomes a leaf only when everything merged.
  reducible_[0] = 0;
  const int width = picture.Width(), height = picture.Height();
  for (int y = 0; y < height; ++y) {
    const auto row = picture.ScanLine(y);
    for (int x = 0; x < width; ++x) AddColor(PixelRgb(row, x));
  }
  while (leafCount_ > maxColors_) ReduceOnce(true);
  std::vector<TColor> palette;
  // leafCount_ is 0 only for a picture without pixels, which gets a single black entry.
  if (leafCount_ > 0) BuildPalette(0, palette);
  if (palette.empty()) palette.push_back(clBlack);
  // Refinement runs only after merges; otherwise each leaf keeps its full depth.
  if (merged_) RefinePalette(picture, palette);
  // At least 1x1; for a source without pixels the loops below write none.
  auto reduced = std::make_unique<TBitmap>(std::max(width, 1), std::max(height, 1), TPixelFormat::pf8bit);
  reduced->SetPalette(palette);
  // The nearest-entry cache is reset because its indices belong to this palette.
  nearest_.assign(size_t{1} << 18, -1);
  for (int y = 0; y < height; ++y) {
    const auto row = picture.ScanLine(y);
    auto out = reduced->ScanLine(y);
    for (int x = 0; x < width; ++x) out[static_cast<size_t>(x)] = IndexOf(PixelRgb(row, x), palette);
  }
  return reduced;
}

void TGIFEncoder::Encode(TStream& stream, std::span<const uint8_t> indices, int bitsPerPixel, int width, int height,
                         int maxColor) {
  // GIF needs a minimum code size of at least 2, even for two colours; codes start one bit wider
  // than it.
  const int minimumCodeSize = std::clamp(bitsPerPixel, 2, 8);
  const uint8_t sizeByte = static_cast<uint8_t>(minimumCodeSize);
  stream.Write(&sizeByte, 1);
  const int clearCode = 1 << minimumCodeSize;
  const int endCode = clearCode + 1;
  // Only width*height indices are encoded, or fewer when indices is shorter.
  const size_t count = std::min(indices.size(), static_cast<size_t>(std::max(width, 0)) *
                                                    static_cast<size_t>(std::max(height, 0)));
  const auto pixel = [&](size_t i) {
    // Indices above maxColor or outside the code range are clamped rather than rejected.
    return static_cast<uint32_t>(std::min<int>(indices[i], std::min(maxColor, clearCode - 1)));
  };
  TCodeWriter writer(stream);
  TStringTable table;
  int codeBits = minimumCodeSize + 1;
  int nextCode = endCode + 1;
  // A leading clear code makes the decoder start from an empty table.
  writer.Put(static_cast<uint32_t>(clearCode), codeBits);
  if (count > 0) {
    uint32_t prefix = pixel(0);
    for (size_t i = 1; i < count; ++i) {
      const uint32_t next = pixel(i);
      // The current string extended by one pixel is keyed by prefix code and pixel; a hit means
      // the string keeps growing.
      const uint32_t key = prefix << 8 | next;
      if (const int code = table.Find(key); code >= 0) {
        prefix = static_cast<uint32_t>(code);
        continue;
      }
      // Codes are written at the current width before widening. With 2-bit pixels (clear 4, end 5,
      // first new code 6, 3 bits) the third string code still goes out in 3 bits; nextCode 8 then
      // reaches 1 << 3, so later codes take 4.
      writer.Put(prefix, codeBits);
      // The decoder widens its codes one entry behind the encoder.
      if (nextCode >= 1 << codeBits && codeBits < kMaxCodeBits) ++codeBits;
      // With the table full, a clear code goes out at the current width and the table restarts;
      // the pending string gets no entry.
      if (nextCode >= kMaxCode) {
        writer.Put(static_cast<uint32_t>(clearCode), codeBits);
        table.Clear();
        codeBits = minimumCodeSize + 1;
        nextCode = endCode + 1;
      } else {
        table.Insert(key, nextCode++);
      }
      prefix = next;
    }
    // The last string is flushed with the same widening check, so the end code's width matches the
    // decoder's.
    writer.Put(prefix, codeBits);
    if (nextCode >= 1 << codeBits && codeBits < kMaxCodeBits) ++codeBits;
  }
  writer.Put(static_cast<uint32_t>(endCode), codeBits);
  // Finish pads the last byte and writes the terminating sub-block.
  writer.Finish();
}

std::unique_ptr<TBitmap> DitherMonochrome(const TBitmap& source) {
  std::unique_ptr<TBitmap> copy;
  const TBitmap& picture = As24Bit(source, copy);
  // At least 1x1, while the loops use the source's own size, so a source without pixels leaves the
  // single pixel unwritten.
  const int width = std::max(picture.Width(), 1), height = std::max(picture.Height(), 1);
  auto result = std::make_unique<TBitmap>(width, height, TPixelFormat::pf8bit);
  result->SetPalette({clBlack, clWhite});
  // Errors of the current and the next two rows, two columns of margin.
  const size_t stride = static_cast<size_t>(width) + 4;
  std::array<std::vector<double>, 3> errors;
  for (auto& row : errors) row.assign(stride, 0);
  // Stucki's weights (in 42nds) right of the pixel and on the two rows below.
  constexpr int kWeights[3][5] = {{0, 0, 0, 8, 4}, {2, 4, 8, 4, 2}, {1, 2, 4, 2, 1}};
  for (int y = 0; y < picture.Height(); ++y) {
    const auto row = picture.ScanLine(y);
    auto out = result->ScanLine(y);
    for (int x = 0; x < picture.Width(); ++x) {
      const TColor rgb = PixelRgb(row, x);
      // Luminance from 0 to 255 with the ITU-R BT.601 weights.
      const double luminance = 0.299 * RedOf(rgb) + 0.587 * GreenOf(rgb) + 0.114 * BlueOf(rgb);
      const double wanted = luminance + errors[0][static_cast<size_t>(x) + 2];
      // Threshold at 128 after adding the diffused error: mid grey 127 with +3 from neighbours
      // prints white and passes on an error of -125.
      const bool white = wanted >= 128;
      out[static_cast<size_t>(x)] = white ? 1 : 0;
      const double error = wanted - (white ? 255 : 0);
      for (int dy = 0; dy < 3; ++dy) {
        for (int dx = 0; dx < 5; ++dx) {
          // The weights sum to 42, so all the error is spread: 8 and 4 on this row, 2+4+8+4+2 and
          // 1+2+4+2+1 on the rows below; the first row's three zeros skip this pixel and those
          // already done.
          errors[static_cast<size_t>(dy)][static_cast<size_t>(x + dx)] += error * kWeights[dy][dx] / 42;
        }
      }
    }
    // The next row's errors move to the front, and the freed buffer is cleared for the row two
    // below it.
    std::rotate(errors.begin(), errors.begin() + 1, errors.end());
    errors[2].assign(stride, 0);
  }
  return result;
}

}  // namespace orv
