#include "ovRTFUtils.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <iterator>
#include <string_view>

#include <zlib.h>

#include "Bitmap.h"
#include "ByteOrder.h"
#include "Exception.h"
#include "JpegImage.h"
#include "ovConvClasses.h"
#include "ovConvUtils.h"
#include "ovRTFElement.h"

namespace orv {
namespace {

constexpr uint8_t kPngSignature[] = {137, 80, 78, 71, 13, 10, 26, 10};
// Colour types of the header: red-green-blue samples, or palette indices.
constexpr uint8_t kPngTruecolour = 2;
constexpr uint8_t kPngIndexed = 3;
constexpr uint8_t kPngTruecolourAlpha = 6;
constexpr uint8_t kOpaqueAlpha = 255;
constexpr size_t kIdatChunkSize = 10240;
// Level 3: on the sample pictures as small as the default level 6 (large decoded
// JPEGs within a fifth) in half its time; level 9 takes twice 6 for under 1% less.
constexpr int kPngCompressionLevel = 3;
constexpr size_t kBmpFileHeaderSize = 14;

class TDeflater {
 public:
  explicit TDeflater(int level) {
    if (deflateInit(&stream_, level) != Z_OK) throw TException("Compression error");
  }
  ~TDeflater() { deflateEnd(&stream_); }
  TDeflater(const TDeflater&) = delete;
  TDeflater& operator=(const TDeflater&) = delete;

  // More input; the stream's output does not depend on how it is cut.
  void Add(std::span<const uint8_t> bytes) {
    if (Run(bytes, Z_NO_FLUSH) != Z_OK) throw TException("Compression error");
  }

  std::vector<uint8_t> Finish(std::span<const uint8_t> bytes) {
    if (Run(bytes, Z_FINISH) != Z_STREAM_END) throw TException("Compression error");
    out_.resize(stream_.total_out);
    return std::move(out_);
  }

 private:
  int Run(std::span<const uint8_t> bytes, int flush) {
    if (bytes.size() > UINT_MAX) throw TException("Compression error");
    if (out_.empty()) out_.resize(deflateBound(&stream_, static_cast<uLong>(bytes.size())));
    stream_.next_in = const_cast<Bytef*>(bytes.data());
    stream_.avail_in = static_cast<uInt>(bytes.size());
    int status = Z_OK;
    do {
      if (stream_.total_out == out_.size()) out_.resize(out_.size() * 2);
      stream_.next_out = out_.data() + stream_.total_out;
      stream_.avail_out = static_cast<uInt>(out_.size() - stream_.total_out);
      status = deflate(&stream_, flush);
    } while (status == Z_OK && (flush == Z_FINISH || stream_.avail_in > 0));
    return status == Z_BUF_ERROR && flush == Z_NO_FLUSH && stream_.avail_in == 0 ? Z_OK : status;
  }

