/*
 * Tests of the PDF image decoder. Each test builds a one-page document whose image is stream
 * object 5 and loads the decoder from that stream. It then checks the decoder's bitmap, mask
 * fields, encoded output or raw data. The cases cover colour spaces and filters read from the
 * dictionary, soft masks, masks and colour keys, read hooks, oversized images, PNG and stencil
 * output, capped decompression and reduced decoding in bands. The fuzz target is compiled in under
 * another name so that its saved inputs can be replayed here.
 */
#include "PdxImageDecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FuzzReplay.h"
#include "GpPngCodec.h"
#include "LzwLiterals.h"
#include "PdfFixture.h"
#include "PdxDocument.h"
#include "PdxFlate.h"

// Renaming the entry point before the include makes the fuzz source define PdxImageDecoderFuzzOne,
// which the replay test calls; the undef keeps the rename from reaching later code.
#define LLVMFuzzerTestOneInput PdxImageDecoderFuzzOne
#include "../../fuzz/PdxImageDecoder_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

namespace orv::pdx {
namespace {

// Decodes image object 5 of a one-page PDF; extra objects follow from 6.
// The decoder keeps its bitmap unless encoded is asked for.
struct Decoded {
  // Members are destroyed in reverse order, so the document, declared first, outlives the decoder.
  TPDFDocument document;
  TPDFImageDecoder decoder;
};

// ASSERT macros need a void function, so this reports failure by returning early; every caller
// wraps it in ASSERT_NO_FATAL_FAILURE so a failed open or lookup stops the test.
void Decode(std::string_view entries, std::string_view data, std::string_view extra, Decoded& out,
            bool encoded = false) {
  // The flag is inverted. The default (false) sets EncodedOutput, and the tests then see the
  // bitmap kept with EncodedKind None. Passing true clears it, and an unmasked RGB picture then
  // comes back as PNG with no bitmap.
  out.decoder.EncodedOutput = !encoded;
  // The extra objects are appended after object 5, so references such as 6 0 R in the image
  // entries resolve.
  const std::string pdf = orvtest::MakeSimplePdf(
      "", "<< >>", orvtest::StreamObject(5, std::string("/Subtype /Image ") + std::string(entries), data) +
                       std::string(extra));
  ASSERT_EQ(out.document.OpenFromText(pdf, ""), TPDFOpenResult::Opened);
  auto* indObj = out.document.FindIndObj(5);
  ASSERT_TRUE(indObj);
  out.decoder.LoadFromObject(PdxCast<TPDFStream>(indObj->GetObject()));
}

// Expected pixels are written in blue, green, red order, so RGB 10 20 30 is listed as 30 20 10.
std::vector<uint8_t> Bgr(std::initializer_list<uint8_t> bytes) { return bytes; }

TEST(PdxImageDecoder, ReadsSpacesAndFiltersFromTheDictionary) {
  struct Case {
    std::string entries;
    std::string data;
    std::string extra;
    std::vector<uint8_t> expected;
    const char* why;
  };
  const std::string rgb = "/Width 1 /Height 1 /BitsPerComponent 8 ";
  // In the RunLength case, length byte 0 copies the one byte 0x40 and 0x80 ends the data. In the
  // ICC case, CMYK 0 1 0 0 gives RGB 255 0 255. Index 7 clamps to hival 1 and picks 0A0B0C.
  const Case cases[] = {
      {rgb + "/ColorSpace [/CalRGB << >>] /Filter /ASCIIHexDecode", "102030>", "", Bgr({0x30, 0x20, 0x10}),
       "a single filter name; CalRGB as DeviceRGB"},
      {rgb + "/ColorSpace [/CalGray << >>] /Filter [/RunLengthDecode]", std::string("\x00\x40\x80", 3), "", Bgr({0x40, 0x40, 0x40}),
       "CalGray as DeviceGray"},
      {rgb + "/ColorSpace [/ICCBased 6 0 R]", std::string("\x00\xFF\x00\x00", 4),
       "6 0 obj << /N 3 /Alternate /DeviceCMYK /Length 0 >> stream\n\nendstream endobj\n", Bgr({255, 0, 255}),
       "the ICC alternate wins over /N"},
      {rgb + "/ColorSpace [/ICCBased 6 0 R]", "\x20", "6 0 obj << /N 1 /Length 0 >> stream\n\nendstream endobj\n",
       Bgr({0x20, 0x20, 0x20}), "ICC without alternate: /N 1 is grey"},
      {rgb + "/ColorSpace [/Indexed /DeviceRGB 6 0 R <000000 0A0B0C>]", "\x07", "6 0 obj 1 endobj\n",
       Bgr({0x0C, 0x0B, 0x0A}), "hival by reference, index clamped to it"},
      {rgb + "/ColorSpace 6 0 R", std::string(1, '\0'), "6 0 obj [/Indexed 6 0 R 0 <FFFFFF>] endobj\n", Bgr({0, 0, 0}),
       "an Indexed base that is itself ends, black"},
      {"/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace [/Indexed /DeviceGray 99999 <102030>]", std::string("\x00\x02", 2), "",
       Bgr({0x10, 0x10, 0x10, 0x30, 0x30, 0x30}), "a huge hival: the palette is indexed as given, nothing extended"},
      {rgb + "/ColorSpace /DeviceRGB /Filter [/ASCIIHexDecode /Unknown]", "010203>", "", Bgr({3, 2, 1}),
       "an unknown filter passes the data on"},
  };
  // Each case is labelled with its why text. An ASSERT failure ends the test at that case; the
  // remaining cases are not run.
  for (const auto& c : cases) {
    Decoded decoded;
    ASSERT_NO_FATAL_FAILURE(Decode(c.entries, c.data, c.extra, decoded)) << c.why;
    ASSERT_TRUE(decoded.decoder.Ready && decoded.decoder.Bitmap) << c.why;
    EXPECT_EQ(decoded.decoder.Bitmap->Pixels, c.expected) << c.why;
  }
}

TEST(PdxImageDecoder, SoftMaskWinsOverMaskAndAColourKeyIsKept) {
  const std::string grey = "/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray ";
  const std::string mask = "6 0 obj << /Subtype /Image " + grey + "/Length 1 >> stream\n\x7F\nendstream endobj\n";
  {
    Decoded decoded;
    // The soft mask resolves, so the /Mask key is not used even though it is a valid colour key.
    ASSERT_NO_FATAL_FAILURE(Decode(grey + "/SMask 6 0 R /Mask [1 2]", "\x10", mask, decoded));
    EXPECT_EQ(decoded.decoder.MaskKind, TPDFMaskKind::SoftMask);
    ASSERT_TRUE(decoded.decoder.MaskBitmap);
    EXPECT_EQ(decoded.decoder.MaskBitmap->Pixels, Bgr({0x7F, 0x7F, 0x7F}));
  }
  {
    Decoded decoded;
    // No object 7 exists, so the soft mask fails and the decoder falls back to the /Mask array.
    ASSERT_NO_FATAL_FAILURE(Decode(grey + "/SMask 7 0 R /Mask [1 /x 2]", "\x10", "", decoded));
    // A grey key is honoured: the sample 16 lies outside [1 0], so it stays opaque.
    EXPECT_EQ(decoded.decoder.MaskKind, TPDFMaskKind::MaskImage);
    // The non-number /x is kept as 0, and all three values stay even though grey needs only one
    // pair.
    EXPECT_EQ(decoded.decoder.ColorKey, (std::vector<double>{1, 0, 2}));
    ASSERT_TRUE(decoded.decoder.MaskBitmap);
    // A 0xFF mask pixel means opaque.
    EXPECT_EQ(decoded.decoder.MaskBitmap->Pixels, Bgr({0xFF, 0xFF, 0xFF}));
  }
}

// The hooks wrap the reads of a referenced lookup stream and a referenced
// soft mask, whose decoder calls them for its own lookup; a /Mask image is
// read without them.
TEST(PdxImageDecoder, ReadHooksWrapReferencedLookupsAndSoftMasks) {
  // Builds a stream object whose /Length is taken from the data, so the parser reads exactly the
  // given bytes.
  const auto stream = [](int number, const std::string& entries, const std::string& data) {
    return std::to_string(number) + " 0 obj << " + entries + " /Length " + std::to_string(data.size()) +
           " >> stream\n" + data + "\nendstream endobj\n";
  };
  const std::string one = "/Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 ";
  // Object 6 is an RGB lookup, 7 is a soft-mask image whose Indexed lookup is object 8, and 9 is a
  // grey image used as /Mask.
  const std::string extra = stream(6, "", "\x10\x20\x30") +
                            stream(7, one + "/ColorSpace [/Indexed /DeviceGray 0 8 0 R]", std::string(1, '\0')) +
                            stream(8, "", "\x7F") + stream(9, one + "/ColorSpace /DeviceGray", "\x40");
  // In the expected text, "<n" marks the before hook and "n>" the after hook for reference n. "<7
  // <8 8> 7>" shows the soft mask's own lookup read nested inside the read of object 7.
  const struct {
    const char* entries;
    const char* expected;
    const char* why;
  } cases[] = {
      {"/ColorSpace [/Indexed /DeviceRGB 0 6 0 R] /SMask 7 0 R /Mask 9 0 R", "<6 6> <7 <8 8> 7>",
       "the lookup, then the soft mask around its own lookup"},
      {"/ColorSpace [/Indexed /DeviceRGB 0 <102030>] /Mask 9 0 R", "", "a direct lookup and a /Mask image"},
  };
  for (const auto& row : cases) {
    Decoded decoded;
    std::string events;
    // The first character of format picks the mark: '<' becomes a prefix, '>' a suffix. The events
    // string is captured by reference, so both hooks append to the same record, separated by
    // spaces.
    const auto note = [&](const char* format) {
      return [&events, format](TPDFStream* read, TPDFIndRef* reference) {
        ASSERT_TRUE(read && reference);
        events += (events.empty() ? "" : " ") + std::string(format[0] == '<' ? "<" : "") +
                  std::to_string(reference->RefNumber) + (format[0] == '>' ? ">" : "");
      };
    };
    decoded.decoder.OnBeforeStreamRead = note("<");
    decoded.decoder.OnAfterStreamRead = note(">");
    // The single zero byte is index 0, so both rows draw the lookup's 10 20 30 entry, stored as
    // BGR 30 20 10.
    ASSERT_NO_FATAL_FAILURE(Decode(std::string(row.entries) + " /BitsPerComponent 8 /Width 1 /Height 1", std::string(1, '\0'),
                                   extra, decoded));
    EXPECT_EQ(events, row.expected) << row.why;
    ASSERT_TRUE(decoded.decoder.Bitmap) << row.why;
    EXPECT_EQ(decoded.decoder.Bitmap->Pixels, Bgr({0x30, 0x20, 0x10})) << row.why;
    // A mask bitmap comes from the soft mask in the first row and from the /Mask image in the
    // second.
    ASSERT_TRUE(decoded.decoder.MaskBitmap) << row.why;
  }
}

TEST(PdxImageDecoder, IndexedColourKeyBecomesAMaskImage) {
  Decoded decoded;
  // Index 3 is past hival and clamped to 2, which has no palette entry.
  ASSERT_NO_FATAL_FAILURE(Decode("/Width 4 /Height 1 /BitsPerComponent 8 /Mask [0 1 5] "
                                 "/ColorSpace [/Indexed /DeviceRGB 2 <000000 FFFFFF>]",
                                 std::string("\x00\x01\x02\x03", 4), "", decoded));
  EXPECT_EQ(decoded.decoder.MaskKind, TPDFMaskKind::MaskImage);
  ASSERT_TRUE(decoded.decoder.MaskBitmap);
  // Indices 0 and 1 lie inside the key range [0 1] and become transparent (0). Indices 2 and the
  // clamped 3 lie outside it and stay opaque (255), one BGR triple each.
  EXPECT_EQ(decoded.decoder.MaskBitmap->Pixels, Bgr({0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255}));
}

TEST(PdxImageDecoder, HostileSizesLeaveTheDecoderNotReady) {
  Decoded decoded;
  // Width × height × four components × 16 bits is far beyond any buffer. RunLength byte 0x81
  // repeats 0x00 128 times and 0x80 ends the data.
  ASSERT_NO_FATAL_FAILURE(Decode(
      "/Width 2000000000 /Height 2000000000 /BitsPerComponent 16 /ColorSpace /DeviceCMYK /Filter /RunLengthDecode",
      "\x81\x00\x80", "", decoded));
  EXPECT_FALSE(decoded.decoder.Ready);
  EXPECT_FALSE(decoded.decoder.Bitmap);
}

TEST(PdxImageDecoder, UnmaskedImagesEndAsPngAndStencilsAsTwoColours) {
  const std::string rgb = "/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB";
  const std::string pixels("\x10\x20\x30\x40\x50\x60", 6);
  {
    Decoded decoded;
    ASSERT_NO_FATAL_FAILURE(Decode(rgb, pixels, "", decoded, true));
    EXPECT_TRUE(decoded.decoder.Ready);
    EXPECT_FALSE(decoded.decoder.Bitmap);
    EXPECT_TRUE(decoded.decoder.Data.empty());
    ASSERT_EQ(decoded.decoder.EncodedKind, TPDFEncodedKind::Png);
    const std::string png = decoded.decoder.GetImageData();
    const auto back = DecodePng({reinterpret_cast<const uint8_t*>(png.data()), png.size()});
    ASSERT_TRUE(back);
    // Opaque ARGB: alpha 0xFF followed by the source RGB 10 20 30.
    EXPECT_EQ(back->Argb, (TGpArgbPixels{0xFF102030u, 0xFF405060u}));
    // Four bytes past the pHYs type name the chunk data begins: x and y are 1 each, and the unit
    // byte 1 means metres.
    EXPECT_EQ(png.find("pHYs") + 4, png.find(std::string("\0\0\0\1\0\0\0\1\1", 9))) << "1 pixel a metre";
  }
  {
    Decoded decoded;
    ASSERT_NO_FATAL_FAILURE(Decode(rgb, pixels, "", decoded));
    EXPECT_TRUE(decoded.decoder.Bitmap) << "encoded output keeps the bitmap";
    EXPECT_EQ(decoded.decoder.EncodedKind, TPDFEncodedKind::None);
  }
  {
    Decoded decoded;
    // With nine pixels a row is two bytes. Decode [1 0] is applied to the bits (F0 00 becomes 0F
    // FF, padding included), and the decode text then reads as the plain range.
    ASSERT_NO_FATAL_FAILURE(Decode("/Width 9 /Height 1 /BitsPerComponent 1 /ColorSpace /DeviceGray /Decode [1 0]",
                                   std::string("\xF0\x00", 2), "", decoded, true));
    ASSERT_TRUE(decoded.decoder.Bitmap) << "plain one-bit grey stays a bitmap";
    EXPECT_EQ(decoded.decoder.Bitmap->Layout, TPDFPixelLayout::OneBit);
    EXPECT_EQ(decoded.decoder.Bitmap->Pixels, Bgr({0x0F, 0xFF}));
    EXPECT_EQ(decoded.decoder.DecodeText, "[ 0 1 ]");
  }
  // An image mask may leave its depth out.
  for (const char* depth : {"/BitsPerComponent 1", ""}) {
    SCOPED_TRACE(depth);
    Decoded decoded;
    ASSERT_NO_FATAL_FAILURE(Decode("/Width 9 /Height 1 /ImageMask true " + std::string(depth),
                                   std::string("\xF0\x00", 2), "", decoded, true));
    EXPECT_EQ(decoded.decoder.MaskKind, TPDFMaskKind::Stencil);
    EXPECT_FALSE(decoded.decoder.Bitmap);
    const std::string png = decoded.decoder.GetImageData();
    const auto back = DecodePng({reinterpret_cast<const uint8_t*>(png.data()), png.size()});
    ASSERT_TRUE(back);
    // A two-colour PNG uses one-bit indices. The samples F0 00 (1 1 1 1 0 0 0 0 0) map sample 1 to
    // index 0.
    EXPECT_EQ(back->Kind, TGpPixelKind::Indexed);
    EXPECT_EQ(back->IndexBits, 1);
    // Painted samples (0) come out white: the fill colour's place.
    EXPECT_EQ(back->Indices, (std::vector<uint8_t>{0, 0, 0, 0, 1, 1, 1, 1, 1}));
  }
}

TEST(PdxImageDecoder, DecompressionStopsAtTheImageSize) {
  // A 3 × 2 one-component image needs only 6 bytes, so decompression may stop there whatever the
  // stream holds.
  const std::string grey = "/Width 3 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray /Filter ";
  const std::string many(100000, 'A');
  std::string rows;  // PNG predictor rows of three bytes
  // Each three-byte row is given a leading PNG filter byte 0 (None), so the predictor passes the
  // samples through unchanged.
  for (size_t i = 0; i < many.size(); i += 3) rows += std::string(1, '\0') + many.substr(i, 3);
  struct Row {
    std::string entries;
    std::string data;
    const char* why;
  } cases[] = {
      {grey + "/FlateDecode", DeflateString(many), "Flate"},
      {grey + "/FlateDecode /DecodeParms << /Predictor 15 /Columns 3 >>", DeflateString(rows), "Flate, PNG rows"},
      {grey + "/LZWDecode", orvtest::LzwLiterals(many.substr(0, 3000)), "LZW"},
      {grey + "[/ASCIIHexDecode /FlateDecode]", "78 9c" + std::string(2, ' ') + ">", "damage before the last stage"},
  };
  for (const auto& c : cases) {
    Decoded decoded;
    ASSERT_NO_FATAL_FAILURE(Decode(c.entries, c.data, "", decoded)) << c.why;
    // At most Width × Height × components = 6 bytes may be produced.
    EXPECT_LE(decoded.decoder.Data.size(), 6u) << c.why;
    // The damaged case is short and cannot yield six samples, so only the long inputs are checked
    // for exact content.
    if (c.data.size() > 100) {
      EXPECT_EQ(decoded.decoder.Data, "AAAAAA") << c.why;
    }
  }
}

// Emits two uppercase digits per byte (0x3C becomes "3C") and appends the '>' that ends
// ASCIIHexDecode data. The whole-image path can then read the same samples without Flate.
std::string Hex(std::string_view bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (const char c : bytes) hex += {kDigits[static_cast<uint8_t>(c) >> 4], kDigits[static_cast<uint8_t>(c) & 15]};
  return hex + ">";
}

// A deflated picture reduced while it is read is inflated a band at a time:
// the same pixels as its samples decoded whole, which it never holds (the
// decoder's data stays as stored, and so does what the image cache counts).
TEST(PdxImageDecoder, ReducedDeflatedPicturesInflateABandAtATime) {
  // A sample depends on its column, row and component, so a shifted or misplaced band changes
  // pixels. For example, x 1, y 0 with three components gives 5 + 40 = 45.
  const auto samples = [](int width, int height, int components) {
    std::string out;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width * components; ++x) out += static_cast<char>((x * 5 + y * 3 + x % components * 40) & 255);
    return out;
  };
  const std::string rgb = samples(61, 37, 3), grey = samples(61, 37, 1);
  const std::string deflated = DeflateString(rgb);
  struct Row {
    std::string entries;  // the filter follows
    std::string samples;  // as the whole path reads them
    std::string stored;   // deflated
    std::string parms;
    bool inBands;
    const char* why;
  } rows[] = {
      {"/ColorSpace /DeviceRGB /BitsPerComponent 8", rgb, deflated, "", true, "RGB, last cells part-filled"},
      {"/ColorSpace /DeviceGray /BitsPerComponent 8", grey, DeflateString(grey), "", true, "grey"},
      {"/ColorSpace /DeviceGray /BitsPerComponent 1", grey.substr(0, 8 * 37), DeflateString(grey.substr(0, 8 * 37)),
       "", true, "one bit"},
      {"/ColorSpace /DeviceRGB /BitsPerComponent 8", InflateString(deflated.substr(0, deflated.size() / 2)),
       deflated.substr(0, deflated.size() / 2), "", true, "a cut stream keeps the rows before the cut, black after"},
      {"/ColorSpace /DeviceRGB /BitsPerComponent 8 /Mask [0 100 0 100 0 100]", rgb, deflated, "", false,
       "a colour key compares all samples"},
      {"/ColorSpace /DeviceRGB /BitsPerComponent 8", rgb, deflated, "/DecodeParms << /Predictor 1 >>", false,
       "with parameters"},
  };
  for (const Row& row : rows) {
    const std::string size = "/Width 61 /Height 37 " + row.entries;
    Decoded banded, whole;
    // The target 10 × 7 is smaller than 61 × 37, so both decoders reduce while reading.
    for (Decoded* decoded : {&banded, &whole}) decoded->decoder.TargetWidth = 10, decoded->decoder.TargetHeight = 7;
    ASSERT_NO_FATAL_FAILURE(Decode(size + " /Filter /FlateDecode " + row.parms, row.stored, "", banded)) << row.why;
    ASSERT_NO_FATAL_FAILURE(Decode(size + " /Filter /ASCIIHexDecode", Hex(row.samples), "", whole)) << row.why;
    ASSERT_TRUE(banded.decoder.Bitmap && whole.decoder.Bitmap) << row.why;
    // 11 and 8 equal 61/6 and 37/5 rounded up, where 6 and 5 are 61/10 and 37/7 rounded down.
    EXPECT_EQ(banded.decoder.Bitmap->Width, 11) << row.why;
    EXPECT_EQ(banded.decoder.Bitmap->Height, 8) << row.why;
    EXPECT_EQ(banded.decoder.Bitmap->Pixels, whole.decoder.Bitmap->Pixels) << row.why;
    // Only banded decoding leaves Data holding the stored deflated bytes. The other rows
    // decompress the whole image first.
    EXPECT_EQ(banded.decoder.Data == row.stored, row.inBands) << row.why;
    // The reported image data size follows Data: it equals the stored length only when the picture
    // was inflated in bands.
    EXPECT_EQ(banded.decoder.GetImageDataSize() == static_cast<int64_t>(row.stored.size()), row.inBands) << row.why;
  }
}

TEST(PdxImageDecoder, FuzzSeedsAndRegressionsReplayWithoutFault) {
  // At least five inputs must be replayed, so an empty or missing seed set fails instead of
  // passing with nothing run.
  EXPECT_GE(orvtest::ReplayFuzzInputs("PdxImageDecoder", PdxImageDecoderFuzzOne), 5);
}

}  // namespace
}  // namespace orv::pdx
