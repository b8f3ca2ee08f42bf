// Pictures, shapes and text boxes read back by LibreOffice through its
// conversion to DOCX: the media files keep their pixel size and the
// drawings their display extent (EMU: 635 per twip).
#include "ovRTFPicture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "Bitmap.h"
#include "FixedRandom.h"
#include "JpegImage.h"
#include "LibreOffice.h"
#include "Metafile.h"
#include "PngChunks.h"
#include "RtfStructureCheck.h"
#include "ScreenGuard.h"
#include "Subprocess.h"
#include "TestPaths.h"
#include "ovRTFHeader.h"
#include "ovRTFParagraph.h"
#include "ovRTFShapes.h"
#include "ovRTFTextBox.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// A one-page document around element texts: the writer's header tables, a
// page frame, the elements between two paragraphs.
class DocumentBuilder {
 public:
  // Registers font 0 and black as colour 1, the indices every paragraph run here refers to.
  DocumentBuilder() {
    header_.AddFont(TFont{});
    header_.AddColor(clBlack);
  }

  std::unique_ptr<TovRTFParagraph> Paragraph(const std::u16string& text) {
    auto paragraph = std::make_unique<TovRTFParagraph>(header_, 0, -1);
    paragraph->Item().AddRun(text, 0, 1, 0, 12, 0, 0, 0);
    return paragraph;
  }

  std::string Document(const std::string& elements) {
    // A 12240 × 15840-twip page with 1440-twip margins, i.e. 8.5 × 11 inches with 1-inch margins.
    return header_.WriteTo() +
           "\r\n\\paperw12240\\paperh15840\\margl1440\\margr1440\\margt1440\\margb1440\r\n\\sectd" +
           Paragraph(u"Before")->WriteTo() + elements + Paragraph(u"After")->WriteTo() + "}";
  }

  TRandomSource& Random() { return random_; }

 private:
  std::shared_ptr<TovStyleManager> styles_ = TovStyleManager::Acquire();
  orvtest::FixedRandom random_{7};
  TovRTFHeader header_{*styles_, random_};
};

// Only the left half is painted red, so the two halves can be told apart after conversion.
TBitmap TwoColours(int width, int height) {
  TBitmap bitmap(width, height);
  bitmap.FillRect(0, 0, width / 2, height, clRed);
  return bitmap;
}

// Native size keeps the image at its own pixels; the rectangle sets the shape and the displayed
// extent.
std::string PictureText(const TGraphic& graphic, TovOutputImageFormat format, const TovRect& rect) {
  TovImageSettings settings;
  settings.OutputImageFormat = format;
  settings.NativeSize = true;
  TovRTFPicture picture(graphic);
  picture.SetImageSettings(settings);
  picture.PlaceIn(rect);
  return picture.WriteTo();
}

std::string ShapesText(DocumentBuilder& builder) {
  std::string text;
  // Every shape gets a blue pen, and filled ones also a solid yellow brush.
  auto add = [&](TovShapeKind kind, bool filled, std::vector<TovPoint> points) {
    TovRTFShapes shape(filled, false, kind, builder.Random());
    shape.SetPoints(points);
    shape.SetPen(TPen{clBlue, 1, TPenStyle::psSolid});
    if (filled) shape.SetBrush(TBrush{clYellow, TBrushStyle::bsSolid});
    text += shape.WriteTo();
  };
  // 200 × 100 pixels at 15 twips each is 3000 × 1500 twips, i.e. 1905000 × 952500 EMU.
  add(TovShapeKind::skRectangle, true, {{100, 200}, {300, 300}});
  add(TovShapeKind::skLine, false, {{100, 400}, {400, 400}});
  // Its 300 × 100 pixels give 4500 × 1500 twips, i.e. 2857500 × 952500 EMU.
  TovRTFTextbox box(false);
  box.SetRect({100, 500, 400, 600});
  box.SetPen(TPen{clBlack, 1, TPenStyle::psSolid});
  box.AddParagraph(builder.Paragraph(u"Boxed text"));
  return text + box.WriteTo();
}

struct Converted {
  std::string rtf;
  std::string document;                  // word/document.xml
  std::vector<std::string> mediaNames;   // word/media/...
  fs::path docx;
};

