// Pictures in the colour spaces the decoder converts (Separation, DeviceN,
// Lab, Indexed over those, 16-bit and inverted CMYK and DeviceN samples,
// inline ones naming a resource space or whose filtered data holds "EI",
// JPEG data
// in a Separation space, ICC profiles other than sRGB), grey JPEG data, a
// JBIG2 halftone with skipped cells, JBIG2 pages with a failing segment, a
// huge picture drawn tiny and stencils of fine strokes drawn small, drawn
// through the facade against the peers' pixels.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <string>
#include <string_view>
#include <vector>

#include "CalculatorPrograms.h"
#include "ColorProfiles.h"
#include "Jbig2Pictures.h"
#include "Jbig2SymbolEncoder.h"
#include "LibtiffFax.h"
#include "PageFixture.h"
#include "PdfFixture.h"
#include "PeerRendering.h"
#include "PixelCompare.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace {

// Which peers a page is held to; a page held to one is checked to be one
// the other draws differently.
enum class TPeers { Both, PdftoppmOnly, MutoolOnly };

struct TImagePage {
  std::string name;
  std::string content;
  std::string objects;
  TPeers peers = TPeers::Both;
  std::string mediaBox = "[0 0 200 150]";
};

constexpr int kSide = 8;

// An image XObject of w × h samples, the bytes given by value(i), as hex.
template <typename F>
std::string ImageObject(int number, const std::string& entries, int bytes, F value) {
  std::string samples;
  for (int i = 0; i < bytes; ++i) samples += static_cast<char>(value(i) & 0xFF);
  return orvtest::StreamObject(number, "/Type /XObject /Subtype /Image " + entries + " /Filter /ASCIIHexDecode",
                               orvtest::HexData(samples));
}

std::string SquareImage(int number, const std::string& space, int components, int bits = 8) {
  const int bytes = kSide * kSide * components * bits / 8;
  return ImageObject(number,
                     "/Width " + std::to_string(kSide) + " /Height " + std::to_string(kSide) +
                         " /BitsPerComponent " + std::to_string(bits) + " /ColorSpace " + space,
                     bytes, [components, bits](int i) {
                       if (bits < 8) return i * 57;  // packed indices of every value
                       // 16 bits: the high byte as at 8, a low byte that
                       // only nudges it.
                       if (bits == 16 && i % 2 == 1) return 0x80;
                       if (bits == 16) i /= 2;
                       const int pixel = i / components, channel = i % components;
                       // Rows step the first channel, columns the others, within
                       // what every space here shows in gamut.
                       return channel == 0 ? pixel * 4 : 96 + (pixel % kSide) * 8 + channel * 4;
                     });
}

// Tint 0 white, tint 1 a full red, through the RGB alternate.
constexpr std::string_view kRedSpot =
    "[/Separation /Spot /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [0.9 0.1 0.1] /N 1 >>]";
// Two colorants: cyan-like and magenta-like amounts through a calculator.
constexpr std::string_view kTwoInks = "[/DeviceN [/InkA /InkB] /DeviceRGB 6 0 R]";
const std::string kTwoInksFunction = orvtest::StreamObject(
    6, "/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1]", "{ 1 exch sub exch 1 exch sub exch 0.8 }");
const std::string kUnreadableTint = orvtest::StreamObject(6, "/FunctionType 4 /Domain [0 1 0 1]", "{ 0 0 0 }");
constexpr std::string_view kLab = "[/Lab << /WhitePoint [0.9505 1 1.089] /Range [-100 100 -100 100] >>]";

// A 16 × 16 grey JPEG of flat 8 × 8 blocks, so decoders agree on it.
std::string GreyJpeg() {
  std::string pgm = "P5\n16 16\n255\n";
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) pgm += static_cast<char>((x / 8 + 2 * (y / 8)) * 80);
  const auto dir = orvtest::ProcessScratchDir();
  orvtest::WriteFile(dir / "spot.pgm", pgm);
  orvtest::Run({"cjpeg", "-grayscale", "-quality", "95", "-outfile", (dir / "spot.jpg").string(),
                (dir / "spot.pgm").string()});
  return orvtest::ReadFile(dir / "spot.jpg");
}

