/*
 * Exercises the PNG writer and reader in round trips. Writer output is checked with pngcheck and
 * by reading chunk fields at known byte offsets, and reader results are checked on files built
 * here from raw IHDR values and deflated filtered rows. Helpers build BGR sample bitmaps, ICC
 * profile headers, and RGBA rows together with the colour and alpha planes the reader should split
 * them into. Reader cases cover pass-through of opaque data, plane splitting, scan-only positions,
 * damaged headers, a sample budget and white fill for rows the data does not reach. The fuzz entry
 * point is compiled in under another name and replayed over stored inputs.
 */
#include "PdxPNG.h"

#include <gtest/gtest.h>

#include "Bitmap.h"
#include "ByteOrder.h"
#include "FuzzReplay.h"
#include "GpPngCodec.h"
#include "GpPngFormat.h"
#include "PdxFlate.h"
#include "Streams.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace orv::pdx {
namespace {

// Big-endian 32-bit field at byte offset at, the order PNG uses for every length and dimension.
uint32_t BE32(std::string_view s, size_t at) { return GetBE32(AsBytes(s), at); }

// Offset of a chunk's length field, or npos.
size_t ChunkAt(const std::string& png, std::string_view type) {
  // Takes the first place the four type letters occur anywhere in the file and steps back over the
  // 4-byte length that precedes a chunk type; npos is returned unchanged.
  const size_t at = png.find(type);
  return at == std::string::npos ? at : at - 4;
}

TPDFSampleBitmap Picture(int64_t width, int64_t height) {
  // Rows are packed at 3 bytes a pixel with no padding; samples are i * 7 + 1 cut to a byte, so 1,
  // 8, 15, ..., and no two neighbouring bytes are equal.
  TPDFSampleBitmap b{width, height, TPDFPixelLayout::Bgr, width * 3, {}};
  for (int64_t i = 0; i < width * height * 3; ++i) b.Pixels.push_back(static_cast<uint8_t>(i * 7 + 1));
  return b;
}

// An ICC profile header whose data colour space is space.
std::string Profile(std::string_view space, size_t size) {
  // Bytes 16 to 19 of an ICC header hold the data colour space signature; the sizes passed here
  // are well past 20, so replace overwrites those bytes rather than growing the string.
  std::string p(size, '\x11');
  p.replace(16, 4, space);
  return p;
}

void ExpectPngcheckPasses(const std::string& png, const char* why) {
  // GTEST_SKIP here returns only from this helper and marks the test skipped; the caller's own
  // chunk checks still run.
  if (!orvtest::HaveTool("pngcheck")) GTEST_SKIP() << "pngcheck missing";
  const auto path = orvtest::ScratchDir() / "written.png";
  orvtest::WriteFile(path, png);
  const auto run = orvtest::Run({"pngcheck", "-v", path.string()}, true);
  EXPECT_EQ(run.exitCode, 0) << why << "\n" << run.output;
  std::filesystem::remove(path);
}

TPNGReader Read(const std::string& png, bool scanOnly = false, bool reduce = false) {
  TMemoryStream stream(png);
  TPNGReader reader;
  reader.ScanOnly = scanOnly;
  // One argument sets both reductions of 16-bit samples to 8 bits.
  reader.ReduceColorTo8Bit = reader.ReduceAlphaTo8Bit = reduce;
  reader.LoadFromStream(stream);
  return reader;
}

// A PNG of the given header whose data holds the filtered rows given.
std::string PngOf(uint32_t width, uint32_t height, uint8_t depth, uint8_t colorType, bool interlaced,
                  std::string_view filtered) {
  std::string header;
  PutBE32(header, width);
  PutBE32(header, height);
  // The last five IHDR bytes: depth, colour type, compression and filter method 0, then the
  // interlace flag.
  header += {static_cast<char>(depth), static_cast<char>(colorType), 0, 0, static_cast<char>(interlaced)};
  std::string png(kPngSignature);
  PutPngChunk(png, "IHDR", header);
  // All rows go into one IDAT, and nothing checks them against the header, so a test can supply
  // less data than the header calls for.
  PutPngChunk(png, "IDAT", DeflateString(filtered));
  PutPngChunk(png, "IEND", "");
  return png;
}

// Rows of 8-bit RGBA pixels, unfiltered, with their colour and alpha planes.
struct TRgbaRows {
  std::string Filtered, Color, Alpha;
};
TRgbaRows RgbaRows(uint32_t width, uint32_t rows) {
  TRgbaRows out;
  for (uint32_t y = 0; y < rows; ++y) {
    // Filter type 0 (None) opens each row, so the filtered bytes are the samples themselves.
    out.Filtered += '\0';
    for (uint32_t x = 0; x < width; ++x) {
      // Pixel (x, y) is red x, green y, blue x * 3 + y * 5 and alpha x ^ y, each cut to a byte:
      // (2, 1) gives 2, 1, 11 with alpha 3.
      const std::string rgb{static_cast<char>(x), static_cast<char>(y), static_cast<char>(x * 3 + y * 5)};
      const auto alpha = static_cast<char>(x ^ y);
      out.Filtered += rgb + alpha;
      out.Color += rgb;
      out.Alpha += alpha;
    }
  }
  return out;
}

TEST(PdxPNG, WrittenFilesPassPngcheckAndCarryTheirChunks) {
  // Nine one-bit pixels need two bytes a row, hence a stride of 2.
  TPDFSampleBitmap oneBit{9, 2, TPDFPixelLayout::OneBit, 2, {0xA5, 0x80, 0x0F, 0x00}};
  const TPDFSampleBitmap rgb = Picture(7, 3);
  struct Row {
    TPNGWriter writer;
    int32_t dpi;
    uint32_t perMetre;
    const char* why;
  };
  std::vector<Row> rows;
  // Pixels a metre are dpi * 10000 / 254 + 1 in integer division: 960000 / 254 = 3779, and adding
  // 1 gives 3780.
  rows.push_back({TPNGWriter(rgb), 96, 3780, "96 × 10000 div 254 + 1"});
  rows.push_back({TPNGWriter(rgb), 0, 1, "no DPI: 1 pixel a metre"});
  rows.push_back({TPNGWriter(oneBit), 254, 10001, "the 1 is added when exact too"});
  rows.push_back({TPNGWriter(rgb), 72, 2835, "RGBA with a mask"});
  rows.back().writer.SetAlphaMask(&oneBit, false);
  // 3000000 / 254 = 11811, and adding 1 gives 11812.
  rows.push_back({TPNGWriter(rgb), 300, 11812, "with an RGB profile"});
  rows.back().writer.SetICCProfile(Profile("RGB ", 3000));
  for (auto& row : rows) {
    row.writer.SetDPI(row.dpi);
    const std::string png = row.writer.SaveToString();
    ExpectPngcheckPasses(png, row.why);
    const size_t phys = ChunkAt(png, "pHYs");
    ASSERT_NE(phys, std::string::npos) << row.why;
    // The pHYs data follows 8 bytes of length and type: X pixels a unit at +8, Y at +12 and the
    // unit byte at +16.
    EXPECT_EQ(BE32(png, phys + 8), row.perMetre) << row.why;
    EXPECT_EQ(BE32(png, phys + 12), row.perMetre) << row.why;
    EXPECT_EQ(png[phys + 16], 1) << row.why << ": unit metre";
  }
}

TEST(PdxPNG, OnlyRgbProfilesAreEmbedded) {
  const std::string rgbProfile = Profile("RGB ", 3000);
  // Only a profile whose signature says RGB is written, to match the RGB picture; a string too
  // short to hold a header is dropped as well.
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
    // The length covers the 12-byte name, terminator and method prefix plus the deflated profile,
    // so the writer's deflate output must have the same length as DeflateString's for this to
    // hold.
    EXPECT_EQ(BE32(png, iccp), 12 + deflated.size()) << "name, NUL, method, deflated profile";
    EXPECT_EQ(png.substr(iccp + 8, 12), std::string("VODIduvuzo\0\0", 12));
    // The profile data starts at +20: 8 bytes of length and type, then the 12-byte prefix.
    EXPECT_EQ(InflateString(png.substr(iccp + 20, deflated.size())), profile);
  }
}

