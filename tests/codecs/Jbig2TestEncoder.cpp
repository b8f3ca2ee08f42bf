/*
 * Encodes bitmaps into JBIG2 data for tests. An MQ arithmetic coder turns binary decisions into
 * bytes. The generic and refinement routines walk a bitmap row by row and feed each pixel to that
 * coder, under a context built from template pixels. EncodeMMR gets Group 4 data from libtiff
 * through a scratch file. TSegmentWriter wraps the results in segment headers, numbered in call
 * order. Callers that share one coder and one context table across several bitmaps call Finish
 * once, after the last of them; the two one-shot region functions do this themselves.
 */
#include "Jbig2TestEncoder.h"

#include <tiffio.h>

#include <filesystem>
#include <memory>

#include "PdxJBIG2Arithmetic.h"
#include "TestPaths.h"

namespace orvtest::jbig2 {
namespace {

using orv::pdx::QeState;

// Template pixels in context bit order, bit 0 first; kAt + i stands for the
// i-th adaptive pixel.
constexpr int kAt = 100;
using TTemplate = std::vector<std::pair<int, int>>;

// Four pixel lists for generic templates 0 to 3, holding 16, 13, 10 and 10 pixels. A number
// outside 0..3 indexes past the array.
const TTemplate& GenericTemplate(int number) {
  static const TTemplate kTemplates[4] = {
      {{-1, 0}, {-2, 0}, {-3, 0}, {-4, 0}, {kAt, 0}, {2, -1}, {1, -1}, {0, -1}, {-1, -1}, {-2, -1}, {kAt + 1, 0},
       {kAt + 2, 0}, {1, -2}, {0, -2}, {-1, -2}, {kAt + 3, 0}},
      {{-1, 0}, {-2, 0}, {-3, 0}, {kAt, 0}, {2, -1}, {1, -1}, {0, -1}, {-1, -1}, {-2, -1}, {2, -2}, {1, -2}, {0, -2},
       {-1, -2}},
      {{-1, 0}, {-2, 0}, {kAt, 0}, {1, -1}, {0, -1}, {-1, -1}, {-2, -1}, {1, -2}, {0, -2}, {-1, -2}},
      {{-1, 0}, {-2, 0}, {-3, 0}, {-4, 0}, {kAt, 0}, {1, -1}, {0, -1}, {-1, -1}, {-2, -1}, {-3, -1}},
  };
  // Entry i of the chosen list becomes bit i of the context.
  return kTemplates[number];
}

// Refinement templates: pixels of the region being coded, then of the reference.
struct TRefinementTemplate {
  TTemplate own, reference;
};
// Two refinement templates. The coded region's pixels fill the low bits of the context and the
// reference's pixels follow; template 0 adds one adaptive pixel in each part.
const TRefinementTemplate& RefinementTemplate(int number) {
  static const TRefinementTemplate kTemplates[2] = {
      {{{-1, 0}, {1, -1}, {0, -1}, {kAt, 0}},
       {{1, 1}, {0, 1}, {-1, 1}, {1, 0}, {0, 0}, {-1, 0}, {1, -1}, {0, -1}, {kAt + 1, 0}}},
      {{{-1, 0}, {1, -1}, {0, -1}, {-1, -1}}, {{1, 1}, {0, 1}, {1, 0}, {0, 0}, {-1, 0}, {0, -1}}},
  };
  return kTemplates[number];
}

constexpr uint32_t kGenericSltp[] = {0x9B25, 0x0795, 0x00E5, 0x0195};
// The reference pixel under the one coded, in both templates (T.88 figures 14 and 15).
constexpr uint32_t kRefinementSltp[] = {0x0100, 0x0080};


// Builds the context by ORing each template pixel's value into bit i + shift. An entry of kAt + i
// is replaced by the offset at[i], so `at` must hold every adaptive pixel the template names.
// Pixels outside the bitmap read as 0 through At.
uint32_t Context(const TTemplate& pixels, const TBitmap& bitmap, int64_t x, int64_t y, const TOffsets& at,
                 int shift = 0) {
  uint32_t context = 0;
  for (size_t i = 0; i < pixels.size(); ++i) {
    auto [dx, dy] = pixels[i];
    if (dx >= kAt) std::tie(dx, dy) = at[static_cast<size_t>(dx - kAt)];
    context |= static_cast<uint32_t>(bitmap.At(x + dx, y + dy)) << (i + static_cast<size_t>(shift));
  }
  return context;
}

// True when row y matches row y - 1. For y = 0 the row above reads all white, so only an all-white
// first row counts as typical.
bool SameRow(const TBitmap& bitmap, int32_t y) {
  for (int32_t x = 0; x < bitmap.width; ++x)
    if (bitmap.At(x, y) != bitmap.At(x, y - 1)) return false;
  return true;
}

// While LTP is on, a pixel with a uniform reference neighbourhood is not coded.
std::optional<uint8_t> UniformNeighbourhood(const TBitmap& reference, int64_t x, int64_t y) {
  int sum = 0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) sum += reference.At(x + dx, y + dy);
  if (sum == 0) return 0;
  if (sum == 9) return 1;
  return std::nullopt;
}

// A row is typical when every pixel with a uniform 3×3 reference neighbourhood equals that uniform
// value; pixels without one are not checked.
bool TypicalRefinementRow(const TBitmap& bitmap, const TBitmap& reference, int32_t y) {
  for (int32_t x = 0; x < bitmap.width; ++x) {
    const auto uniform = UniformNeighbourhood(reference, x, y);
    if (uniform && *uniform != bitmap.At(x, y)) return false;
  }
  return true;
}

}  // namespace