// A 64 × 48 JBIG2 page of one halftone with skipping: the grid starts 12
// pixels left of the region and runs past its right and bottom edges, so
// its first column and last row are skipped, while its first row and its
// second and last columns (partly visible) are drawn.
std::string HalftoneWithSkip() {
  using namespace orvtest::jbig2;
  constexpr int32_t kPage[2] = {64, 48}, kPattern = 8;
  std::vector<TBitmap> patterns(4, TBitmap(kPattern, kPattern));
  for (int32_t y = 0; y < kPattern; ++y)
    for (int32_t x = 0; x < kPattern; ++x) {
      patterns[1].Set(x, y, x < kPattern / 2);
      patterns[2].Set(x, y, y < kPattern / 2);
      patterns[3].Set(x, y, 1);
    }
  const THalftoneGrid grid{10, 7, -12 * 256, 0, kPattern * 256, 0};
  TBitmap skip(static_cast<int32_t>(grid.width), static_cast<int32_t>(grid.height));
  std::vector<uint32_t> gray;
  for (int32_t mg = 0; mg < skip.height; ++mg)
    for (int32_t ng = 0; ng < skip.width; ++ng) {
      const int32_t x = (grid.x + ng * grid.rx) >> 8, y = (grid.y + mg * grid.rx) >> 8;
      const bool outside = x + kPattern <= 0 || x >= kPage[0] || y + kPattern <= 0 || y >= kPage[1];
      skip.Set(ng, mg, outside);
      gray.push_back(outside ? 0 : static_cast<uint32_t>(mg + 2 * ng + 1) % 4);
    }
  const std::string data = HalftoneRegionData(grid, gray, 2, 0, false, 0, &skip);
  TSegmentWriter writer;
  writer.PageInformation(kPage[0], kPage[1], 0);
  writer.Segment(16, PatternDictionaryData(patterns, 0, false));
  writer.RegionOfSize(22, kPage[0], kPage[1], 0, 0, 0, static_cast<uint8_t>(data[0]), data.substr(1), "",
                      {writer.NextNumber() - 1});
  writer.EndOfPage();
  return writer.Data();
}

// Colours across the whole range of the first two components (no black
// ink), where a profile moves them furthest from the plain conversion.
std::string IccBasedImage(const std::string& profile, int components) {
  const std::string n = std::to_string(components);
  return ImageObject(5,
                     "/Width " + std::to_string(kSide) + " /Height " + std::to_string(kSide) +
                         " /BitsPerComponent 8 /ColorSpace [/ICCBased 6 0 R]",
                     kSide * kSide * components,
                     [components](int i) {
                       const int pixel = i / components, channel = i % components;
                       if (channel == 0) return pixel * 4;
                       if (channel == 1) return (pixel % kSide) * 36;
                       return channel == 2 ? 255 - pixel * 4 : 0;
                     }) +
         orvtest::StreamObject(6, "/N " + n + " /Filter /ASCIIHexDecode", orvtest::HexData(profile));
}

std::string Jbig2Image(const std::string& data) {
  return orvtest::StreamObject(5,
                               "/Type /XObject /Subtype /Image /Width 64 /Height 48 /BitsPerComponent 1 "
                               "/ColorSpace /DeviceGray /Filter [/ASCIIHexDecode /JBIG2Decode]",
                               orvtest::HexData(data));
}

// A white one-bit picture of 16384 × 16384 drawn over a page of 3 × 3
// points: each device pixel averages some 30 million of its pixels.
std::string HugeWhitePicture() {
  constexpr int kHugeSide = 16384;
  const std::string side = std::to_string(kHugeSide);
  return orvtest::FlateImageObject(
      5, "/Width " + side + " /Height " + side + " /BitsPerComponent 1 /ColorSpace /DeviceGray",
      std::string(size_t{kHugeSide} / 8 * kHugeSide, '\xFF'));
}

// One-bit rows (1 for black) of strokes finer than the pixels they are
// drawn on: lines on an 8-pixel grid in the upper half, a checker of single
// pixels in the lower. Averaged they are greys; sampled a pixel a cell,
// lines or blanks.
constexpr int kFineSide = 800;
std::string FineStrokes() {
  constexpr int kRowBytes = kFineSide / 8;
  std::string rows(size_t{kRowBytes} * kFineSide, '\0');
  for (int y = 0; y < kFineSide; ++y)
    for (int x = 0; x < kFineSide; ++x)
      if (y < kFineSide / 2 ? x % 8 == 0 || y % 8 == 3 : (x + y) % 2 == 0)
        rows[static_cast<size_t>(y * kRowBytes + x / 8)] |= static_cast<char>(0x80 >> (x % 8));
  return rows;
}

