#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "DecodeIntf.h"

namespace orv {

class TovStream;

// Decodes JPEG data (ITU-T T.81): Huffman-coded baseline, extended
// sequential and progressive frames, 8-bit samples, 1 to 4 components, any
// sampling factors (upsampled by replication), restart intervals, and the
// colour transforms the JFIF and Adobe markers announce. Output: height rows
// of width pixels, each pixel its component samples in frame order.
// A header the decoder cannot use gives an empty image; damaged entropy data
// ends the image at the row reached. Neither throws.
class TovDCTDecode : public TovDecode {
 public:
  // source is borrowed. colorTransform: -1 decide from the image, 0 none,
  // otherwise YCbCr (and YCCK) to RGB (and CMYK). claimedPixels: the size
  // the image dictionary gives; a frame decoded whole (progressive or
  // multi-scan) that is larger gives an empty image.
  TovDCTDecode(TovStream* source, int32_t colorTransform, std::optional<uint64_t> claimedPixels = std::nullopt);

  // Reads the headers; progressive and multi-scan images are decoded whole
  // here. Raises ExOutofMemory when the buffers cannot be had.
  void Reset() override;
  int32_t LookChar() override;
  int32_t GetChar() override;
  int32_t ReadBuffer(uint8_t* buffer, int32_t n) override;
  int64_t GetPos() override;

 private:
  struct TComponent {
    int32_t id = 0;
    int32_t h = 1;  // sampling factors
    int32_t v = 1;
    int32_t quantTable = 0;
    int32_t prevDC = 0;
    bool inScan = false;
    int32_t dcTable = 0;
    int32_t acTable = 0;
    int32_t blocksAcross = 0;  // blocks of the padded image
    int32_t blocksDown = 0;
    std::vector<int32_t> coefficients;  // progressive and multi-scan images
    std::vector<uint8_t> plane;         // samples at full resolution
  };
  // Codes of up to this many bits are decoded by one table look-up.
  static constexpr int32_t kLookupBits = 9;
  struct THuffmanTable {
    std::array<int32_t, 17> firstCode{};
    std::array<int32_t, 17> firstSymbol{};
    std::array<int32_t, 17> count{};
    std::array<uint8_t, 256> symbols{};
    // By the next kLookupBits bits: length << 8 | symbol of the code they
    // begin with, 0 where that code is longer.
    std::array<uint16_t, 1 << kLookupBits> lookup{};
  };
  using TBlock = std::array<int32_t, 64>;

  TovStream& Source();
  int32_t ReadByte();
  int32_t Read16();
  bool SkipBytes(int32_t count);
  int32_t NextMarker();
  bool ReadHeader();
  bool ReadFrame(bool progressive);
  bool ReadHuffmanTables();
  static void FillLookup(THuffmanTable& table);
  bool ReadQuantTables();
  bool ReadRestartInterval();
  bool ReadScanHeader();
  bool ReadJfifMarker();
  bool ReadAdobeMarker();
  bool SkipSegment();
  bool SetUpImage();
  void DecodeWholeImage();

  void FillBits();
  int32_t ReadBit();
  int32_t ReadBits(int32_t count);
  int32_t ReadAmplitude(int32_t size);
  int32_t ReadSymbol(const THuffmanTable& table);
  void Restart();
  bool HandleRestart();
  bool DecodeDataUnit(TComponent& c, TBlock& block);
  bool DecodeProgressiveDataUnit(TComponent& c, int32_t* coefficients);
  bool DecodeDCFirst(TComponent& c, int32_t* coefficients);
  bool DecodeACFirst(TComponent& c, int32_t* coefficients);
  bool DecodeACRefine(TComponent& c, int32_t* coefficients);
  bool RefineBit(int32_t& coefficient);
  void ReadScan();
  bool ReadScanBlock(TComponent& c, int32_t bx, int32_t by);
  void BuildImage();
  void PlaceBlock(TComponent& c, const TBlock& coefficients, int32_t bx, int32_t by);
  bool ReadMcuRow();
  void ConvertColours(int32_t rows);
  bool HaveRow();
  int32_t CopyRowSamples(uint8_t* buffer, int32_t n);

  TovStream* source_;
  int32_t colorTransformParameter_;
  std::optional<uint64_t> claimedPixels_;

  bool progressive_ = false;
  bool interleaved_ = false;
  bool frameRead_ = false;
  bool ended_ = true;  // every read answers -1
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t mcuWidth_ = 8;
  int32_t mcuHeight_ = 8;
  int32_t mcusAcross_ = 0;
  int32_t mcusDown_ = 0;
  int32_t bufferWidth_ = 0;
  std::vector<TComponent> components_;
  int32_t scanComponents_ = 0;
  int32_t ss_ = 0;
  int32_t se_ = 63;
  int32_t ah_ = 0;
  int32_t al_ = 0;
  std::array<std::array<uint16_t, 64>, 4> quantTables_{};
  std::array<THuffmanTable, 4> dcTables_{};
  std::array<THuffmanTable, 4> acTables_{};
  int32_t colorTransform_ = -1;
  bool jfifSeen_ = false;
  int32_t restartInterval_ = 0;
  int32_t restartCounter_ = 0;
  int32_t expectedRestart_ = 0xD0;
  int32_t eobRun_ = 0;
  // Entropy-coded bits read ahead, up to the next marker. A marker met is
  // held for NextMarker; a bit read past it drops it, so that a damaged scan
  // ends, and the next header is found, where reading byte by byte would.
  uint64_t bitBuffer_ = 0;
  int32_t bitCount_ = 0;
  bool bitsStopped_ = false;  // a marker or the end of the data was met
  int32_t heldMarker_ = -1;
  // Output position; planeRow_ is the row inside the decoded rows held.
  int32_t outComponent_ = 0;
  int32_t outX_ = 0;
  int32_t outY_ = 0;
  int32_t planeRow_ = 0;
  int32_t planeRows_ = 0;
};

}  // namespace orv