TEST(PdxPNG, AMaskOfAnotherSizeIsScaledOntoThePicture) {
  TPDFSampleBitmap mask{5, 5, TPDFPixelLayout::Bgr, 15, {}};
  // Each mask pixel's first byte, which is blue in BGR order, is i * 10; the other two bytes are
  // 0.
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
  // A 1 × 1 picture samples mask pixel (0, 0), whose 0 inverts to 255.
  EXPECT_EQ(uint8_t(InflateString(Read(inverted.SaveToString()).AlphaPlane)[0]), 255) << "one pixel: mask (0, 0)";
}

TEST(PdxPNG, ReaderSplitsRgbaIntoPlanesAndPassesOpaqueDataThrough) {
  const TPDFSampleBitmap picture = Picture(4, 3);
  TPNGWriter plain(picture);
  const std::string plainPng = plain.SaveToString();
  const TPNGReader through = Read(plainPng);
  EXPECT_TRUE(through.PassedThrough);
  // Opaque RGB needs no splitting, so the colour plane is the file's IDAT data, untouched.
  EXPECT_EQ(through.ColorPlane, through.CompressedData) << "still deflated and filtered";
  EXPECT_EQ(through.ColorDepth, 8u);
  // The writer's 1 pixel a metre, used when no DPI is set, reads back as 0 DPI.
  EXPECT_EQ(through.DpiX, 0u) << "pHYs of 1 pixel a metre";

  TPNGWriter masked(picture);
  // Using the picture as its own mask makes the file RGBA, which the reader must split.
  masked.SetAlphaMask(&picture, false);
  masked.SetDPI(72);
  const TPNGReader split = Read(masked.SaveToString());
  EXPECT_FALSE(split.PassedThrough);
  EXPECT_EQ(split.DpiX, 72u) << "2835 pixels a metre";
  const std::string color = InflateString(split.ColorPlane), alpha = InflateString(split.AlphaPlane);
  // 12 pixels give 36 colour bytes and 12 alpha bytes, so the decoded planes hold no filter bytes,
  // unlike the passed-through data.
  ASSERT_EQ(color.size(), 36u);
  ASSERT_EQ(alpha.size(), 12u);
  for (size_t i = 0; i < 12; ++i) {
    // The colour plane is RGB, so red is the source's third BGR byte.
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
  // Positions count from the stream's start, prefix included. The palette position points at the
  // PLTE data past its 8 bytes of length and type, while the other two point at their chunk's
  // length field.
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
  // The width's high byte sits at offset 16, so width 3 becomes 0x7f000003.
  std::string wide = good;
  wide[16] = '\x7f';  // past the image limits
  // Offset 28 is the IHDR interlace byte: width at 16 to 19, height at 20 to 23, then depth,
  // colour type, compression and filter method.
  std::string adam = good;
  adam[28] = 1;  // interlaced, but the data is not: short passes read as 255
  TPNGWriter masked(Picture(3, 3));
  masked.SetAlphaMask(&wideMask, false);
  std::string wideAlpha = masked.SaveToString();
  // The same widening on the RGBA file, which would have to be decoded to split its planes.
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
  // The signature and the IHDR chunk take 33 bytes, so the 40-byte cut keeps only the header. A
  // passed-through 3 × 3 RGB plane inflates to 3 rows of 1 + 9 bytes, which is 30, while the
  // decoded interlace case gives 27 unfiltered bytes.
  for (const auto& row : rows) {
    const TPNGReader reader = Read(row.file);
    EXPECT_EQ(reader.Width, row.width) << row.why;
    EXPECT_EQ(InflateString(reader.ColorPlane).size(), row.colorBytes) << row.why;
  }
}

// The budget counts samples, and is checked before the picture is made: a
// few hundred bytes announcing a gigabyte of samples cost nothing.
TEST(PdxPNG, PicturesPastTheSampleBudgetAreRefused) {
  // One filtered RGBA row of 16384 pixels; every file below gets only this row, however many the
  // header claims.
  const std::string oneRow = RgbaRows(16384, 1).Filtered;
  struct Row {
    std::string file;
    uint32_t width;
    bool decoded;
    const char* why;
  } rows[] = {{orvtest::ReadFile(orvtest::SourceDir() / "fuzz/regressions/PdxPNG/announcing-5133x36359-rgba16.png"),
               5133, false, "440 bytes announcing 746 million 16-bit samples"},
              {PngOf(16384, 4096, 8, 6, false, oneRow), 16384, true, "RGBA of exactly the budget's samples"},
              {PngOf(16384, 4097, 8, 6, false, oneRow), 16384, false, "a row more"},
              {PngOf(8192, 16385, 16, 4, true, oneRow), 8192, false, "grey and alpha, interlaced"}};
  // 16384 × 4096 × 4 = 268435456 samples is accepted. 4097 rows, or 8192 × 16385 × 2 = 268451840,
  // goes past that, and the stored file's 5133 × 36359 × 4 is about 746 million. A refused picture
  // leaves both planes empty.
  for (const Row& row : rows) {
    const TPNGReader reader = Read(row.file);
    EXPECT_EQ(reader.Width, row.width) << row.why;
    EXPECT_EQ(!reader.ColorPlane.empty(), row.decoded) << row.why;
    EXPECT_EQ(!reader.AlphaPlane.empty(), row.decoded) << row.why;
  }
}

// A row the data is too short for is white in both planes, and so is every
// row after it, in every pass.
TEST(PdxPNG, RowsPastTheDataAreWhite) {
  const TRgbaRows two = RgbaRows(3, 2), tall = RgbaRows(300, 2);
  const auto white = [](size_t bytes) { return std::string(bytes, '\xff'); };
  // 16-bit RGBA, one row of two pixels: red, green, blue and alpha high bytes
  // 1 to 8, low bytes 0x80.
  std::string wide("\0", 1);
  // Each channel gets its high byte, then 0x80, so reducing to 8 bits keeps 1 to 8 and drops every
  // low byte.
  for (char high = 1; high <= 8; ++high) wide += {high, '\x80'};
  struct Row {
    std::string file;
    bool reduce;
    std::string color, alpha;
    const char* why;
  } rows[] = {
      {PngOf(3, 4, 8, 6, false, two.Filtered + std::string("\0\1\2", 3)), false, two.Color + white(18),
       two.Alpha + white(6), "two rows and part of a third"},
      {PngOf(300, 2000, 8, 6, false, tall.Filtered), false, tall.Color + white(900 * 1998),
       tall.Alpha + white(300 * 1998), "two rows of two thousand"},
      {PngOf(2, 3, 16, 6, false, wide), true, std::string("\1\2\3\5\6\7") + white(12), "\4\x08" + white(4),
       "16 bits reduced to their high bytes"},
      {PngOf(8, 8, 8, 4, true, std::string("\0\x11\x22", 3)), false, "\x11" + white(63), "\x22" + white(63),
       "interlaced, the first pass only"},
      {PngOf(3, 2, 1, 0, true, std::string("\0\0", 2)), false, "\x60\xe0", "",
       "one bit interlaced: pixel (0, 0) black, the rest white, padding clear"}};
  // Traced: three pixels a row leave 2 × 3 × 3 = 18 white colour bytes; the 16-bit row gives RGB 1
  // 2 3 and 5 6 7 with alpha 4 and 8; the first Adam7 pass holds only pixel (0, 0) of an 8 × 8
  // image; the one-bit rows pack as 0110 0000 and 1110 0000 with the padding bits left 0, and grey
  // without alpha gives no alpha plane.
  for (const Row& row : rows) {
    const TPNGReader reader = Read(row.file, false, row.reduce);
    EXPECT_TRUE(InflateString(reader.ColorPlane) == row.color) << row.why;
    EXPECT_TRUE(InflateString(reader.AlphaPlane) == row.alpha) << row.why;
  }
}

}  // namespace
}  // namespace orv::pdx

// Renames the fuzzer entry point so its source compiles here as an ordinary function the replay
// test can call; the #undef frees the name afterwards.
#define LLVMFuzzerTestOneInput PdxPNGFuzzOne
#include "../../fuzz/PdxPNG_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

namespace orv::pdx {
namespace {

TEST(PdxPNG, FuzzSeedsAndRegressionsReplayWithoutFault) {
  // Passes the renamed entry point to the replay helper, whose result must be at least 4.
  EXPECT_GE(orvtest::ReplayFuzzInputs("PdxPNG", PdxPNGFuzzOne), 4);
}

}  // namespace
}  // namespace orv::pdx