// The strokes as a Group 4 stencil (black paints).
std::string FaxStencil() {
  const std::string side = std::to_string(kFineSide);
  const orvtest::TLibtiffFax fax = orvtest::LibtiffFax(orvtest::ProcessScratchDir() / "strokes.tif", FineStrokes(),
                                                       kFineSide, kFineSide, COMPRESSION_CCITTFAX4);
  return orvtest::StreamObject(5,
                               "/Type /XObject /Subtype /Image /Width " + side + " /Height " + side +
                                   " /ImageMask true /Filter [/ASCIIHexDecode /CCITTFaxDecode] /DecodeParms "
                                   "[null << /K -1 /Columns " + side + " /Rows " + side + " >>]",
                               orvtest::HexData(fax.raw));
}

// The strokes as an inline stencil of deflated samples (1 paints).
std::string InlineStencil() {
  const std::string side = std::to_string(kFineSide);
  return "BI /W " + side + " /H " + side + " /IM true /D [1 0] /F /Fl ID " + orvtest::Deflated(FineStrokes()) + " EI";
}

// 8 × 8 RGB samples, red over blue, whose fourth row starts with the bytes
// "EI ": past the size of one sample a pixel, inside that of three.
std::string RedOverBlueHoldingEI() {
  std::string samples;
  const std::string red("\xFF\0\0", 3), blue("\0\0\xFF", 3);
  for (int pixel = 0; pixel < kSide * kSide; ++pixel) samples += pixel < kSide * kSide / 2 ? red : blue;
  samples.replace(3 * kSide * 3, 3, "EI ");
  return samples;
}

// Run-length data of literal runs only, then its end-of-data byte.
std::string RunLengthLiterals(std::string_view data) {
  constexpr size_t kLongestRun = 128;
  std::string out;
  for (size_t at = 0; at < data.size(); at += kLongestRun) {
    const std::string_view run = data.substr(at, kLongestRun);
    out += static_cast<char>(run.size() - 1);
    out += run;
  }
  return out + '\x80';
}

// The grey JPEG with a comment segment holding "EI " after its start.
std::string GreyJpegHoldingEI() {
  using namespace std::string_literals;
  return GreyJpeg().insert(2, "\xFF\xFE\x00\x05" "EI "s);
}

// The grey JPEG with a comment segment holding "EI " just before its scan,
// after its tables, which take more bytes than its samples.
std::string GreyJpegHoldingEILate() {
  using namespace std::string_literals;
  std::string jpeg = GreyJpeg();
  return jpeg.insert(jpeg.find("\xFF\xDA"), "\xFF\xFE\x00\x05" "EI "s);
}

// 3 × 40 RGB at 4 bits, red rows over green ones: 5 bytes a row (the row's
// nine samples, then padding), 200 in all.
std::string FourBitRgbRows() {
  std::string samples;
  const std::string red("\xF0\x0F\x00\xF0\x00", 5), green("\x0F\x00\xF0\x0F\x00", 5);
  for (int row = 0; row < 40; ++row) samples += row < 20 ? red : green;
  return samples;
}

