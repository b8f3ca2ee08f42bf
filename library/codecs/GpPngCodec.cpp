/*
 * Decodes and encodes PNG. ReadChunks collects the header, palette, transparency, resolution and
 * all image data. TPngDecoder inflates and unfilters the rows, interlaced or not, and stores each
 * pixel as a palette index or an ARGB word; indexed pictures also get ARGB. EncodePng packs 8-bit
 * RGB, RGBA or indexed rows with filter 0, deflates them and wraps them in chunks. PngColorProfile
 * pulls out an embedded ICC profile.
 */
#include "GpPngCodec.h"

#include <algorithm>

#include "ByteOrder.h"
#include "Limits.h"
#include "PdxFlate.h"

namespace orv::pdx {

namespace {

enum class TColorType : uint8_t { Grey = 0, Rgb = 2, Palette = 3, GreyAlpha = 4, Rgba = 6 };

struct THeader {
  uint32_t width = 0, height = 0;
  int depth = 0;
  TColorType type = TColorType::Grey;
  bool interlaced = false;
};

struct TChunks {
  THeader header;
  std::string palette, transparency, data;
  double dpiX = 96, dpiY = 96;
};

// pHYs in unit 1 counts pixels a metre: 3780 × 0.0254 gives about 96 DPI.
constexpr double kInchesPerMetre = 0.0254;
// The signature and every chunk a file made here has but its data and the
// extra chunks: header, a full palette with its transparency, end.
constexpr size_t kPngOverhead = 2048;
// 4 bytes each of length, type and CRC.
constexpr size_t kChunkFrame = 12;  // length, type and checksum

int Channels(TColorType type) { return PngChannels(static_cast<uint8_t>(type)); }

// h is filled even when the header is rejected. It is rejected for nonzero compression or filter
// method, interlacing past Adam7, a depth the colour type does not allow, or a size outside the
// image limits.
bool ReadHeader(std::string_view body, THeader& h) {
  const TPngHeader read = ReadPngHeader(body);
  if (!read.Read) return false;
  h.width = read.Width;
  h.height = read.Height;
  h.depth = read.BitDepth;
  h.type = static_cast<TColorType>(read.ColorType);
  h.interlaced = read.InterlaceMethod == 1;
  return read.CompressionMethod == 0 && read.FilterMethod == 0 && read.InterlaceMethod <= 1 &&
         PngDepthFits(read.ColorType, read.BitDepth) && GpPixelsFit(h.width, h.height);
}

// Only a resolution in pixels a metre is taken; an aspect ratio alone
// leaves the picture at 96 DPI.
void ReadResolution(std::string_view body, TChunks& chunks) {
  const TPngResolution read = ReadPngResolution(body);
  if (!read.Read || read.Unit != 1 || read.X == 0 || read.Y == 0) return;
  chunks.dpiX = read.X * kInchesPerMetre;
  chunks.dpiY = read.Y * kInchesPerMetre;
}

// Walks the chunks; false without a good header. Data after a damaged
// chunk length is ignored.
bool ReadChunks(std::span<const uint8_t> data, TChunks& chunks) {
  // A later IHDR, PLTE or tRNS replaces the earlier one. IDAT bodies join in file order. The walk
  // stops at IEND.
  bool haveHeader = false;
  WalkPngChunks(data, [&](const TPngChunk& chunk) {
    const auto type = chunk.Type;
    const auto body = chunk.Body;
    if (type == "IHDR") haveHeader = ReadHeader(body, chunks.header);
    else if (type == "PLTE") chunks.palette = body;
    else if (type == "tRNS") chunks.transparency = body;
    else if (type == "IDAT") chunks.data.append(body);
    else if (type == "pHYs") ReadResolution(body, chunks);
    return type != "IEND";
  });
  return haveHeader;
}

// One sample of a row as stored (up to 16 bits).
uint32_t Sample(std::span<const uint8_t> row, size_t index, int depth) {
  // Sub-byte samples are packed from the high bits. At depth 2, index 5 is bit 10: byte 1, shifted
  // right 4, masked with 3.
  if (depth == 8) return row[index];
  if (depth == 16) return (uint32_t(row[2 * index]) << 8) | row[2 * index + 1];
  const size_t bit = index * depth;
  return (row[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
}

uint8_t ToByte(uint32_t sample, int depth) {
  // 16 bits keep the high byte. Lower depths scale to 0..255: at depth 4, 15 gives 255 and 7 gives
  // 119.
  if (depth == 16) return static_cast<uint8_t>(sample >> 8);
  return static_cast<uint8_t>(sample * 255 / ((1u << depth) - 1));
}

uint32_t Argb(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
  return (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
}

class TPngDecoder {
 public:
  explicit TPngDecoder(const TChunks& chunks) : c_(chunks), h_(chunks.header) {}

  std::optional<TGpPixels> Run() {
    // A palette picture without PLTE fails.
    if (h_.type == TColorType::Palette && c_.palette.empty()) return std::nullopt;
    Prepare();
    const int bits = Channels(h_.type) * h_.depth;
    // The expected filtered size bounds the inflate, and an empty result fails.
    const auto expected = static_cast<size_t>(PngFilteredSize(h_.width, h_.height, bits, h_.interlaced));
    const std::string raw = InflateString(c_.data, expected);
    if (raw.empty()) return std::nullopt;
    UnfilterPngRows(raw, h_.width, h_.height, static_cast<uint64_t>(bits), h_.interlaced, TPngShortRows::EndPass,
                    [&](const TPngRow& row) {
                      for (size_t i = 0; i < row.Columns; ++i)
                        Store(row.Samples, i, row.Y * h_.width + row.Pass.X0 + i * row.Pass.DX);
                    });
    // Indices are kept so an encoder can write the palette again.
    if (out_.Kind == TGpPixelKind::Indexed) out_.ExpandIndices();
    return std::move(out_);
  }

 private:
  // Indices start at 0 and ARGB at opaque black, so pixels that no row writes stay that way. A
  // tRNS chunk makes grey and RGB pictures Argb.
  void Prepare() {
    out_.Width = static_cast<int>(h_.width);
    out_.Height = static_cast<int>(h_.height);
    out_.DpiX = c_.dpiX;
    out_.DpiY = c_.dpiY;
    const size_t count = size_t{h_.width} * h_.height;
    const bool alpha = h_.type == TColorType::GreyAlpha || h_.type == TColorType::Rgba || !c_.transparency.empty();
    if (h_.type == TColorType::Palette) {
      out_.Kind = TGpPixelKind::Indexed;
      // Depth 2 is kept as 4-bit indices, which RawRows then writes.
      out_.IndexBits = h_.depth == 2 ? 4 : h_.depth;
      // At most 256 entries; an incomplete last triple is dropped. Entries past tRNS are opaque.
      for (size_t i = 0; i + 2 < c_.palette.size() && i / 3 < 256; i += 3) {
        const auto alphaAt = i / 3 < c_.transparency.size() ? static_cast<uint8_t>(c_.transparency[i / 3]) : 255;
        out_.Palette.push_back(Argb(alphaAt, c_.palette[i], c_.palette[i + 1], c_.palette[i + 2]));
      }
      out_.Indices.assign(count, 0);
    } else {
      out_.Kind = alpha ? TGpPixelKind::Argb : TGpPixelKind::Rgb;
      out_.Argb.assign(count, Argb(255, 0, 0, 0));
    }
  }

  void Store(std::span<const uint8_t> row, size_t i, size_t at) {
    const int d = h_.depth;
    const int n = Channels(h_.type);
    auto sample = [&](int c) { return Sample(row, i * n + c, d); };
    switch (h_.type) {
      case TColorType::Palette: out_.Indices[at] = static_cast<uint8_t>(sample(0)); return;
      case TColorType::Grey: {
        // The key is compared with the raw sample, before scaling, so 16-bit keys match exactly.
        const uint32_t s = sample(0);
        const uint8_t v = ToByte(s, d);
        out_.Argb[at] = Argb(IsTransparentGrey(s) ? 0 : 255, v, v, v);
        return;
      }
      case TColorType::GreyAlpha: {
        const uint8_t v = ToByte(sample(0), d);
        out_.Argb[at] = Argb(ToByte(sample(1), d), v, v, v);
        return;
      }
      case TColorType::Rgb: {
        const uint32_t r = sample(0), g = sample(1), b = sample(2);
        out_.Argb[at] = Argb(IsTransparentRgb(r, g, b) ? 0 : 255, ToByte(r, d), ToByte(g, d), ToByte(b, d));
        return;
      }
      case TColorType::Rgba:
        out_.Argb[at] = Argb(ToByte(sample(3), d), ToByte(sample(0), d), ToByte(sample(1), d), ToByte(sample(2), d));
        return;
    }
  }

  // tRNS keys for grey and RGB are 16-bit big-endian words.
  uint32_t KeyAt(size_t index) const {
    return (uint32_t(uint8_t(c_.transparency[2 * index])) << 8) | uint8_t(c_.transparency[2 * index + 1]);
  }
  bool IsTransparentGrey(uint32_t s) const { return c_.transparency.size() >= 2 && s == KeyAt(0); }
  bool IsTransparentRgb(uint32_t r, uint32_t g, uint32_t b) const {
    return c_.transparency.size() >= 6 && r == KeyAt(0) && g == KeyAt(1) && b == KeyAt(2);
  }

  const TChunks& c_;
  const THeader& h_;
  TGpPixels out_;
};

// Filter byte 0 and the packed samples of every row.
std::string RawRows(const TGpPixels& p) {
  // Every row gets filter byte 0 and zero-filled room, which the index packing ORs into. Indices
  // are packed high bits first; other pixels are R, G, B and then A.
  std::string raw;
  const bool indexed = p.Kind == TGpPixelKind::Indexed;
  const int n = p.Kind == TGpPixelKind::Argb ? 4 : 3;
  const size_t rowBytes = indexed ? static_cast<size_t>(PngRowBytes(p.Width, p.IndexBits)) : size_t(p.Width) * n;
  raw.reserve((rowBytes + 1) * p.Height);
  for (int y = 0; y < p.Height; ++y) {
    raw.push_back(0);
    const size_t rowStart = raw.size();
    raw.append(rowBytes, '\0');
    for (int x = 0; x < p.Width; ++x) {
      const size_t at = size_t(y) * p.Width + x;
      if (indexed) {
        const size_t bit = size_t(x) * p.IndexBits;
        raw[rowStart + bit / 8] = static_cast<char>(raw[rowStart + bit / 8] |
                                                    (p.Indices[at] << (8 - p.IndexBits - bit % 8)));
        continue;
      }
      const uint32_t c = p.Argb[at];
      char* px = &raw[rowStart + size_t(x) * n];
      px[0] = static_cast<char>(c >> 16);
      px[1] = static_cast<char>(c >> 8);
      px[2] = static_cast<char>(c);
      if (n == 4) px[3] = static_cast<char>(c >> 24);
    }
  }
  return raw;
}

// 13 bytes: width, height, depth (8 unless indexed), colour type, then zero compression, filter
// and no interlacing.
std::string HeaderBody(const TGpPixels& p) {
  std::string body;
  PutBE32(body, static_cast<uint32_t>(p.Width));
  PutBE32(body, static_cast<uint32_t>(p.Height));
  const bool indexed = p.Kind == TGpPixelKind::Indexed;
  body.push_back(static_cast<char>(indexed ? p.IndexBits : 8));
  body.push_back(static_cast<char>(indexed ? TColorType::Palette
                                           : p.Kind == TGpPixelKind::Argb ? TColorType::Rgba : TColorType::Rgb));
  body.append(3, '\0');
  return body;
}

// Trailing 255 alphas are trimmed, since entries past tRNS are opaque. A fully opaque palette gets
// no tRNS.
void PutPalette(std::string& out, const std::vector<uint32_t>& palette) {
  std::string colours, alphas;
  for (const uint32_t c : palette) {
    colours.push_back(static_cast<char>(c >> 16));
    colours.push_back(static_cast<char>(c >> 8));
    colours.push_back(static_cast<char>(c));
    alphas.push_back(static_cast<char>(c >> 24));
  }
  PutPngChunk(out, "PLTE", colours);
  while (!alphas.empty() && static_cast<uint8_t>(alphas.back()) == 255) alphas.pop_back();
  if (!alphas.empty()) PutPngChunk(out, "tRNS", alphas);
}

}  // namespace

std::optional<TGpPixels> DecodePng(std::span<const uint8_t> data) {
  TChunks chunks;
  if (!ReadChunks(data, chunks)) return std::nullopt;
  return TPngDecoder(chunks).Run();
}

// The walk stops at the first iCCP, or at IDAT or IEND, since a profile precedes the data. The
// result is empty when none is found or its layout is wrong; inflation is capped at the profile
// size limit.
std::string PngColorProfile(std::span<const uint8_t> data) {
  std::string profile;
  WalkPngChunks(data, [&](const TPngChunk& chunk) {
    if (chunk.Type != "iCCP") return chunk.Type != "IDAT" && chunk.Type != "IEND";
    // A name, its terminating zero, the compression method (0, zlib), the data.
    const size_t end = chunk.Body.find('\0');
    if (end != std::string_view::npos && end + 2 <= chunk.Body.size() && chunk.Body[end + 1] == 0)
      profile = InflateString(chunk.Body.substr(end + 2), limits::kMaxColorProfileBytes);
    return false;
  });
  return profile;
}

// Chunk order is IHDR, the extra chunks, PLTE and tRNS, IDAT, then IEND.
std::string EncodePng(const TGpPixels& pixels, TDeflateEffort effort, std::span<const TPngExtraChunk> afterHeader) {
  const std::string data = DeflateString(RawRows(pixels), effort);
  std::string out(kPngSignature);
  // The file is mostly its data: room for it at once, not regrown (and
  // copied) by the chunks around it.
  size_t extras = 0;
  for (const TPngExtraChunk& chunk : afterHeader) extras += kChunkFrame + chunk.Body.size();
  out.reserve(data.size() + extras + kPngOverhead);
  PutPngChunk(out, "IHDR", HeaderBody(pixels));
  for (const TPngExtraChunk& chunk : afterHeader) PutPngChunk(out, chunk.Type, chunk.Body);
  if (pixels.Kind == TGpPixelKind::Indexed) PutPalette(out, pixels.Palette);
  PutPngChunk(out, "IDAT", data);
  PutPngChunk(out, "IEND", {});
  return out;
}

}  // namespace orv::pdx
