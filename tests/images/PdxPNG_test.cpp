#include "PdxPNG.h"

#include <gtest/gtest.h>

#include "Bitmap.h"
#include "ByteOrder.h"
#include "FuzzReplay.h"
#include "GpPngCodec.h"
#include "PdxFlate.h"
#include "Streams.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace orv::pdx {
namespace {

uint32_t BE32(std::string_view s, size_t at) { return GetBE32(AsBytes(s), at); }

// Offset of a chunk's length field, or npos.
size_t ChunkAt(const std::string& png, std::string_view type) {
  const size_t at = png.find(type);
  return at == std::string::npos ? at : at - 4;
}

TPDFSampleBitmap Picture(int64_t width, int64_t height) {
  TPDFSampleBitmap b{width, height, false, width * 3, {}};
  for (int64_t i = 0; i < width * height * 3; ++i) b.Pixels.push_back(static_cast<uint8_t>(i * 7 + 1));
  return b;
}

// An ICC profile header whose data colour space is space.
std::string Profile(std::string_view space, size_t size) {
  std::string p(size, '\x11');
  p.replace(16, 4, space);
  return p;
}

void ExpectPngcheckPasses(const std::string& png, const char* why) {
  if (!orvtest::HaveTool("pngcheck")) GTEST_SKIP() << "pngcheck missing";
  const auto path = orvtest::ScratchDir() / "written.png";
  orvtest::WriteFile(path, png);
  const auto run = orvtest::Run({"pngcheck", "-v", path.string()}, true);
  EXPECT_EQ(run.exitCode, 0) << why << "\n" << run.output;
  std::filesystem::remove(path);
}

TPNGReader Read(const std::string& png, bool scanOnly = false) {
  TMemoryStream stream(png);
  TPNGReader reader;
  reader.ScanOnly = scanOnly;
  reader.LoadFromStream(stream);
  return reader;
}

TEST(PdxPNG, WrittenFilesPassPngcheckAndCarryTheirChunks) {
  TPDFSampleBitmap oneBit{9, 2, true, 2, {0xA5, 0x80, 0x0F, 0x00}};
  const TPDFSampleBitmap rgb = Picture(7, 3);
  struct Row {
    TPNGWriter writer;
    int32_t dpi;
    uint32_t perMetre;
    const char* why;
  };
  std::vector<Row> rows;
  rows.push_back({TPNGWriter(rgb), 96, 3780, "96 × 10000 div 254 + 1"});
  rows.push_back({TPNGWriter(rgb), 0, 1, "no DPI: 1 pixel a metre"});
  rows.push_back({TPNGWriter(oneBit), 254, 10001, "the 1 is added when exact too"});
  rows.push_back({TPNGWriter(rgb), 72, 2835, "RGBA with a mask"});
  rows.back().writer.SetAlphaMask(&oneBit, false);
  rows.push_back({TPNGWriter(rgb), 300, 11812, "with an RGB profile"});
  rows.back().writer.SetICCProfile(Profile("RGB ", 3000));
  for (auto& row : rows) {
    row.writer.SetDPI(row.dpi);
    const std::string png = row.writer.SaveToString();
    ExpectPngcheckPasses(png, row.why);
    const size_t phys = ChunkAt(png, "pHYs");
    ASSERT_NE(phys, std::string::npos) << row.why;
    EXPECT_EQ(BE32(png, phys + 8), row.perMetre) << row.why;
    EXPECT_EQ(BE32(png, phys + 12), row.perMetre) << row.why;
    EXPECT_EQ(png[phys + 16], 1) << row.why << ": unit metre";
  }
}

TEST(PdxPNG, OnlyRgbProfilesAreEmbedded) {
  const std::string rgbProfile = Profile("RGB ", 3000);
  for (const auto& [profile, embedded, why] :
       {std::tuple{rgbProfile, true, "RGB"}, std::tuple{Profile("CMYK", 3000), false, "CMYK data in an RGB file"},
        std::tuple{Profile("GRAY", 3000), false, "grey data in an RGB file"},
        std::tuple{std::string("short"), false, "no header"}}) {
    TPNGWriter writer(Picture(2, 2));
    writer.SetICCProfile(profile);
    const std::string png = writer.SaveToString();
    const size_t iccp = ChunkAt(png, "iCCP");
    EXPECT_EQ(iccp != std::string::npos, embedded) << why;
    if (!embedded) continue;
    const std::string deflated = DeflateString(profile);
    EXPECT_EQ(BE32(png, iccp), 12 + deflated.size()) << "name, NUL, method, deflated profile";
    EXPECT_EQ(png.substr(iccp + 8, 12), std::string("VODIduvuzo\0\0", 12));
    EXPECT_EQ(InflateString(png.substr(iccp + 20, deflated.size())), profile);
  }
}

TEST(PdxPNG, AMaskOfAnotherSizeIsScaledOntoThePicture) {
  TPDFSampleBitmap mask{5, 5, false, 15, {}};
  for (int i = 0; i < 25; ++i) mask.Pixels.insert(mask.Pixels.end(), {uint8_t(i * 10), 0, 0});
  TPNGWriter writer(Picture(10, 10));
  writer.SetAlphaMask(&mask, false);
  const TPNGReader png = Read(writer.SaveToString());
  ASSERT_EQ(png.ColorType, 6);
  const std::string alpha = InflateString(png.AlphaPlane);
  ASSERT_EQ(alpha.size(), 100u);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x)
      EXPECT_EQ(uint8_t(alpha[y * 10 + x]), (y * 4 / 9 * 5 + x * 4 / 9) * 10) << x << "," << y;
  TPNGWriter inverted(Picture(1, 1));
  inverted.SetAlphaMask(&mask, true);
  EXPECT_EQ(uint8_t(InflateString(Read(inverted.SaveToString()).AlphaPlane)[0]), 255) << "one pixel: mask (0, 0)";
}