std::vector<TImagePage> Pages() {
  using orvtest::jbig2::SquareThenFailingSegment;
  using orvtest::jbig2::TFailingSegment;
  const std::string jbig2 = HalftoneWithSkip();
  const std::string jpeg = GreyJpeg();
  const std::string draw = "q 160 0 0 120 20 15 cm /Im1 Do Q";
  return {
      {"separation", draw, SquareImage(5, std::string(kRedSpot), 1)},
      {"devicen", draw, SquareImage(5, std::string(kTwoInks), 2) + kTwoInksFunction},
      // mutool, built without colour management here, draws Lab far off.
      {"lab", draw, SquareImage(5, std::string(kLab), 3), TPeers::PdftoppmOnly},
      // mutool here applies no profile either.
      {"icc-wide-gamut-rgb", draw, IccBasedImage(orvtest::WideGamutRgbProfile(), 3), TPeers::PdftoppmOnly},
      {"icc-ink-cmyk", draw, IccBasedImage(orvtest::InkCmykProfile(), 4), TPeers::PdftoppmOnly},
      // A profile that does not load leaves the samples to the alternate.
      {"icc-damaged-profile", draw, IccBasedImage(orvtest::WideGamutRgbProfile().substr(0, 200), 3)},
      // 16-bit samples and /Decode pairs [1 0] in CMYK and DeviceN spaces,
      // which draw as the other spaces do. mutool, without colour
      // management here, converts CMYK plainly.
      {"cmyk-16-bit", draw, SquareImage(5, "/DeviceCMYK", 4, 16), TPeers::PdftoppmOnly},
      {"cmyk-inverted-decode", draw, SquareImage(5, "/DeviceCMYK /Decode [1 0 1 0 1 0 1 0]", 4),
       TPeers::PdftoppmOnly},
      {"devicen-16-bit", draw, SquareImage(5, std::string(kTwoInks), 2, 16) + kTwoInksFunction},
      {"devicen-first-ink-inverted", draw,
       SquareImage(5, std::string(kTwoInks) + " /Decode [1 0 0 1]", 2) + kTwoInksFunction},
      {"indexed-devicen", draw,
       SquareImage(5, "[/Indexed " + std::string(kTwoInks) + " 3 <00FF FF00 8040 FFFF>]", 1, 2) + kTwoInksFunction},
      {"indexed-separation", draw, SquareImage(5, "[/Indexed " + std::string(kRedSpot) + " 3 <00 55 AA FF>]", 1, 2)},
      // 4096 colours through a 6 KB program: each colour a run of it.
      {"devicen-long-calculator", draw,
       ImageObject(5, "/Width 64 /Height 64 /BitsPerComponent 8 /ColorSpace " + std::string(kTwoInks), 64 * 64 * 2,
                   [](int i) { return i % 2 == 0 ? i / 2 % 64 * 4 : i / 128 * 4; }) +
           orvtest::StreamObject(6, "/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1]",
                                 orvtest::LongCalculatorProgram(6144, "1 exch sub exch 1 exch sub exch 0.8"))},
      // 82,944 colours, more than are converted one by one: the rest are
      // read off a grid of converted ones. mutool here draws its colours
      // far off.
      {"devicen-three-inks-many-colours", draw,
       orvtest::InkRampsPicture(3, orvtest::kThreeInksSquared),
       TPeers::PdftoppmOnly},
      // Four colours of nine inks over more pixels than there are exact
      // conversions: each colour converted once, all of them exact, where a
      // coarse grid would misread the steep transform. mutool here draws
      // them far off.
      {"devicen-nine-inks-four-colours", draw,
       orvtest::NineInkQuartersPicture(orvtest::kNineInksSteep),
       TPeers::PdftoppmOnly},
      // Tint transforms that cannot be read (calculators without a Range):
      // pdftoppm draws nothing; mutool here draws greys or black.
      {"separation-unreadable-tint", draw,
       SquareImage(5, "[/Separation /Spot /DeviceRGB 6 0 R]", 1) + kUnreadableTint, TPeers::PdftoppmOnly},
      {"devicen-unreadable-tint", draw,
       SquareImage(5, "[/DeviceN [/InkA /InkB] /DeviceRGB 6 0 R]", 2) + kUnreadableTint, TPeers::PdftoppmOnly},
      {"indexed-devicen-unreadable-tint", draw,
       SquareImage(5, "[/Indexed [/DeviceN [/InkA /InkB] /DeviceRGB 6 0 R] 3 <00FF FF00 8040 FFFF>]", 1, 2) +
           kUnreadableTint,
       TPeers::PdftoppmOnly},
      {"inline-resource-spaces",
       "q 80 0 0 60 10 80 cm BI /W 4 /H 2 /CS /CS0 /BPC 8 /F /AHx ID 00010203 03020100> EI Q "
       "q 80 0 0 60 110 10 cm BI /W 4 /H 2 /CS /CS1 /BPC 8 /F /AHx ID 00508FFF FF8F5000> EI Q",
       ""},
      // A resource that names a device space: a grey ramp, not RGB.
      {"inline-resource-names-device-grey",
       "q 160 0 0 120 20 15 cm BI /W 4 /H 4 /CS /CS2 /BPC 8 /F /AHx ID "
       "0050A0FF 0050A0FF 0050A0FF 0050A0FF> EI Q",
       ""},
      // The inline picture's size counts the three samples of its named
      // ICC space, so the "EI " inside its samples does not end it.
      {"inline-icc-space-holding-ei",
       "q 160 0 0 120 20 15 cm BI /W 8 /H 8 /CS /CS3 /BPC 8 ID " + RedOverBlueHoldingEI() + " EI Q",
       orvtest::StreamObject(7, "/N 3 /Filter /ASCIIHexDecode",
                             orvtest::HexData(orvtest::WideGamutRgbProfile().substr(0, 200)))},
      // Below 8 bits a row packs all its samples: the search for the end
      // starts at 200 bytes, not 240, and the 1 × 1 picture after it draws.
      {"inline-four-bit-rgb-then-another",
       "q 80 0 0 120 20 15 cm BI /W 3 /H 40 /CS /RGB /BPC 4 ID " + FourBitRgbRows() +
           "\nEI Q q 60 0 0 60 120 40 cm BI /W 1 /H 1 /CS /RGB /BPC 8 ID 00\xC0 EI Q",
       ""},
      // ASCII85 data, alone or before another filter, ends at its "~>",
      // though a line of it ends in "EI".
      {"inline-ascii85-lines-ending-in-ei",
       "q 80 0 0 60 10 80 cm BI /W 4 /H 2 /CS /RGB /BPC 8 /F /A85 ID rr<'!abcEI\n!!*$!rr<'!!<3$!rr<'!~> EI Q "
       "q 80 0 0 60 110 10 cm BI /W 4 /H 2 /CS /RGB /BPC 8 /F [/A85 /RL] ID (]OI8abcEI\n!!*$!rr<'!!<3$!rr<'!!.Y~> "
       "EI Q",
       ""},
      // Data that holds "EI " ends where its filter says, and the small
      // green picture after it is drawn.
      {"inline-run-length-holding-ei",
       "q 160 0 0 120 20 15 cm BI /W 8 /H 8 /CS /RGB /BPC 8 /F /RL ID " + RunLengthLiterals(RedOverBlueHoldingEI()) +
           " EI Q q 40 0 0 30 150 100 cm BI /W 1 /H 1 /CS /RGB /BPC 8 ID \x10\xC0\x10 EI Q",
       ""},
      {"inline-dct-array-holding-ei",
       "q 160 0 0 120 20 15 cm BI /W 16 /H 16 /CS /G /BPC 8 /F [/DCT] ID " + GreyJpegHoldingEI() +
           " EI Q q 40 0 0 30 150 100 cm BI /W 1 /H 1 /CS /RGB /BPC 8 ID \x10\xC0\x10 EI Q",
       ""},
      // Flate before another filter: its stored blocks hold the "EI " of
      // the data under them, and the data ends with the deflate stream.
      {"inline-flate-run-length-holding-ei",
       "q 160 0 0 120 20 15 cm BI /W 8 /H 8 /CS /RGB /BPC 8 /F [/Fl /RL] ID " +
           orvtest::Deflated(RunLengthLiterals(RedOverBlueHoldingEI()), orvtest::TDeflateLevel::Stored) +
           " EI Q q 40 0 0 30 150 100 cm BI /W 1 /H 1 /CS /RGB /BPC 8 ID \x10\xC0\x10 EI Q",
       ""},
      {"inline-flate-dct-holding-ei",
       "q 160 0 0 120 20 15 cm BI /W 16 /H 16 /CS /G /BPC 8 /F [/FlateDecode /DCT] ID " +
           orvtest::Deflated(GreyJpegHoldingEI(), orvtest::TDeflateLevel::Stored) +
           " EI Q q 40 0 0 30 150 100 cm BI /W 1 /H 1 /CS /RGB /BPC 8 ID \x10\xC0\x10 EI Q",
       ""},
      // Run-length data before JPEG data yields more bytes than the
      // samples take; its comment holding "EI " comes after as many.
      {"inline-run-length-dct-holding-ei-late",
       "q 160 0 0 120 20 15 cm BI /W 16 /H 16 /CS /G /BPC 8 /F [/RL /DCT] ID " +
           RunLengthLiterals(GreyJpegHoldingEILate()) +
           " EI Q q 40 0 0 30 150 100 cm BI /W 1 /H 1 /CS /RGB /BPC 8 ID \x10\xC0\x10 EI Q",
       ""},
      {"jpeg-separation", draw,
       orvtest::StreamObject(5,
                             "/Type /XObject /Subtype /Image /Width 16 /Height 16 /BitsPerComponent 8 "
                             "/ColorSpace " + std::string(kRedSpot) + " /Filter [/ASCIIHexDecode /DCTDecode]",
                             orvtest::HexData(jpeg))},
      // Twice its size on whole pixels: the bits stay sharp in every renderer.
      {"jbig2-halftone-skip", "q 128 0 0 96 36 27 cm /Im1 Do Q",
       orvtest::StreamObject(5,
                             "/Type /XObject /Subtype /Image /Width 64 /Height 48 /BitsPerComponent 1 "
                             "/ColorSpace /DeviceGray /Filter [/ASCIIHexDecode /JBIG2Decode]",
                             orvtest::HexData(jbig2)),
       // pdftoppm adds the pattern width to the cell's position before
       // shifting it to pixels, skips the first row and loses its place.
       TPeers::MutoolOnly},
      // A segment that fails after a region: the region is still drawn, as
      // pdftoppm and jbig2dec draw it; mutool here paints the whole
      // picture black.
      {"jbig2-text-region-without-dictionary", "q 128 0 0 96 36 27 cm /Im1 Do Q",
       Jbig2Image(SquareThenFailingSegment(TFailingSegment::TextRegionWithoutDictionary)), TPeers::PdftoppmOnly},
      {"jbig2-short-end-of-stripe", "q 128 0 0 96 36 27 cm /Im1 Do Q",
       Jbig2Image(SquareThenFailingSegment(TFailingSegment::ShortEndOfStripe)), TPeers::PdftoppmOnly},
      // pdftoppm draws this picture black.
      {"huge-white-picture-drawn-small", "q 3 0 0 3 0 0 cm /Im1 Do Q", HugeWhitePicture(), TPeers::MutoolOnly,
       "[0 0 3 3]"},
      // Stencils drawn an eighth of their size, from fax bits and from
      // inline samples: each device pixel shows the share of its cell
      // painted.
      {"fax-stencil-drawn-small", "0 0 0.5 rg q 100 0 0 100 0 0 cm /Im1 Do Q", FaxStencil(), TPeers::Both,
       "[0 0 100 100]"},
      {"inline-stencil-drawn-small", "0 0 0.5 rg q 100 0 0 100 0 0 cm " + InlineStencil() + " Q", "", TPeers::Both,
       "[0 0 100 100]"},
  };
}