  z_stream stream_{};
  std::vector<uint8_t> out_;
};

void WriteChunk(TovExtMemStream& png, std::string_view type, std::span<const uint8_t> data) {
  TovExtMemStream chunk;
  chunk.WriteChars(type);
  chunk.WriteBytes(data);
  png.WriteLongBE(static_cast<int32_t>(data.size()));
  png.WriteBytes(chunk.Data());
  png.WriteLongBE(static_cast<int32_t>(StreamCRC32(chunk.Data())));
}

bool IsIndexed(const TBitmap& bitmap) { return bitmap.BitsPerPixel() <= 8; }

uint8_t ColourType(const TBitmap& bitmap) {
  if (IsIndexed(bitmap)) return kPngIndexed;
  return bitmap.HasAlpha() ? kPngTruecolourAlpha : kPngTruecolour;
}

// Bytes a truecolour pixel takes in a PNG row: red, green, blue and, with
// an alpha channel, its opacity.
size_t PngPixelBytes(uint8_t colourType) { return colourType == kPngTruecolourAlpha ? 4 : 3; }

// The rows as PNG scan lines (filter byte None first), compressed one at a
// time so that the raw picture is never held whole: an indexed bitmap's rows
// as they are (palette indices packed from the high bit, as PNG packs them),
// other rows as red-green-blue(-alpha).
std::vector<uint8_t> CompressedRows(const TBitmap& bitmap) {
  TDeflater deflater(kPngCompressionLevel);
  const size_t width = static_cast<size_t>(bitmap.Width());
  const size_t bits = static_cast<size_t>(bitmap.BitsPerPixel());
  const size_t pixelBytes = PngPixelBytes(ColourType(bitmap));
  std::vector<uint8_t> row(1 + (IsIndexed(bitmap) ? (width * bits + 7) / 8 : width * pixelBytes), 0);
  const size_t step = bits / 8;
  for (int y = 0; y < bitmap.Height(); ++y) {
    std::span<const uint8_t> line = bitmap.ScanLine(y);
    if (IsIndexed(bitmap)) {
      std::copy_n(line.begin(), row.size() - 1, row.begin() + 1);
    } else {
      for (size_t x = 0; x < width; ++x) {
        const uint8_t* bgr = &line[x * step];
        uint8_t* pixel = &row[1 + pixelBytes * x];
        pixel[0] = bgr[2];
        pixel[1] = bgr[1];
        pixel[2] = bgr[0];
        if (pixelBytes == 4) pixel[3] = bgr[3];
      }
    }
    deflater.Add(row);
  }
  return deflater.Finish({});
}

// The palette padded to every index the depth can hold: an index past the
// bitmap's palette reads as black.
std::vector<uint8_t> PngPalette(const TBitmap& bitmap) {
  std::vector<uint8_t> entries;
  const size_t count = size_t{1} << bitmap.BitsPerPixel();
  for (size_t i = 0; i < count; ++i) {
    const TColor color = i < bitmap.Palette().size() ? bitmap.Palette()[i] : clBlack;
    entries.insert(entries.end(), {static_cast<uint8_t>(color), static_cast<uint8_t>(color >> 8),
                                   static_cast<uint8_t>(color >> 16)});
  }
  return entries;
}

// The alpha of each palette entry up to the last transparent one: entries
// of the transparent colour are clear, as that colour is in a truecolour PNG.
std::vector<uint8_t> PaletteAlpha(std::span<const uint8_t> palette, TColor transparentColor) {
  const uint8_t clear[] = {static_cast<uint8_t>(transparentColor), static_cast<uint8_t>(transparentColor >> 8),
                           static_cast<uint8_t>(transparentColor >> 16)};
  std::vector<uint8_t> alpha;
  for (size_t at = 0; at < palette.size(); at += 3) {
    if (std::equal(clear, clear + 3, palette.begin() + static_cast<std::ptrdiff_t>(at))) {
      alpha.resize(at / 3, kOpaqueAlpha);
      alpha.push_back(0);
    }
  }
  return alpha;
}

// A number as hexadecimal text of its little-endian bytes.
std::string LittleEndianHex(uint32_t value, int digits) {
  char text[9];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return ReverseHexPairs(text);
}

}  // namespace

std::vector<uint8_t> CompressStream(std::span<const uint8_t> bytes, int level) {
  return TDeflater(level).Finish(bytes);
}

uint32_t StreamCRC32(std::span<const uint8_t> bytes) {
  uLong crc = crc32(0, Z_NULL, 0);
  for (size_t done = 0; done < bytes.size();) {
    uInt block = static_cast<uInt>(std::min<size_t>(bytes.size() - done, UINT_MAX));
    crc = crc32(crc, bytes.data() + done, block);
    done += block;
  }
  return static_cast<uint32_t>(crc);
}

std::vector<uint8_t> BitmapToPNG(const TBitmap& bitmap, TColor transparentColor) {
  if (bitmap.Empty()) throw EInvalidGraphic("Cannot write an empty image as PNG");
  TovExtMemStream png;
  png.WriteBytes(kPngSignature);

  // An indexed bitmap stays indexed: the same pixels in a fraction of the
  // rows to compress (a one-bit scan takes a 24th).
  const bool indexed = IsIndexed(bitmap);
  const uint8_t colourType = ColourType(bitmap);
  TovExtMemStream header;
  header.WriteLongsBE({bitmap.Width(), bitmap.Height()});
  // Bit depth and colour type; deflate, filter set 0, no interlace.
  header.WriteBytes(
      std::vector<uint8_t>{static_cast<uint8_t>(indexed ? bitmap.BitsPerPixel() : 8), colourType, 0, 0, 0});
  WriteChunk(png, "IHDR", header.Data());

  if (indexed) {
    const std::vector<uint8_t> palette = PngPalette(bitmap);
    WriteChunk(png, "PLTE", palette);
    const std::vector<uint8_t> alpha = PaletteAlpha(palette, transparentColor);
    if (!alpha.empty()) WriteChunk(png, "tRNS", alpha);
  } else if (colourType == kPngTruecolour) {  // an alpha channel says it all
    TovExtMemStream transparency;
    transparency.WriteWordsBE({static_cast<uint16_t>(transparentColor & 0xFF),
                               static_cast<uint16_t>(transparentColor >> 8 & 0xFF),
                               static_cast<uint16_t>(transparentColor >> 16 & 0xFF)});
    WriteChunk(png, "tRNS", transparency.Data());
  }

  std::vector<uint8_t> compressed = CompressedRows(bitmap);
  std::span<const uint8_t> rest(compressed);
  while (rest.size() >= kIdatChunkSize) {
    WriteChunk(png, "IDAT", rest.first(kIdatChunkSize));
    rest = rest.subspan(kIdatChunkSize);
  }
  WriteChunk(png, "IDAT", rest);
  WriteChunk(png, "IEND", {});
  return png.TakeData();
}

namespace {

uint32_t BigEndian32(std::span<const uint8_t> bytes) {
  return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

// The pixel format of a PNG header's depth and colour type, as BitmapToPNG writes them.
TPixelFormat PngPixelFormat(uint8_t depth, uint8_t colourType) {
  if (colourType == kPngTruecolour && depth == 8) return TPixelFormat::pf24bit;
  if (colourType == kPngTruecolourAlpha && depth == 8) return TPixelFormat::pf32bit;
  if (colourType == kPngIndexed && depth == 1) return TPixelFormat::pf1bit;
  if (colourType == kPngIndexed && depth == 4) return TPixelFormat::pf4bit;
  if (colourType == kPngIndexed && depth == 8) return TPixelFormat::pf8bit;
  throw EInvalidGraphic("Not a PNG this writer makes");
}

}  // namespace

std::unique_ptr<TBitmap> PNGToBitmap(std::span<const uint8_t> png) {
  if (png.size() < sizeof kPngSignature || !std::equal(std::begin(kPngSignature), std::end(kPngSignature), png.begin()))
    throw EInvalidGraphic("Not a PNG file");
  std::span<const uint8_t> header, palette;
  std::vector<uint8_t> compressed;
  for (std::span<const uint8_t> rest = png.subspan(sizeof kPngSignature); rest.size() >= 12;) {
    const size_t length = BigEndian32(rest);
    if (length > rest.size() - 12) throw EInvalidGraphic("A PNG chunk runs past the file");
    const std::string_view type(reinterpret_cast<const char*>(rest.data() + 4), 4);
    const std::span<const uint8_t> data = rest.subspan(8, length);
    if (type == "IHDR") header = data;
    if (type == "PLTE") palette = data;
    if (type == "IDAT") compressed.insert(compressed.end(), data.begin(), data.end());
    rest = rest.subspan(12 + length);
  }
  if (header.size() != 13) throw EInvalidGraphic("A PNG without its header");
  const auto width = static_cast<int>(BigEndian32(header)), height = static_cast<int>(BigEndian32(header.subspan(4)));
  auto bitmap = std::make_unique<TBitmap>(width, height, PngPixelFormat(header[8], header[9]));
  const bool indexed = header[9] == kPngIndexed;
  const size_t pixelBytes = PngPixelBytes(header[9]);
  bitmap->SetHasAlpha(pixelBytes == 4);
  if (indexed) {
    std::vector<TColor> colours;
    for (size_t at = 0; at + 3 <= palette.size(); at += 3)
      colours.push_back(TColor{palette[at]} | TColor{palette[at + 1]} << 8 | TColor{palette[at + 2]} << 16);
    bitmap->SetPalette(std::move(colours));
  }
  const size_t line =
      indexed ? (static_cast<size_t>(width) * header[8] + 7) / 8 : static_cast<size_t>(width) * pixelBytes;
  std::vector<uint8_t> rows((line + 1) * static_cast<size_t>(height));
  uLongf size = static_cast<uLongf>(rows.size());
  if (uncompress(rows.data(), &size, compressed.data(), static_cast<uLong>(compressed.size())) != Z_OK ||
      size != rows.size())
    throw EInvalidGraphic("Damaged PNG rows");
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = rows.data() + static_cast<size_t>(y) * (line + 1);
    if (row[0] != 0) throw EInvalidGraphic("A PNG row filter this writer never uses");
    std::span<uint8_t> to = bitmap->ScanLine(y);
    if (indexed) {
      std::copy_n(row + 1, line, to.begin());
      continue;
    }
    for (size_t x = 0; x < static_cast<size_t>(width); ++x) {
      const uint8_t* from = row + 1 + pixelBytes * x;
      uint8_t* pixel = &to[pixelBytes * x];
      pixel[0] = from[2];
      pixel[1] = from[1];
      pixel[2] = from[0];
      if (pixelBytes == 4) pixel[3] = from[3];
    }
  }
  return bitmap;
}

std::vector<uint8_t> BitmapToJPEG(const TBitmap& bitmap, int quality) {
  TJPEGImage jpeg;
  jpeg.SetCompressionQuality(quality);
  if (bitmap.Height() == 1) {
    TBitmap twoRows(bitmap.Width(), 2);
    twoRows.Draw(0, 0, bitmap);
    jpeg.Assign(twoRows);
  } else {
    jpeg.Assign(bitmap);
  }
  return jpeg.SaveToBytes();
}

std::string BitmapToWMF(const TBitmap& bitmap, std::vector<uint8_t>& dib) {
  std::vector<uint8_t> file = bitmap.SaveToBytes();
  uint32_t fileSize = GetLE32(file, 2);
  uint32_t recordWords = fileSize / 2 + 7;
  std::string h = LittleEndianHex(static_cast<uint32_t>(bitmap.Height()) & 0xFFFF, 4);
  std::string w = LittleEndianHex(static_cast<uint32_t>(bitmap.Width()) & 0xFFFF, 4);
  dib.assign(file.begin() + kBmpFileHeaderSize, file.end());
  return "010009000003" + LittleEndianHex(recordWords + 36, 8) + "0000" + LittleEndianHex(recordWords, 8) +
         "0000050000000b0200000000050000000c02" + h + w +
         "05000000090200000000050000000102ffffff000400000007010300" + LittleEndianHex(recordWords, 8) +
         "430f2000cc000000" + h + w + "00000000" + h + w + "00000000" + std::string(kCRLF);
}

}  // namespace orv