class RTFPictureLibreOffice : public ::testing::Test {
 protected:
  // Builds and converts all documents once for the suite. When a tool is missing it returns before
  // allocating the results, which leaves them null so SetUp skips every test.
  static void SetUpTestSuite() {
    if (!orvtest::HaveTool("soffice") || !orvtest::HaveTool("unzip")) return;
    // At 96 pixels per inch each pixel is 15 twips, which all expected extents assume.
    orvtest::ScreenGuard screen(96);
    fs::path dir = orvtest::ScratchDir();
    DocumentBuilder builder;
    // The PNG box is 96 × 48 pixels (1440 × 720 twips); the JPEG, EMF and WMF boxes are twice
    // their bitmaps' size. The "wmf" source uses the BMP format setting, which is written as
    // \wmetafile8.
    std::map<std::string, std::string> sources = {
        {"png", PictureText(TwoColours(96, 48), TovOutputImageFormat::ifPNG, {20, 30, 116, 78})},
        {"jpeg", [&] {
           TJPEGImage jpeg;
           jpeg.Assign(TwoColours(64, 32));
           return PictureText(jpeg, TovOutputImageFormat::ifJPEG, {0, 0, 128, 64});
         }()},
        {"emf", PictureText(TwoColours(40, 20), TovOutputImageFormat::ifMetafile, {0, 0, 80, 40})},
        {"wmf", PictureText(TwoColours(30, 10), TovOutputImageFormat::ifBMP, {0, 0, 60, 20})},
        {"shapes", ShapesText(builder)},
    };
    results_ = new std::map<std::string, Converted>;
    std::vector<fs::path> rtfs;
    for (const auto& [name, elements] : sources) {
      rtfs.push_back(dir / (name + ".rtf"));
      (*results_)[name].rtf = builder.Document(elements);
      orvtest::WriteFile(rtfs.back(), (*results_)[name].rtf);
    }
    // One conversion call for all files; the loop below takes the returned paths to follow the
    // input order.
    const std::vector<fs::path> docx = orvtest::ConvertWithOffice(rtfs, "docx");
    // The file stem is the source name, which maps each output back to its entry.
    for (size_t i = 0; i < rtfs.size(); ++i) (*results_)[rtfs[i].stem().string()].docx = docx[i];
    for (auto& [name, result] : *results_) {
      // A missing output leaves the document text empty, which Result then reports as a failure.
      if (!fs::exists(result.docx)) continue;
      result.document = orvtest::Run({"unzip", "-p", result.docx.string(), "word/document.xml"}).output;
      // The -Z1 listing gives one archive name per line, from which media entries are picked.
      std::string listing = orvtest::Run({"unzip", "-Z1", result.docx.string()}).output;
      std::istringstream lines(listing);
      for (std::string line; std::getline(lines, line);)
        if (line.starts_with("word/media/")) result.mediaNames.push_back(line);
    }
  }

  void SetUp() override {
    if (results_ == nullptr) GTEST_SKIP() << "LibreOffice or unzip missing";
  }

  static const Converted& Result(const std::string& name) {
    const Converted& result = results_->at(name);
    EXPECT_FALSE(result.document.empty()) << name << ": LibreOffice did not convert the document";
    return result;
  }

  // The one media file of a document (LibreOffice names enhanced
  // metafiles taken from RTF ".wmf"; the content decides).
  static std::string Media(const Converted& result) {
    // Each document holds one picture, so anything but exactly one media file fails and yields
    // empty content.
    if (result.mediaNames.size() != 1) {
      ADD_FAILURE() << "expected one media file: " << ::testing::PrintToString(result.mediaNames);
      return {};
    }
    return orvtest::Run({"unzip", "-p", result.docx.string(), result.mediaNames[0]}).output;
  }

  static bool HasExtent(const std::string& xml, long cx, long cy) {
    // Matches the exact extent element, so the EMU values must agree to the unit.
    return xml.find("<wp:extent cx=\"" + std::to_string(cx) + "\" cy=\"" + std::to_string(cy) + "\"/>") != std::string::npos;
  }

  static std::map<std::string, Converted>* results_;
};

std::map<std::string, Converted>* RTFPictureLibreOffice::results_ = nullptr;

TEST_F(RTFPictureLibreOffice, DocumentsAreStructurallySound) {
  for (const auto& [name, result] : *results_) {
    SCOPED_TRACE(name);
    EXPECT_RTF_SOUND(result.rtf);
  }
}