std::string PageEntries(const TImagePage& page) {
  return "/MediaBox " + page.mediaBox +
         " /Resources << /XObject << /Im1 5 0 R >> /ColorSpace << "
         "/CS0 [/Indexed /DeviceRGB 3 <FF0000 00A000 0000FF 202020>] /CS1 " +
         std::string(kRedSpot) + " /CS2 /DeviceGray /CS3 [/ICCBased 7 0 R] >> >>";
}

bool HeldTo(const TImagePage& page, std::string_view tool) {
  if (page.peers == TPeers::PdftoppmOnly) return tool == "pdftoppm";
  if (page.peers == TPeers::MutoolOnly) return tool == "mutool";
  return true;
}

TEST(ImageSpacePagesMatchPeers, WithinTheRenderTolerance) {
  for (const char* tool : {"pdftoppm", "mutool", "cjpeg"})
    if (!orvtest::HaveTool(tool)) GTEST_SKIP() << tool << " missing";
  const std::vector<TImagePage> pages = Pages();
  const auto dir = orvtest::ScratchDir();
  for (const TImagePage& page : pages) {
    SCOPED_TRACE(page.name);
    const auto pdf = dir / (page.name + ".pdf");
    orvtest::WriteFile(pdf, orvtest::PagePdf(PageEntries(page), page.content, page.objects));
    const orvtest::RgbImage ours = orvtest::FacadePicture(pdf, 72);
    if (page.peers != TPeers::Both) {
      EXPECT_TRUE(orvtest::PeersDisagree(pdf, 72)) << "else hold the page to both";
    }
    for (const char* tool : {"pdftoppm", "mutool"})
      if (HeldTo(page, tool)) orvtest::ExpectMatchesPeer(ours, tool, pdf, 72, page.name);
  }
}