TArithmeticEncoder::TArithmeticEncoder() = default;

// Each context entry holds the probability-state index in its upper bits and the MPS in bit 0.
// Entries start at 0, which is state 0 with MPS 0.
void TArithmeticEncoder::Encode(std::vector<uint8_t>& contexts, uint32_t context, int bit) {
  uint8_t& entry = contexts[context];
  const orv::pdx::TQeEntry& state = QeState(entry >> 1);
  const int mps = entry & 1;
  const uint32_t qe = state.qe;
  a_ -= qe;
  // On an MPS, if A stays at or above 0x8000 the interval needs no renormalisation and the state
  // does not change. Otherwise the conditional exchange picks the larger subinterval, and the
  // state moves to nmps.
  if (bit == mps) {
    if (a_ & 0x8000) {
      c_ += qe;
      return;
    }
    if (a_ < qe)
      a_ = qe;
    else
      c_ += qe;
    entry = static_cast<uint8_t>(state.nmps << 1 | mps);
  } else {
    // On an LPS the same exchange runs the other way. The state moves to nlps and flips the MPS
    // when switchMps is set. Renormalisation always follows here.
    if (a_ < qe)
      c_ += qe;
    else
      a_ = qe;
    entry = static_cast<uint8_t>(state.nlps << 1 | (state.switchMps ? 1 - mps : mps));
  }
  RenormE();
}

// Doubles A and C until A is at least 0x8000 again. A byte is emitted each time the bit counter
// runs out.
void TArithmeticEncoder::RenormE() {
  do {
    a_ <<= 1;
    c_ <<= 1;
    if (--ct_ == 0) ByteOut();
  } while ((a_ & 0x8000) == 0);
}

// out_ always holds at least the dummy byte, so back() is valid from the first call.
void TArithmeticEncoder::ByteOut() {
  uint8_t& b = out_.back();
  // A carry out of C goes into the previous byte, unless that byte is 0xFF. The dummy first byte
  // absorbs a carry that arrives before any real byte exists.
  if (b != 0xFF && c_ >= 0x8000000) {
    ++b;  // the carry
    c_ &= 0x7FFFFFF;
  }
  // After a 0xFF only seven bits are taken and ct_ is set to 7. This bit stuffing keeps the byte
  // that follows a 0xFF below 0x90.
  if (out_.back() == 0xFF) {
    out_.push_back(static_cast<uint8_t>(c_ >> 20));
    c_ &= 0xFFFFF;
    ct_ = 7;
  } else {
    out_.push_back(static_cast<uint8_t>(c_ >> 19));
    c_ &= 0x7FFFF;
    ct_ = 8;
  }
}

