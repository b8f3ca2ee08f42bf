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

// The rows as PNG scan lines (filter byte None, red-green-blue), compressed
// one at a time so that the raw picture is never held whole.
std::vector<uint8_t> CompressedRows(const TBitmap& bitmap) {
  TDeflater deflater(kPngCompressionLevel);
  std::vector<uint8_t> row(static_cast<size_t>(bitmap.Width()) * 3 + 1, 0);  // filter type None first
  for (int y = 0; y < bitmap.Height(); ++y) {
    for (int x = 0; x < bitmap.Width(); ++x) {
      TColor color = bitmap.Pixel(x, y);
      uint8_t* pixel = &row[1 + 3 * static_cast<size_t>(x)];
      pixel[0] = static_cast<uint8_t>(color);
      pixel[1] = static_cast<uint8_t>(color >> 8);
      pixel[2] = static_cast<uint8_t>(color >> 16);
    }
    deflater.Add(row);
  }
  return deflater.Finish({});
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

  std::vector<uint8_t> compressed = CompressedRows(bitmap);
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