// Some producers name inline JPEG data /JPEGDecode, which the peers do not
// know: the page is drawn as the peers draw it named /DCT.
TEST(InlineJpegPictures, JpegDecodeNameDrawsAsDct) {
  for (const char* tool : {"pdftoppm", "mutool", "cjpeg"})
    if (!orvtest::HaveTool(tool)) GTEST_SKIP() << tool << " missing";
  const auto dir = orvtest::ScratchDir();
  const std::string jpeg = GreyJpeg();
  auto page = [&](const std::string& filter) {
    const auto pdf = dir / ("inline-" + filter + ".pdf");
    orvtest::WriteFile(pdf, orvtest::PagePdf("/MediaBox [0 0 200 150]",
                                             "0 1 0 rg 0 0 200 150 re f q 160 0 0 120 20 15 cm BI /W 16 /H 16 "
                                             "/CS /G /BPC 8 /F /" + filter + " ID " + jpeg + " EI Q"));
    return pdf;
  };
  const orvtest::RgbImage ours = orvtest::FacadePicture(page("JPEGDecode"), 72);
  for (const char* tool : {"pdftoppm", "mutool"}) orvtest::ExpectMatchesPeer(ours, tool, page("DCT"), 72, tool);
}

// Every grey value once, in flat 8 × 8 blocks that decode exactly.
std::string EveryGreyJpeg() {
  constexpr int kSideBlocks = 16, kBlock = 8, kPixels = kSideBlocks * kBlock;
  std::string pgm = "P5\n" + std::to_string(kPixels) + " " + std::to_string(kPixels) + "\n255\n";
  for (int y = 0; y < kPixels; ++y)
    for (int x = 0; x < kPixels; ++x) pgm += static_cast<char>(y / kBlock * kSideBlocks + x / kBlock);
  const auto dir = orvtest::ProcessScratchDir();
  orvtest::WriteFile(dir / "every-grey.pgm", pgm);
  orvtest::Run({"cjpeg", "-grayscale", "-quality", "100", "-outfile", (dir / "every-grey.jpg").string(),
                (dir / "every-grey.pgm").string()});
  return orvtest::ReadFile(dir / "every-grey.jpg");
}