// Codes a sign bit, then ones and a zero that pick a range, then the offset from the range's low
// end in that range's bit count. Example: 5 falls in 4..19, giving sign 0, prefix 1 then 0, and
// four offset bits 0001. nullopt codes as sign 1 with magnitude 0, which is bits 1 0 0 0.
void TArithmeticEncoder::EncodeInteger(std::vector<uint8_t>& contexts, std::optional<int64_t> value) {
  struct TRange {
    int64_t low, high;
    int prefixOnes, bits;
  };
  constexpr TRange kRanges[] = {{0, 3, 0, 2},     {4, 19, 1, 4},      {20, 83, 2, 6},
                                {84, 339, 3, 8}, {340, 4435, 4, 12}, {4436, INT64_MAX, 5, 32}};
  uint32_t prev = 1;
  const auto put = [&](int bit) {
    Encode(contexts, prev, bit);
    // prev starts at 1 and collects the bits coded so far. Once it reaches 256, it keeps bit 8 set
    // plus the last eight bits, so contexts range up to 511 and the table needs at least 512
    // entries.
    prev = prev < 256 ? (prev << 1 | static_cast<uint32_t>(bit)) : (((prev << 1 | static_cast<uint32_t>(bit)) & 511) | 256);
  };
  const bool negative = !value || *value < 0;
  const int64_t magnitude = value ? (*value < 0 ? -*value : *value) : 0;
  put(negative ? 1 : 0);
  for (const TRange& range : kRanges) {
    if (magnitude > range.high) continue;
    for (int i = 0; i < range.prefixOnes; ++i) put(1);
    // The last range has five ones and no terminating zero.
    if (range.prefixOnes < 5) put(0);
    for (int bit = range.bits - 1; bit >= 0; --bit) put(static_cast<int>((magnitude - range.low) >> bit & 1));
    return;
  }
}

std::string TArithmeticEncoder::Finish() {
  // Set as many final bits as the interval allows, then two bytes out.
  const uint32_t top = c_ + a_;
  // Sets the low 16 bits of C, backing off by 0x8000 if that would leave the interval [C, C + A).
  // This sends out as many one bits as the interval allows.
  c_ |= 0xFFFF;
  if (c_ >= top) c_ -= 0x8000;
  c_ <<= ct_;
  ByteOut();
  c_ <<= ct_;
  ByteOut();
  // A final 0xFF is not doubled; only 0xAC is appended after it.
  if (out_.back() != 0xFF) out_.push_back(0xFF);
  out_.push_back(0xAC);
  // Drops the dummy leading byte.
  return std::string(out_.begin() + 1, out_.end());
}

// The SLTP decision is coded with a fixed context per template. It is 1 when a row's typicality
// differs from the row before, and a typical row codes no pixels. Skipped pixels are left uncoded
// but still read as context by their neighbours.
void EncodeGenericInto(TArithmeticEncoder& encoder, std::vector<uint8_t>& contexts, const TBitmap& bitmap,
                       int templateNumber, const TOffsets& at, bool typicalPrediction, const TBitmap* skip) {
  bool ltp = false;
  for (int32_t y = 0; y < bitmap.height; ++y) {
    if (typicalPrediction) {
      const bool typical = SameRow(bitmap, y);
      encoder.Encode(contexts, kGenericSltp[templateNumber], typical != ltp ? 1 : 0);
      ltp = typical;
      if (typical) continue;
    }
    for (int32_t x = 0; x < bitmap.width; ++x)
      if (!skip || !skip->At(x, y))
        encoder.Encode(contexts, Context(GenericTemplate(templateNumber), bitmap, x, y, at), bitmap.At(x, y));
  }
}

