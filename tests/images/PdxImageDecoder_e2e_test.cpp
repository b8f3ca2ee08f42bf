/*
 * End-to-end checks that TPDFImageDecoder decodes images made by outside tools back to the samples
 * they were made from. img2pdf wraps PNGs built here, and pdfimages first confirms that hand-built
 * filtered streams and inline images hold the intended samples. cjpeg supplies a JPEG full of
 * restart markers to test where an inline image ends. LoadImage picks the image stream out of a
 * PDF, and DecodedPixels turns the decoder's result into blue-green-red bytes, taken either
 * straight from its bitmap or by decoding the PNG it produced. Each test skips when its tool is
 * not installed.
 */
#include "PdxImageDecoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "GpPngCodec.h"
#include "LzwLiterals.h"
#include "PdfFixture.h"
#include "PdxAscii85.h"
#include "PdxDocument.h"
#include "PdxFlate.h"
#include "PdxLZW.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace orv::pdx {
namespace {

// The values are the PNG IHDR colour-type codes, written straight into the header.
enum class PngColor : uint8_t { Grey = 0, Rgb = 2, Palette = 3, Rgba = 6 };

// Most significant byte first, as PNG stores lengths and sizes; 300 gives 00 00 01 2C.
std::string BigEndian(uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
          static_cast<char>(value)};
}

std::string Chunk(std::string_view type, std::string_view body) {
  std::string typed = std::string(type) + std::string(body);
  // The CRC covers the chunk type and body but not the length, as the PNG format requires.
  const auto crc = crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
  return BigEndian(static_cast<uint32_t>(body.size())) + typed + BigEndian(static_cast<uint32_t>(crc));
}

// A PNG of the given packed rows (filter type 0 prepended here).
std::string MakePng(uint32_t width, const std::vector<std::string>& rows, int depth, PngColor color,
                    std::string_view palette = "") {
  std::string header = BigEndian(width) + BigEndian(static_cast<uint32_t>(rows.size()));
  // Bit depth, colour type, then compression, filter and interlace methods, all zero.
  header += {static_cast<char>(depth), static_cast<char>(color), 0, 0, 0};
  std::string raw;
  for (const auto& row : rows) raw += std::string(1, '\0') + row;
  std::string png = "\x89PNG\r\n\x1a\n";
  png += Chunk("IHDR", header);
  // Palette images need PLTE before IDAT; other types pass an empty palette and get no PLTE chunk.
  if (!palette.empty()) png += Chunk("PLTE", palette);
  return png + Chunk("IDAT", DeflateString(raw)) + Chunk("IEND", "");
}

// The decoded pixels as blue-green-red bytes; an unmasked image is read
// back from the PNG the decoder made of it.
std::vector<uint8_t> DecodedPixels(const TPDFImageDecoder& decoder) {
  // When the decoder kept a bitmap, its pixel bytes are returned as they are.
  if (decoder.Bitmap) return decoder.Bitmap->Pixels;
  EXPECT_EQ(decoder.EncodedKind, TPDFEncodedKind::Png);
  const std::string png = decoder.GetImageData();
  const auto pixels = DecodePng({reinterpret_cast<const uint8_t*>(png.data()), png.size()});
  std::vector<uint8_t> bgr;
  // ARGB keeps blue in the low byte, so taking the three low bytes in order yields blue, green,
  // red; a PNG that fails to decode gives no pixels, and the comparison then fails.
  for (const uint32_t c : pixels ? pixels->Argb : TGpArgbPixels{})
    bgr.insert(bgr.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)});
  return bgr;
}

struct LoadedImage {
  TPDFDocument document;
  TPDFStream* image = nullptr;
};

// The page image of a PDF: the image stream that is no other's soft mask.
void LoadImage(const std::string& pdf, LoadedImage& out) {
  // A fatal assertion here returns only from this void function; callers wrap it in
  // ASSERT_NO_FATAL_FAILURE so that the test stops too.
  ASSERT_EQ(out.document.OpenFromText(pdf, ""), TPDFOpenResult::Opened);
  std::vector<TPDFStream*> images;
  for (auto& indObj : out.document.Objects) {
    auto* stream = PdxCast<TPDFStream>(indObj->GetObject());
    if (!stream || !stream->Dictionary) continue;
    auto* subtype = PdxCast<TPDFName>(stream->Dictionary->GetValue("Subtype", true));
    if (subtype && subtype->Value == "Image") images.push_back(stream);
  }
  ASSERT_FALSE(images.empty());
  // The first image is the default; any later image with an SMask entry replaces it, so the last
  // such image wins over the mask it refers to.
  out.image = images.front();
  for (auto* image : images)
    if (image->Dictionary->GetValue("SMask")) out.image = image;
}

std::vector<uint8_t> Bgr(std::initializer_list<uint8_t> bytes) { return bytes; }