// The codec quantises grey output to 236 levels, dithering the values
// between them: drawn one pixel a device pixel, the page holds only those
// levels, and still looks like the peers' unquantised page.
TEST(GreyJpegPictures, DrawInTheCodecsLevelsLikeThePeers) {
  for (const char* tool : {"pdftoppm", "mutool", "cjpeg"})
    if (!orvtest::HaveTool(tool)) GTEST_SKIP() << tool << " missing";
  const auto pdf = orvtest::ScratchDir() / "every-grey.pdf";
  orvtest::WriteFile(pdf, orvtest::PagePdf("/MediaBox [0 0 128 128] /Resources << /XObject << /Im1 5 0 R >> >>",
                                           "q 128 0 0 128 0 0 cm /Im1 Do Q",
                                           orvtest::StreamObject(5,
                                                                 "/Type /XObject /Subtype /Image /Width 128 "
                                                                 "/Height 128 /BitsPerComponent 8 /ColorSpace "
                                                                 "/DeviceGray /Filter [/ASCIIHexDecode /DCTDecode]",
                                                                 orvtest::HexData(EveryGreyJpeg()))));
  std::vector<bool> level(256, false);
  constexpr int kLevels = 236;
  for (int j = 0; j < kLevels; ++j) level[(j * 255 + (kLevels - 1) / 2) / (kLevels - 1)] = true;
  const orvtest::RgbImage ours = orvtest::FacadePicture(pdf, 72);
  ASSERT_EQ(ours.width, 128);
  int offLevel = 0;
  for (const uint8_t value : ours.rgb) offLevel += !level[value];
  EXPECT_EQ(offLevel, 0) << "samples between the codec's grey levels";
  for (const char* tool : {"pdftoppm", "mutool"}) {
    const orvtest::PixelDifference difference = orvtest::ComparePixels(ours, orvtest::PeerPicture(tool, pdf, 72));
    std::cout << "grey JPEG vs " << tool << ": MAE " << difference.meanAbsoluteError << "\n";
    EXPECT_TRUE(orvtest::MatchesReference(difference)) << tool;
  }
}

}  // namespace