TEST_F(RTFPictureLibreOffice, PngKeepsPixelSizeExtentAndValidChunks) {
  const Converted& result = Result("png");
  std::string png = Media(result);
  std::vector<orvtest::PngChunk> chunks = orvtest::ReadPngChunks(orvtest::AsBytes(png));
  ASSERT_FALSE(chunks.empty());
  EXPECT_EQ(chunks[0].type, "IHDR");
  // Bytes 3 and 7 are the low bytes of the big-endian width and height, enough for values below
  // 256.
  EXPECT_EQ(chunks[0].data[3], 96);  // width and height, big-endian
  EXPECT_EQ(chunks[0].data[7], 48);
  std::vector<uint8_t> idat;
  for (const auto& chunk : chunks) {
    EXPECT_EQ(chunk.crc, orvtest::ChunkCrc(chunk)) << chunk.type;
    if (chunk.type == "IDAT") idat.insert(idat.end(), chunk.data.begin(), chunk.data.end());
  }
  // Each of the 48 rows inflates to one filter byte plus 96 × 3 RGB bytes: 48 × 289 = 13872 bytes.
  EXPECT_EQ(orvtest::Inflate(idat).size(), 48u * (1 + 96 * 3));
  EXPECT_TRUE(HasExtent(result.document, 914400, 457200)) << result.document;  // 1440 × 720 twips
  EXPECT_NE(result.document.find("After"), std::string::npos);
}

TEST_F(RTFPictureLibreOffice, JpegKeepsPixelSizeAndIsShownTwiceAsLarge) {
  const Converted& result = Result("jpeg");
  std::string jpeg = Media(result);
  TJPEGImage image;
  image.LoadFromBytes(orvtest::AsBytes(jpeg));
  EXPECT_EQ(image.Width(), 64);
  EXPECT_EQ(image.Height(), 32);
  // 128 × 64 pixels is 1920 × 960 twips, i.e. 1219200 × 609600 EMU, twice the image's 64 × 32
  // pixels.
  EXPECT_TRUE(HasExtent(result.document, 1219200, 609600)) << result.document;
}

TEST_F(RTFPictureLibreOffice, EnhancedMetafileKeepsItsFrameAndExtent) {
  const Converted& result = Result("emf");
  std::string emf = Media(result);
  TMetafile metafile;
  metafile.LoadFromBytes(orvtest::AsBytes(emf));
  EXPECT_EQ(metafile.Width(), 80);
  EXPECT_EQ(metafile.Height(), 40);
  // The metafile frame is 80 × 40, and point (10, 20) lies in the red left half.
  EXPECT_EQ(metafile.Rasterize()->Pixel(10, 20), clRed);
  // 80 × 40 pixels is 1200 × 600 twips, i.e. 762000 × 381000 EMU.
  EXPECT_TRUE(HasExtent(result.document, 762000, 381000)) << result.document;
}

TEST_F(RTFPictureLibreOffice, WindowsMetafileArrivesWithItsExtent) {
  const Converted& result = Result("wmf");
  std::string wmf = Media(result);
  ASSERT_GE(wmf.size(), 22u);
  // Either the metafile as written or behind a placeable header (22 bytes).
  size_t start = wmf.compare(0, 4, "\xD7\xCD\xC6\x9A") == 0 ? 22 : 0;
  EXPECT_EQ(wmf.substr(start, 6), std::string("\x01\x00\x09\x00\x00\x03", 6));
  // 60 × 20 pixels is 900 × 300 twips, i.e. 571500 × 190500 EMU.
  EXPECT_TRUE(HasExtent(result.document, 571500, 190500)) << result.document;
}

TEST_F(RTFPictureLibreOffice, ShapesAndTextBoxOpenWithTheirText) {
  const Converted& result = Result("shapes");
  EXPECT_NE(result.document.find("Boxed text"), std::string::npos) << result.document;
  EXPECT_NE(result.document.find("prst=\"rect\""), std::string::npos) << "the rectangle";
  EXPECT_NE(result.document.find("prst=\"line\""), std::string::npos) << "the line";
  EXPECT_NE(result.document.find("srgbClr val=\"ffff00\""), std::string::npos) << "the rectangle's yellow fill";
  EXPECT_TRUE(HasExtent(result.document, 1905000, 952500)) << "the rectangle: 3000 × 1500 twips";
  EXPECT_TRUE(HasExtent(result.document, 2857500, 952500)) << "the text box: 4500 × 1500 twips";
  EXPECT_NE(result.document.find("After"), std::string::npos);
}

}  // namespace
}  // namespace orv