// A string literal with its zero bytes kept.
template <size_t N>
std::string Bytes(const char (&text)[N]) {
  // N counts the terminating zero, so N - 1 bytes are taken and embedded zeros survive.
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
    ASSERT_TRUE(decoder.Ready) << c.why;
    EXPECT_EQ(DecodedPixels(decoder), c.pixels) << c.why;
    if (c.mask.empty()) continue;
    ASSERT_EQ(decoder.MaskKind, TPDFMaskKind::SoftMask) << c.why;
    std::vector<uint8_t> mask;
    // The mask bitmap holds three bytes per pixel; the first of each three is taken as the grey
    // value.
    for (size_t i = 0; i < decoder.MaskBitmap->Pixels.size(); i += 3) mask.push_back(decoder.MaskBitmap->Pixels[i]);
    EXPECT_EQ(mask, c.mask) << c.why;
  }
}

// Run-length data: the first half as literals, the rest as one run.
std::string RunLengthOf(std::string_view data) {
  const size_t half = data.size() / 2;
  // A length byte n copies the next n + 1 bytes; 36 bytes give half 18, so the length byte is 17,
  // followed by 18 literal bytes.
  std::string out(1, static_cast<char>(half - 1));
  out += data.substr(0, half);
  // Each remaining byte goes out as its own one-byte literal group with length byte 0, and 128
  // ends the data: 36 bytes encode to 56.
  for (size_t i = half; i < data.size(); ++i) out += std::string(1, '\0') + data[i];
  return out + "\x80";
}

std::string HexOf(std::string_view data) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  // Two hex digits and a space for each byte, so 0x3A gives 3A, and > closes the data.
  for (unsigned char byte : data) out += {kDigits[byte >> 4], kDigits[byte & 15], ' '};
  return out + ">";
}

TEST(PdxImageDecoderE2e, ScriptMadeFiltersDecodeExactly) {
  if (!orvtest::HaveTool("pdfimages")) GTEST_SKIP() << "pdfimages missing";
  constexpr int kWidth = 4, kHeight = 3;
  std::string rgb;
  // Twelve pixels of three bytes; i * 7 + 3 runs from 3 to 248, so every sample fits in a byte.
  for (int i = 0; i < kWidth * kHeight * 3; ++i) rgb += static_cast<char>(i * 7 + 3);
  struct Case {
    std::string filter;
    std::string data;
    const char* why;
  };
  const Case cases[] = {
      {"/LZWDecode", orvtest::LzwLiterals(rgb), "LZW"},
      {"/RunLengthDecode", RunLengthOf(rgb), "RunLength literals and runs"},
      {"/ASCII85Decode", ASCII85EncodeString(rgb), "ASCII85"},
      {"/ASCIIHexDecode", HexOf(rgb), "ASCIIHex with spaces"},
      {"[/ASCIIHexDecode /RunLengthDecode /FlateDecode]", HexOf(RunLengthOf(DeflateString(rgb))), "three filters"},
      {"[/ASCII85Decode /LZWDecode]", ASCII85EncodeString(orvtest::LzwLiterals(rgb)), "ASCII85 over LZW"},
  };
  std::vector<uint8_t> expected;
  for (size_t i = 0; i < rgb.size(); i += 3)
    for (int c = 2; c >= 0; --c) expected.push_back(static_cast<uint8_t>(rgb[i + c]));
  const auto dir = orvtest::ScratchDir();
  for (const auto& c : cases) {
    // The page resources name object 5 as Im0, and the content draws it at 40 by 30 points.
    const std::string pdf = orvtest::MakeSimplePdf(
        "q 40 0 0 30 0 0 cm /Im0 Do Q", "<< /XObject << /Im0 5 0 R >> >>",
        orvtest::StreamObject(5,
                              "/Type /XObject /Subtype /Image /Width 4 /Height 3 /ColorSpace /DeviceRGB "
                              "/BitsPerComponent 8 /Filter " + c.filter,
                              c.data));
    orvtest::WriteFile(dir / "in.pdf", pdf);
    // The peer reads the same samples first, so the fixture itself is sound.
    ASSERT_EQ(orvtest::Run({"pdfimages", (dir / "in.pdf").string(), (dir / "img").string()}).exitCode, 0) << c.why;
    const std::string ppm = orvtest::ReadFile(dir / "img-000.ppm");
    ASSERT_GE(ppm.size(), rgb.size()) << c.why;
    // A PPM has a text header before the samples, so only the trailing bytes are compared.
    EXPECT_EQ(ppm.substr(ppm.size() - rgb.size()), rgb) << c.why;
    LoadedImage loaded;
    ASSERT_NO_FATAL_FAILURE(LoadImage(pdf, loaded));
    TPDFImageDecoder decoder;
    decoder.LoadFromObject(loaded.image);
    ASSERT_TRUE(decoder.Ready) << c.why;
    EXPECT_EQ(DecodedPixels(decoder), expected) << c.why;
  }
}

