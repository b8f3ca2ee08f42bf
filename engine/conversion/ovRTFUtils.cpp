#include "ovRTFUtils.h"

#include <algorithm>
#include <climits>
#include <cstdio>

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
// Bit depth 8, colour type 2 (truecolour), deflate, filter set 0, no interlace.
constexpr uint8_t kIhdrTail[] = {8, 2, 0, 0, 0};
constexpr size_t kIdatChunkSize = 10240;
constexpr int kPngCompressionLevel = 9;
constexpr size_t kBmpFileHeaderSize = 14;

class TDeflater {
 public:
  explicit TDeflater(int level) {
    if (deflateInit(&stream_, level) != Z_OK) throw TException("Compression error");
  }
  ~TDeflater() { deflateEnd(&stream_); }
  TDeflater(const TDeflater&) = delete;
  TDeflater& operator=(const TDeflater&) = delete;

  std::vector<uint8_t> Finish(std::span<const uint8_t> bytes) {
    if (bytes.size() > UINT_MAX) throw TException("Compression error");
    std::vector<uint8_t> out(deflateBound(&stream_, static_cast<uLong>(bytes.size())));
    stream_.next_in = const_cast<Bytef*>(bytes.data());
    stream_.avail_in = static_cast<uInt>(bytes.size());
    int status = Z_OK;
    while (status == Z_OK) {
      if (stream_.total_out == out.size()) out.resize(out.size() * 2);
      stream_.next_out = out.data() + stream_.total_out;
      stream_.avail_out = static_cast<uInt>(out.size() - stream_.total_out);
      status = deflate(&stream_, Z_FINISH);
    }
    if (status != Z_STREAM_END) throw TException("Compression error");
    out.resize(stream_.total_out);
    return out;
  }

 private:
  z_stream stream_{};
};

void WriteChunk(TovExtMemStream& png, std::string_view type, std::span<const uint8_t> data) {
  TovExtMemStream chunk;
  chunk.WriteChars(type);
  chunk.WriteBytes(data);
  png.WriteLongBE(static_cast<int32_t>(data.size()));
  png.WriteBytes(chunk.Data());
  png.WriteLongBE(static_cast<int32_t>(StreamCRC32(chunk.Data())));
}

std::vector<uint8_t> RawRows(const TBitmap& bitmap) {
  std::vector<uint8_t> raw;
  raw.reserve((static_cast<size_t>(bitmap.Width()) * 3 + 1) * static_cast<size_t>(bitmap.Height()));
  for (int y = 0; y < bitmap.Height(); ++y) {
    raw.push_back(0);  // filter type None
    for (int x = 0; x < bitmap.Width(); ++x) {
      TColor color = bitmap.Pixel(x, y);
      raw.insert(raw.end(), {static_cast<uint8_t>(color), static_cast<uint8_t>(color >> 8),
                             static_cast<uint8_t>(color >> 16)});
    }
  }
  return raw;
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

  TovExtMemStream header;
  header.WriteLongsBE({bitmap.Width(), bitmap.Height()});
  header.WriteBytes(kIhdrTail);
  WriteChunk(png, "IHDR", header.Data());

  TovExtMemStream transparency;
  transparency.WriteWordsBE({static_cast<uint16_t>(transparentColor & 0xFF),
                             static_cast<uint16_t>(transparentColor >> 8 & 0xFF),
                             static_cast<uint16_t>(transparentColor >> 16 & 0xFF)});
  WriteChunk(png, "tRNS", transparency.Data());

  std::vector<uint8_t> compressed = CompressStream(RawRows(bitmap), kPngCompressionLevel);
  std::span<const uint8_t> rest(compressed);
  while (rest.size() >= kIdatChunkSize) {
    WriteChunk(png, "IDAT", rest.first(kIdatChunkSize));
    rest = rest.subspan(kIdatChunkSize);
  }
  WriteChunk(png, "IDAT", rest);
  WriteChunk(png, "IEND", {});
  return png.Data();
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