TEST(PdxPNG, ReaderSplitsRgbaIntoPlanesAndPassesOpaqueDataThrough) {
  const TPDFSampleBitmap picture = Picture(4, 3);
  TPNGWriter plain(picture);
  const std::string plainPng = plain.SaveToString();
  const TPNGReader through = Read(plainPng);
  EXPECT_TRUE(through.PassedThrough);
  EXPECT_EQ(through.ColorPlane, through.CompressedData) << "still deflated and filtered";
  EXPECT_EQ(through.ColorDepth, 8u);
  EXPECT_EQ(through.DpiX, 0u) << "pHYs of 1 pixel a metre";

  TPNGWriter masked(picture);
  masked.SetAlphaMask(&picture, false);
  masked.SetDPI(72);
  const TPNGReader split = Read(masked.SaveToString());
  EXPECT_FALSE(split.PassedThrough);
  EXPECT_EQ(split.DpiX, 72u) << "2835 pixels a metre";
  const std::string color = InflateString(split.ColorPlane), alpha = InflateString(split.AlphaPlane);
  ASSERT_EQ(color.size(), 36u);
  ASSERT_EQ(alpha.size(), 12u);
  for (size_t i = 0; i < 12; ++i) {
    EXPECT_EQ(uint8_t(color[3 * i]), picture.Pixels[3 * i + 2]) << "red first";
    EXPECT_EQ(uint8_t(color[3 * i + 2]), picture.Pixels[3 * i]);
    EXPECT_EQ(uint8_t(alpha[i]), picture.Pixels[3 * i]) << "the mask's blue byte";
  }
}

TEST(PdxPNG, ScanOnlyFindsThePaletteTransparencyAndDataWithoutInflating) {
  TGpPixels two;
  two.Width = 8;
  two.Height = 2;
  two.Kind = TGpPixelKind::Indexed;
  two.IndexBits = 1;
  two.Palette = {0x00000000u, 0xFFFFFFFFu};
  two.Indices = {0, 1, 0, 1, 1, 1, 0, 0, 1, 0, 1, 0, 0, 0, 1, 1};
  two.ExpandIndices();
  const std::string file = EncodePng(two);
  const std::string png = "prefix" + file;  // read from the stream's position
  TMemoryStream stream(png);
  stream.SetPosition(6);
  TPNGReader reader;
  reader.ScanOnly = true;
  reader.LoadFromStream(stream);
  EXPECT_EQ(reader.PaletteCount, 2);
  EXPECT_EQ(reader.PalettePosition, ChunkAt(png, "PLTE") + 8);
  EXPECT_EQ(reader.TransparencyPosition, ChunkAt(png, "tRNS"));
  EXPECT_EQ(reader.FirstIdatPosition, ChunkAt(png, "IDAT"));
  EXPECT_TRUE(reader.CompressedData.empty());
  EXPECT_TRUE(reader.ColorPlane.empty());
  EXPECT_EQ(stream.GetPosition(), static_cast<int64_t>(png.size())) << "left just after IEND";
}

TEST(PdxPNG, DamagedFilesStopTheChunkWalk) {
  const std::string good = TPNGWriter(Picture(3, 3)).SaveToString();
  std::string noHeader = good;
  noHeader.replace(12, 4, "IHDx");
  const TPDFSampleBitmap wideMask = Picture(3, 3);
  std::string wide = good;
  wide[16] = '\x7f';  // past the image limits
  std::string adam = good;
  adam[28] = 1;  // interlaced, but the data is not: short passes read as 255
  TPNGWriter masked(Picture(3, 3));
  masked.SetAlphaMask(&wideMask, false);
  std::string wideAlpha = masked.SaveToString();
  wideAlpha[16] = '\x7f';
  struct Row {
    std::string file;
    uint32_t width;
    size_t colorBytes;  // inflated colour plane; 0: none
    const char* why;
  } rows[] = {{"not a png", 0, 0, "no signature"},
              {noHeader, 0, 0, "first chunk not IHDR"},
              {good.substr(0, 40), 3, 0, "header only"},
              {wide, 0x7f000003, 30, "oversized but opaque: passed through, never unfiltered"},
              {wideAlpha, 0x7f000003, 0, "oversized with alpha: not decoded"},
              {adam, 3, 27, "interlace claimed"}};
  for (const auto& row : rows) {
    const TPNGReader reader = Read(row.file);
    EXPECT_EQ(reader.Width, row.width) << row.why;
    EXPECT_EQ(InflateString(reader.ColorPlane).size(), row.colorBytes) << row.why;
  }
}

}  // namespace
}  // namespace orv::pdx

#define LLVMFuzzerTestOneInput PdxPNGFuzzOne
#include "../../fuzz/PdxPNG_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

namespace orv::pdx {
namespace {

TEST(PdxPNG, FuzzSeedsAndRegressionsReplayWithoutFault) {
  EXPECT_GE(orvtest::ReplayFuzzInputs("PdxPNG", PdxPNGFuzzOne), 4);
}

}  // namespace
}  // namespace orv::pdx