TEST(PdxImageDecoderE2e, ScriptMadeInlineImagesDecodeExactly) {
  if (!orvtest::HaveTool("pdfimages")) GTEST_SKIP() << "pdfimages missing";
  std::string rgb;
  // i * 11 + 5 runs from 5 to 390, so the later samples wrap modulo 256 in the char.
  for (int i = 0; i < 4 * 3 * 3; ++i) rgb += static_cast<char>(i * 11 + 5);
  std::string a85 = ASCII85EncodeString(DeflateString(rgb));
  // The ~> end marker is added only when the encoder left it off, so the inline data always ends
  // with it.
  if (!a85.ends_with("~>")) a85 += "~>";
  struct Case {
    std::string filter;
    std::string data;
    const char* why;
  };
  const Case cases[] = {
      {"", rgb, "unfiltered"},
      {"/F /AHx", HexOf(rgb), "ASCIIHex abbreviated"},
      {"/F [/RL]", RunLengthOf(rgb), "RunLength in an array"},
      {"/F /LZW", orvtest::LzwLiterals(rgb), "LZW"},
      {"/F /Fl", DeflateString(rgb), "Flate found by inflating EI candidates"},
      {"/F [/A85 /Fl]", a85, "ASCII85 over Flate ends at ~>"},
  };
  std::vector<uint8_t> expected;
  for (size_t i = 0; i < rgb.size(); i += 3)
    for (int c = 2; c >= 0; --c) expected.push_back(static_cast<uint8_t>(rgb[i + c]));
  const auto dir = orvtest::ScratchDir();
  for (const auto& c : cases) {
    // Uses the abbreviated inline keys; the newline keeps the data apart from EI.
    const std::string content = "q 40 0 0 30 0 0 cm BI /W 4 /H 3 /CS /RGB /BPC 8 " + c.filter + " ID " + c.data +
                                "\nEI Q";
    orvtest::WriteFile(dir / "in.pdf", orvtest::MakeSimplePdf(content));
    ASSERT_EQ(orvtest::Run({"pdfimages", (dir / "in.pdf").string(), (dir / "img").string()}).exitCode, 0) << c.why;
    const std::string ppm = orvtest::ReadFile(dir / "img-000.ppm");
    ASSERT_GE(ppm.size(), rgb.size()) << c.why;
    EXPECT_EQ(ppm.substr(ppm.size() - rgb.size()), rgb) << c.why;
    // Parsing starts just after BI, where a content-stream parser would hand it over.
    size_t position = content.find("BI") + 2;
    TPDFInlineImage record;
    ASSERT_TRUE(ParseInlineImage(content, position, record)) << c.why;
    // At the "E" after a byte search, past "EI" when tokens were read to it.
    const size_t ei = content.find("EI", record.DataEnd);
    EXPECT_TRUE(position == ei || position == ei + 2) << c.why;
    TPDFStructure owner;
    TPDFImageDecoder decoder;
    decoder.LoadFromInlineImage(record, owner);
    ASSERT_TRUE(decoder.Ready) << c.why;
    EXPECT_EQ(DecodedPixels(decoder), expected) << c.why;
  }
}

TEST(PdxImageDecoderE2e, ScriptMadeJpegInlineImageEndsAtItsEndMarker) {
  if (!orvtest::HaveTool("pdfimages") || !orvtest::HaveTool("cjpeg")) GTEST_SKIP() << "pdfimages or cjpeg missing";
  const auto dir = orvtest::ScratchDir();
  std::string ppm = "P6 24 16 255\n";
  // A P6 header for 24 by 16 pixels at maxval 255, followed by 24 * 16 * 3 = 1152 sample bytes.
  for (int i = 0; i < 24 * 16 * 3; ++i) ppm += static_cast<char>((i * 37) ^ (i >> 3));
  orvtest::WriteFile(dir / "in.ppm", ppm);
  // A restart marker after every block: the scan is full of 0xFF pairs.
  ASSERT_EQ(orvtest::Run({"cjpeg", "-restart", "1B", "-outfile", (dir / "in.jpg").string(), (dir / "in.ppm").string()})
                .exitCode,
            0);
  const std::string jpeg = orvtest::ReadFile(dir / "in.jpg");
  // 0xFF 0xD0 is the first restart marker, so finding it shows that cjpeg inserted restart
  // markers.
  ASSERT_NE(jpeg.find("\xFF\xD0"), std::string::npos);
  const std::string content = "q 24 0 0 16 0 0 cm BI /W 24 /H 16 /CS /RGB /BPC 8 /F /DCT ID " + jpeg + "\nEI Q";
  orvtest::WriteFile(dir / "in.pdf", orvtest::MakeSimplePdf(content));
  ASSERT_EQ(orvtest::Run({"pdfimages", "-j", (dir / "in.pdf").string(), (dir / "img").string()}).exitCode, 0);
  // With -j, pdfimages writes the DCT data out as a .jpg, whose opening bytes must be the embedded
  // JPEG.
  EXPECT_EQ(orvtest::ReadFile(dir / "img-000.jpg").substr(0, jpeg.size()), jpeg) << "the peer reads the same JPEG";
  size_t position = content.find("BI") + 2;
  TPDFInlineImage record;
  ASSERT_TRUE(ParseInlineImage(content, position, record));
  // The record ends exactly at the JPEG's end, without the newline before EI.
  EXPECT_EQ(record.Data, jpeg);
  EXPECT_EQ(content.substr(position), " Q") << "just after EI";
}

}  // namespace
}  // namespace orv::pdx