// The SLTP bit marks a change in the typical-row flag. While that flag is on, each pixel whose
// reference neighbourhood at (x, y) is uniform goes uncoded. All other pixels are coded, even in
// typical rows. Template pixels in the reference are read at (x - dx, y - dy).
void EncodeRefinementInto(TArithmeticEncoder& encoder, std::vector<uint8_t>& contexts, const TBitmap& bitmap,
                          const TBitmap& reference, int templateNumber, const TOffsets& at, bool typicalPrediction,
                          int32_t dx, int32_t dy) {
  const TRefinementTemplate& pixels = RefinementTemplate(templateNumber);
  bool ltp = false;
  for (int32_t y = 0; y < bitmap.height; ++y) {
    if (typicalPrediction) {
      const bool typical = TypicalRefinementRow(bitmap, reference, y);
      encoder.Encode(contexts, kRefinementSltp[templateNumber], typical != ltp ? 1 : 0);
      ltp = typical;
    }
    for (int32_t x = 0; x < bitmap.width; ++x) {
      if (ltp && UniformNeighbourhood(reference, x, y)) continue;
      // The second adaptive pixel lies in the reference.
      const uint32_t context =
          Context(pixels.own, bitmap, x, y, at) |
          Context(pixels.reference, reference, x - dx, y - dy, at, static_cast<int>(pixels.own.size()));
      encoder.Encode(contexts, context, bitmap.At(x, y));
    }
  }
}

// Uses a fresh coder and an all-zero table of 1 << 16 entries, enough for template 0's 16-bit
// context.
std::string EncodeGenericRegion(const TBitmap& bitmap, int templateNumber, const TOffsets& at, bool typicalPrediction) {
  TArithmeticEncoder encoder;
  std::vector<uint8_t> contexts(kGenericContexts, 0);
  EncodeGenericInto(encoder, contexts, bitmap, templateNumber, at, typicalPrediction);
  return encoder.Finish();
}

std::string EncodeRefinementRegion(const TBitmap& bitmap, const TBitmap& reference, int templateNumber,
                                   const TOffsets& at, bool typicalPrediction) {
  TArithmeticEncoder encoder;
  std::vector<uint8_t> contexts(kRefinementContexts, 0);
  EncodeRefinementInto(encoder, contexts, bitmap, reference, templateNumber, at, typicalPrediction, 0, 0);
  return encoder.Finish();
}

// The inner scope closes the writer, which flushes the strip before it is read back raw.
// ROWSPERSTRIP equal to the height puts the whole image in strip 0.
std::string EncodeMMR(const TBitmap& bitmap) {
  const auto path = ScratchDir() / "mmr.tif";
  {
    std::unique_ptr<TIFF, decltype(&TIFFClose)> tiff(TIFFOpen(path.c_str(), "w"), &TIFFClose);
    TIFFSetField(tiff.get(), TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(bitmap.width));
    TIFFSetField(tiff.get(), TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(bitmap.height));
    TIFFSetField(tiff.get(), TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff.get(), TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tiff.get(), TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tiff.get(), TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(bitmap.height));
    // Rows are packed MSB first with 1 as black, which MINISWHITE takes as black. Example: at
    // width 10 each row takes 2 bytes, and pixel x = 9 sets mask 0x40 in byte 1.
    std::string rows(static_cast<size_t>((bitmap.width + 7) / 8 * bitmap.height), '\0');
    for (int32_t y = 0; y < bitmap.height; ++y)
      for (int32_t x = 0; x < bitmap.width; ++x)
        if (bitmap.At(x, y)) rows[static_cast<size_t>(y * ((bitmap.width + 7) / 8) + x / 8)] |= static_cast<char>(0x80 >> (x % 8));
    TIFFWriteEncodedStrip(tiff.get(), 0, rows.data(), static_cast<tmsize_t>(rows.size()));
  }
  std::unique_ptr<TIFF, decltype(&TIFFClose)> tiff(TIFFOpen(path.c_str(), "r"), &TIFFClose);
  std::string raw(static_cast<size_t>(TIFFRawStripSize(tiff.get(), 0)), '\0');
  // Trimmed to the byte count TIFFReadRawStrip reports.
  raw.resize(static_cast<size_t>(TIFFReadRawStrip(tiff.get(), 0, raw.data(), static_cast<tmsize_t>(raw.size()))));
  std::filesystem::remove(path);
  return raw;
}

