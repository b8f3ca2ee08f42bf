#include "PdxImageDecoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "PdfFixture.h"
#include "PdxDocument.h"
#include "PdxFlate.h"
#include "PdxLZW.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace orv::pdx {
namespace {

enum class PngColor : uint8_t { Grey = 0, Rgb = 2, Palette = 3, Rgba = 6 };

std::string BigEndian(uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
          static_cast<char>(value)};
}

std::string Chunk(std::string_view type, std::string_view body) {
  std::string typed = std::string(type) + std::string(body);
  const auto crc = crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
  return BigEndian(static_cast<uint32_t>(body.size())) + typed + BigEndian(static_cast<uint32_t>(crc));
}

// A PNG of the given packed rows (filter type 0 prepended here).
std::string MakePng(uint32_t width, const std::vector<std::string>& rows, int depth, PngColor color,
                    std::string_view palette = "") {
  std::string header = BigEndian(width) + BigEndian(static_cast<uint32_t>(rows.size()));
  header += {static_cast<char>(depth), static_cast<char>(color), 0, 0, 0};
  std::string raw;
  for (const auto& row : rows) raw += std::string(1, '\0') + row;
  std::string png = "\x89PNG\r\n\x1a\n";
  png += Chunk("IHDR", header);
  if (!palette.empty()) png += Chunk("PLTE", palette);
  return png + Chunk("IDAT", DeflateString(raw)) + Chunk("IEND", "");
}

struct LoadedImage {
  TPDFDocument document;
  TPDFStream* image = nullptr;
};

// The page image of a PDF: the image stream that is no other's soft mask.
void LoadImage(const std::string& pdf, LoadedImage& out) {
  ASSERT_EQ(out.document.OpenFromText(pdf, ""), TPDFOpenResult::Opened);
  std::vector<TPDFStream*> images;
  for (auto& indObj : out.document.Objects) {
    auto* stream = PdxCast<TPDFStream>(indObj->GetObject());
    if (!stream || !stream->Dictionary) continue;
    auto* subtype = PdxCast<TPDFName>(stream->Dictionary->GetValue("Subtype", true));
    if (subtype && subtype->Value == "Image") images.push_back(stream);
  }
  ASSERT_FALSE(images.empty());
  out.image = images.front();
  for (auto* image : images)
    if (image->Dictionary->GetValue("SMask")) out.image = image;
}

std::vector<uint8_t> Bgr(std::initializer_list<uint8_t> bytes) { return bytes; }

// A string literal with its zero bytes kept.
template <size_t N>
std::string Bytes(const char (&text)[N]) {
  return std::string(text, N - 1);
}

TEST(PdxImageDecoderE2e, Img2pdfPngsDecodeToTheSourcePixels) {
  if (!orvtest::HaveTool("img2pdf")) GTEST_SKIP() << "img2pdf missing";
  struct Case {
    std::string png;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> mask;  // grey of the soft mask, one byte a pixel
    const char* why;
  };
  const Case cases[] = {
      {MakePng(2, {Bytes("\x10\x20\x30\x40\x50\x60"), Bytes("\xFF\x00\x80\x01\x02\x03")}, 8, PngColor::Rgb),
       Bgr({0x30, 0x20, 0x10, 0x60, 0x50, 0x40, 0x80, 0x00, 0xFF, 0x03, 0x02, 0x01}), {},
       "RGB kept as Flate with Predictor 15"},
      {MakePng(3, {Bytes("\x01\x20"), Bytes("\x21\x00")}, 4, PngColor::Palette,
               Bytes("\x00\x00\x00\xFF\x00\x00\x00\xFF\x00")),
       Bgr({0, 0, 0, 0, 0, 255, 0, 255, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0}), {}, "4-bit palette"},
      {MakePng(2, {Bytes("\x12\x34\xAB\xCD"), Bytes("\x00\xFF\xFF\x00")}, 16, PngColor::Grey),
       Bgr({0x12, 0x12, 0x12, 0xAB, 0xAB, 0xAB, 0, 0, 0, 0xFF, 0xFF, 0xFF}), {}, "16-bit grey: high bytes"},
      {MakePng(2, {Bytes("\x10\x20\x30\x00\x40\x50\x60\x80")}, 8, PngColor::Rgba),
       Bgr({0x30, 0x20, 0x10, 0x60, 0x50, 0x40}), Bgr({0x00, 0x80}), "RGBA splits into RGB and a soft mask"},
  };
  const auto dir = orvtest::ScratchDir();
  for (const auto& c : cases) {
    orvtest::WriteFile(dir / "in.png", c.png);
    const auto run = orvtest::Run(
        {"img2pdf", "--pagesize", "A4", "-o", (dir / "out.pdf").string(), (dir / "in.png").string()}, true);
    ASSERT_EQ(run.exitCode, 0) << c.why << ": " << run.output;
    LoadedImage loaded;
    ASSERT_NO_FATAL_FAILURE(LoadImage(orvtest::ReadFile(dir / "out.pdf"), loaded));
    TPDFImageDecoder decoder;
    decoder.LoadFromObject(loaded.image);
    ASSERT_TRUE(decoder.Ready && decoder.Bitmap) << c.why;
    EXPECT_EQ(decoder.Bitmap->Pixels, c.pixels) << c.why;
    if (c.mask.empty()) continue;
    ASSERT_EQ(decoder.MaskKind, TPDFMaskKind::SoftMask) << c.why;
    std::vector<uint8_t> mask;
    for (size_t i = 0; i < decoder.MaskBitmap->Pixels.size(); i += 3) mask.push_back(decoder.MaskBitmap->Pixels[i]);
    EXPECT_EQ(mask, c.mask) << c.why;
  }
}

}  // namespace
}  // namespace orv::pdx
