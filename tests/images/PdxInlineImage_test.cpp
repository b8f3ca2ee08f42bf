#include "PdxInlineImage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FaxBits.h"
#include "Limits.h"
#include "LzwLiterals.h"
#include "PdxDocument.h"
#include "PdxFlate.h"
#include "PdxImageDecoder.h"

namespace orv::pdx {
namespace {

TEST(PdxInlineImage, FindsTheEndOfTheData) {
  // One sample, then 20 KB more that stored deflate blocks hold with "EI "
  // among them: more than a first inflating step gives.
  const std::string pastTheSamples =
      DeflateString("\x80 EI " + std::string(20000, '\0'), TDeflateEffort::Stored);
  struct Case {
    std::string content;  // starts just after "BI"
    bool found;
    std::string data;
    const char* why;
  };
  const Case cases[] = {
      {" /W 2 /H 2 /CS /G /BPC 8 ID abcd EI Q", true, "abcd ", "one blank after ID, the blank before EI kept"},
      {" /W 2 /H 2 /CS /G /BPC 8 ID EI\nx EI Q", true, "EI\nx ", "an EI inside the expected size is skipped"},
      {" /W -900 /H 7 /CS /G /BPC 8 ID xy EI Q", true, "xy ", "a negative size never moves backwards"},
      {" /W 2 /H 1 /CS /G /BPC 8 EI Q", false, "", "no ID"},
      {" /W 2 /H 1 /CS /G /BPC 8 ID xyz", false, "", "no EI"},
      {" /W 2 /H 1 /CS /G /BPC 8 ID xy EI", true, "xy ", "EI ends the text, as a glyph procedure may"},
      {" /W 2 /H 1 /CS /G /BPC 8 ID xy EIQ", false, "", "EI must stand alone"},
      {" /W 1 /H 1 /CS /G /BPC 8 /F /Fl ID " + pastTheSamples + " EI Q", true,
       pastTheSamples.substr(0, pastTheSamples.find("EI ")),
       "Flate data is inflated no further than its samples need: the first EI after them ends it"},
  };
  for (const auto& c : cases) {
    size_t position = 0;
    TPDFInlineImage record;
    EXPECT_EQ(ParseInlineImage(c.content, position, record), c.found) << c.why;
    if (c.found) {
      EXPECT_EQ(record.Data, c.data) << c.why;
    }
    EXPECT_LE(position, c.content.size()) << c.why;
  }
}

TEST(PdxInlineImage, ExpandsAbbreviatedHeaders) {
  const std::string content = " /W 3 /H 1 /BPC 1 /IM true /F [/AHx /Fl] /DP << /Predictor 1 >> /D [1 0] ID 00> EI Q";
  size_t position = 0;
  TPDFInlineImage record;
  ASSERT_TRUE(ParseInlineImage(content, position, record));
  EXPECT_EQ(record.Width, 3);
  EXPECT_TRUE(record.ImageMask);
  EXPECT_EQ(record.ColorSpace, "/DeviceGray");
  EXPECT_EQ(record.Filter, "[ /ASCIIHexDecode /FlateDecode ]");
  EXPECT_EQ(record.DecodeParms, "[ << /Predictor 1 >> ]");
  EXPECT_EQ(record.Decode, "[ 1 0 ]");
}

TEST(PdxInlineImage, FlateSearchTriesABoundedNumberOfCandidates) {
  // Many "EI " inside data that never inflates to the size: the bounded
  // search gives up and the plain search takes the first one.
  std::string junk;
  for (int i = 0; i < limits::kMaxInlineEndCandidates * 4; ++i) junk += "xEI ";
  const std::string content = " /W 100 /H 100 /CS /RGB /BPC 8 /F /Fl ID " + junk;
  size_t position = 0;
  TPDFInlineImage record;
  ASSERT_TRUE(ParseInlineImage(content, position, record));
  EXPECT_EQ(record.Data, "x");
  const std::string real = DeflateString(std::string(12, 'q'));
  const std::string good = " /W 2 /H 2 /CS /RGB /BPC 8 /F /Fl ID " + real + "\nEI";
  position = 0;
  ASSERT_TRUE(ParseInlineImage(good + " ", position, record));
  EXPECT_EQ(record.Data, real + "\n");
}

// JPEG-like data: segments and a scan whose bytes hold "EI ", a stuffed
// 0xFF 0x00 and restart markers, so only the marker walk finds the end.
TEST(PdxInlineImage, JpegDataEndsAfterItsEndOfImageMarker) {
  using namespace std::string_literals;
  const std::string jpeg = "\xFF\xD8"s + "\xFF\xE0\x00\x07"s + "EI \x00\x00"s + "\xFF\xDA\x00\x04\x01\x02"s +
                           "ab EI \xFF\x00 c"s + "\xFF\xD0" + "EI x" + "\xFF\xD7" + "d" + "\xFF\xD9";
  for (const auto& [filter, tail, why] :
       {std::tuple{"/DCT"s, " EI Q"s, "restart markers do not end the scan"},
        std::tuple{"/JPEGDecode"s, " EI Q"s, "another name of DCT data, walked alike"},
        std::tuple{"[/DCTDecode]"s, "\nEI Q"s, "an array of one filter reads as its name"}}) {
    const std::string content = " /W 1 /H 1 /CS /G /BPC 8 /F " + filter + " ID " + jpeg + tail;
    size_t position = 0;
    TPDFInlineImage record;
    ASSERT_TRUE(ParseInlineImage(content, position, record)) << why;
    EXPECT_EQ(record.Data, jpeg) << why;
    EXPECT_EQ(position, content.size() - 2) << "just after EI";
  }
  size_t position = 0;
  TPDFInlineImage record;
  const std::string cut = " /W 1 /H 1 /F /DCT ID \xFF\xD8\xFF\xE0\x7F\xFF EI Q"s;
  ASSERT_TRUE(ParseInlineImage(cut, position, record)) << "a length past the end: the plain search decides";
  EXPECT_EQ(record.Data, "\xFF\xD8\xFF\xE0\x7F\xFF "s);
}

// 2 × 2 RGB samples (the first four bytes chosen so that their literal LZW
// codes hold the bytes "EI "), and a one-row Group 4 picture 32 pixels wide
// whose uncompressed-mode bits hold "EI ": data of a filter that may hold
// "EI" ends where the filter says, read through it.
TEST(PdxInlineImage, FilteredDataEndsWhereItsFilterSays) {
  using namespace std::string_literals;
  const std::string samples = "\x01\x2A\x92\x00red blue"s;
  // Six literals, three repeats of 0x7F, three literals, the end.
  const std::string runLength = "\x05\x01\x2A\x92" "EI \xFE\x7F\x02" "blu\x80"s;
  const std::string lzw = orvtest::LzwLiterals(samples);
  const std::string fax = orvtest::PackBits("0000001 111 111111 01000101 01001001 00100000 01 0 1");
  ASSERT_NE(lzw.find("EI "), std::string::npos) << "the fixture's codes hold EI";
  ASSERT_NE(fax.find("EI "), std::string::npos) << "the fixture's bits hold EI";
  // Stored deflate blocks copy their bytes: these streams hold "EI " as the
  // run-length data, a JPEG comment or the samples' last pixel do.
  const std::string flateRunLength = DeflateString(runLength, TDeflateEffort::Stored);
  const std::string flateJpeg = DeflateString("\xFF\xD8\xFF\xFE\x00\x06 EI \xFF\xD9"s, TDeflateEffort::Stored);
  const std::string lastPixelEI = "\x01\x2A\x92\x00red bEI "s;
  const std::string flateSamples = DeflateString(lastPixelEI, TDeflateEffort::Stored);
  // A first stage yields the next filter's data, which the samples' size
  // does not bound: JPEG-like data longer than one sample, whose second run
  // or later codes hold "EI " (eight bytes of nine-bit codes before the
  // samples above move their codes on by nine whole bytes).
  const std::string runLengthJpeg = "\x01\xFF\xD8\x09\xFF\xFE\x00\x06 EI \xFF\xD9\x80"s;
  const std::string lzwJpeg = orvtest::LzwLiterals("\xFF\xD8\xFF\xFE\x00\x08" "ab"s + samples);
  ASSERT_EQ(lzwJpeg.find("EI "), 11u) << "the fixture's later codes hold EI";
  struct Case {
    std::string header, data;
    std::vector<uint8_t> pixels;  // blue, green, red
    const char* why;
  };
  const std::vector<uint8_t> rgb{0x92, 0x2A, 0x01, 'e', 'r', 0, 'b', ' ', 'd', 'e', 'u', 'l'};
  const std::vector<uint8_t> runPixels{0x92, 0x2A, 0x01, ' ', 'I', 'E', 0x7F, 0x7F, 0x7F, 'u', 'l', 'b'};
  const Case cases[] = {
      {"/W 2 /H 2 /CS /RGB /BPC 8 /F /RL", runLength, runPixels, "RunLength runs up to its end-of-data byte"},
      {"/W 2 /H 2 /CS /RGB /BPC 8 /F [/RL]", runLength, runPixels, "the same in an array"},
      {"/W 2 /H 2 /CS /RGB /BPC 8 /F /LZW", lzw, rgb, "LZW codes up to the end code"},
      {"/W 32 /H 1 /IM true /F /CCF /DP << /K -1 /Columns 32 >>", fax, {}, "fax rows up to the last"},
      {"/W 2 /H 2 /CS /RGB /BPC 8 /F [/Fl /RL]", flateRunLength, runPixels,
       "Flate before another filter: up to the end of its deflate stream"},
      {"/W 2 /H 2 /CS /G /BPC 8 /F [/FlateDecode /DCT]", flateJpeg, {}, "the same before JPEG data"},
      // Up to its "EI" the data inflates to all but one byte of the size.
      {"/W 2 /H 2 /CS /RGB /BPC 8 /F /Fl", flateSamples,
       {0x92, 0x2A, 0x01, 'e', 'r', 0, 'b', ' ', 'd', ' ', 'I', 'E'}, "Flate alone: the same, exact where near is not"},
      {"/W 1 /H 1 /CS /G /BPC 8 /F [/RL /DCT]", runLengthJpeg, {}, "RunLength before JPEG data: up to its end"},
      {"/W 1 /H 1 /CS /G /BPC 8 /F [/LZW /DCT]", lzwJpeg, {}, "LZW before JPEG data: up to its end code"},
  };
  TPDFStructure owner;
  for (const Case& c : cases) {
    const std::string content = " " + c.header + " ID " + c.data + " EI Q";
    size_t position = 0;
    TPDFInlineImage record;
    ASSERT_TRUE(ParseInlineImage(content, position, record)) << c.why;
    EXPECT_EQ(record.Data, c.data + " ") << c.why;
    EXPECT_EQ(content.substr(position), "EI Q") << c.why;
    if (c.pixels.empty()) continue;
    TPDFImageDecoder decoder;
    decoder.EncodedOutput = true;
    decoder.LoadFromInlineImage(record, owner);
    ASSERT_TRUE(decoder.Bitmap) << c.why;
    EXPECT_EQ(decoder.Bitmap->Pixels, c.pixels) << c.why;
  }
}

TEST(PdxInlineImage, ColourSpaceNamesResolveThroughTheResources) {
  TPDFStructure owner;
  TPDFObject* resources = owner.StringToObject(
      "<< /ColorSpace << /CS0 [/Indexed /DeviceRGB 1 <FF000000FF00>] /CS1 [/CalRGB << >>] /CS2 [/Lab << >>] "
      "/CS3 /DeviceGray /CS4 /CMYK /CS5 /CS0 /CS6 7 >> >>");
  const TPDFInlineImageContext context{{}, PdxCast<TPDFDictionary>(resources)};
  struct Row {
    std::string name;
    bool withResources;
    std::string text;
    const char* why;
  } rows[] = {{"/DeviceRGB", false, "/DeviceRGB", "a device name needs no resources"},
              {"/Indexed", true, "/Indexed", "so does Indexed"},
              {"/CS0", false, "", "no resources"},
              {"/CS0", true, "/Indexed", "the entry's family"},
              {"/CS1", true, "/DeviceRGB", "CalRGB is RGB"},
              {"/CS2", true, "/Lab", "Lab kept for the decoder"},
              {"/CS3", true, "/DeviceGray", "a name: that device space"},
              {"/CS4", true, "/DeviceCMYK", "abbreviated as in place"},
              {"/CS5", true, "/DeviceRGB", "a name of another resource is not followed: the default"},
              {"/CS6", true, "/DeviceRGB", "neither array nor name: the default"},
              {"/CS9", true, "/DeviceRGB", "missing: the default"}};
  for (const auto& row : rows) {
    TPDFObject* object = nullptr;
    EXPECT_EQ(ResolveInlineColorSpace(row.name, row.withResources ? context : TPDFInlineImageContext{}, &object),
              row.text)
        << row.why;
  }
  // /CS /CS0 decodes with the resource's palette: red and green.
  const std::string content = std::string(" /W 2 /H 1 /CS /CS0 /BPC 8 ID \x00\x01 EI Q", 37);
  size_t position = 0;
  TPDFInlineImage record;
  ASSERT_TRUE(ParseInlineImage(content, position, record, context));
  ASSERT_TRUE(record.ColorSpaceObject);
  TPDFImageDecoder decoder;
  decoder.EncodedOutput = true;
  decoder.LoadFromInlineImage(record, owner);
  ASSERT_TRUE(decoder.Bitmap);
  EXPECT_EQ(decoder.Bitmap->Pixels, (std::vector<uint8_t>{0, 0, 0xFF, 0, 0xFF, 0}));
  resources->Release();
}

// A size that does not read as an integer is 0, and the document that
// owns the image counts each one when the image is loaded.
TEST(PdxInlineImage, UnreadableSizesReadAsZeroAndAreCountedAsDamage) {
  struct Case {
    std::string content;
    int32_t width;
    uint32_t counted;
    const char* why;
  };
  const Case cases[] = {
      {" /W 2 /H 1 /CS /G /BPC 8 ID xy EI", 2, 0, "integers"},
      {" /W 2.0 /H 1 /CS /G /BPC 8 ID xy EI", 2, 0, "a real reads up to its point"},
      {" /W /G /H 1 /CS /G /BPC 8 ID xy EI", 0, 1, "a name for a size"},
      {" /W 99999999999 /H x /CS /G /BPC 8 ID xy EI", 0, 2, "out of range, and a word"},
  };
  for (const auto& c : cases) {
    TPDFDocument document;
    size_t position = 0;
    TPDFInlineImage record;
    ASSERT_TRUE(ParseInlineImage(c.content, position, record)) << c.why;
    EXPECT_EQ(record.Width, c.width) << c.why;
    TPDFImageDecoder decoder;
    decoder.LoadFromInlineImage(record, *document.Structure);
    EXPECT_EQ(document.Damage.Count(TPDFDamageKind::InlineImageNumber), c.counted) << c.why;
  }
}

}  // namespace
}  // namespace orv::pdx