std::string BigEndian32(uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
          static_cast<char>(value)};
}

std::string AdaptiveBytes(const TOffsets& at) {
  std::string bytes;
  for (auto [x, y] : at) {
    bytes.push_back(static_cast<char>(x));
    bytes.push_back(static_cast<char>(y));
  }
  return bytes;
}

// The header holds the 4-byte segment number, the type, a byte with the referred-to count in its
// top bits, the referred-to numbers, page 1 and a 4-byte data length. A length of 0 means the
// length of `data`; kUnknown gives a length not known in advance.
void TSegmentWriter::Segment(uint8_t type, const std::string& data, std::vector<uint32_t> referred, uint32_t length) {
  data_ += BigEndian32(number_);
  data_.push_back(static_cast<char>(type));
  data_.push_back(static_cast<char>(referred.size() << 5));
  for (uint32_t r : referred) data_.push_back(static_cast<char>(r));  // numbers up to 256: one byte each
  data_.push_back(1);                                                 // page 1
  data_ += BigEndian32(length == 0 ? static_cast<uint32_t>(data.size()) : length);
  data_ += data;
  ++number_;
}

void TSegmentWriter::PageInformation(uint32_t width, uint32_t height, uint8_t defaultPixel, uint16_t striping) {
  // Width and height, then two zero 4-byte resolution fields. The flags byte carries the default
  // pixel value at bit 2, and the striping word follows it.
  std::string data = BigEndian32(width) + BigEndian32(height) + BigEndian32(0) + BigEndian32(0);
  data.push_back(static_cast<char>(defaultPixel << 2));
  data.push_back(static_cast<char>(striping >> 8));
  data.push_back(static_cast<char>(striping));
  Segment(48, data);
}

void TSegmentWriter::Region(uint8_t type, const TBitmap& region, int32_t x, int32_t y, uint8_t combination,
                            uint8_t flags, const std::string& extra, const std::string& data,
                            std::vector<uint32_t> referred, bool unknownLength) {
  RegionOfSize(type, static_cast<uint32_t>(region.width), static_cast<uint32_t>(region.height), x, y, combination,
               flags, extra, data, std::move(referred), unknownLength);
}

void TSegmentWriter::RegionOfSize(uint8_t type, uint32_t width, uint32_t height, int32_t x, int32_t y,
                                  uint8_t combination, uint8_t flags, const std::string& extra,
                                  const std::string& data, std::vector<uint32_t> referred, bool unknownLength) {
  // Width, height, x and y, each 4 bytes big-endian; negative offsets keep their two's-complement
  // bits. The combination operator and the region's flags byte come next.
  std::string body = BigEndian32(width) + BigEndian32(height) + BigEndian32(static_cast<uint32_t>(x)) +
                     BigEndian32(static_cast<uint32_t>(y));
  body.push_back(static_cast<char>(combination));
  body.push_back(static_cast<char>(flags));
  body += extra + data;
  // Of unknown length: an end marker (arithmetic data ends with its own)
  // and the row count.
  if (unknownLength && (flags & 1)) body += std::string(2, '\0');
  if (unknownLength) body += BigEndian32(height);
  Segment(type, body, std::move(referred), unknownLength ? kUnknown : 0);
}

}  // namespace orvtest::jbig2
