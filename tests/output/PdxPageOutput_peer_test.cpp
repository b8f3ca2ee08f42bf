// Metafile pages as LibreOffice reads them, against the BMP page: vector,
// text and picture pages in each metafile output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "ByteOrder.h"
#include "EmfRecords.h"
#include "LibreOffice.h"
#include "PageFixture.h"
#include "PdxPageOutput.h"
#include "PdxPageTree.h"
#include "PixelCompare.h"
#include "Streams.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace {

namespace fs = std::filesystem;
using orv::emf::TRecordType;
using orv::pdx::PageOutputOption;
using orv::pdx::TPDFOutputKind;
using orv::pdx::TPdxPictureFormat;

// LibreOffice shows a picture at its size in inches on a 96 dpi screen:
// at 96 dpi its pixels are ours.
constexpr double kDpi = 96;

std::string DrawPage(orv::pdx::TPDFDocument& document, int32_t option) {
  orv::pdx::TPdxPageOutputRequest request;
  request.Options = option;
  request.DPI = kDpi;
  request.Settings.HighQuality = 1;  // as the facade draws
  request.Settings.UseGDIPlus = 1;
  orv::TMemoryStream stream;
  std::string errorText;
  EXPECT_EQ(orv::pdx::DrawPageToStream(document.GetPageTree(), request, stream, errorText), 1);
  EXPECT_EQ(errorText, "");
  return stream.ToString();
}

// A picture file's pixels on white, as ImageMagick reads them.
orvtest::RgbImage ReadPicture(const fs::path& picture) {
  fs::path ppm = picture;
  ppm.replace_extension(picture.extension().string().substr(1) + ".ppm");
  orvtest::Run({"convert", picture.string(), "-background", "white", "-flatten", ppm.string()});
  return orvtest::ReadPpm(ppm);
}

std::string Base64(std::string_view bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (size_t at = 0; at < bytes.size(); at += 3) {
    const size_t count = std::min<size_t>(3, bytes.size() - at);
    uint32_t group = 0;
    for (size_t i = 0; i < 3; ++i) group = group << 8 | (i < count ? static_cast<uint8_t>(bytes[at + i]) : 0);
    for (size_t i = 0; i < 4; ++i) text += i <= count ? kDigits[group >> (18 - 6 * i) & 63] : '=';
  }
  return text;
}

// A drawing whose page is the picture's size, the picture over the whole
// page: LibreOffice draws it on the pixels of our page. (Opened on its own,
// a picture is centred on a sheet at a fraction of a pixel, and every sharp
// edge turns into a row of half-tone pixels.) The drawing holds the
// picture, so that a conversion kept from an earlier run is of these bytes.
fs::path OnPageOfItsOwn(const fs::path& document, std::string_view picture, int width, int height) {
  const std::string w = std::to_string(width / kDpi) + "in", h = std::to_string(height / kDpi) + "in";
  const std::string drawing =
      R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.graphics">
<office:styles/>
<office:automatic-styles><style:page-layout style:name="PM"><style:page-layout-properties fo:margin-top="0in"
 fo:margin-bottom="0in" fo:margin-left="0in" fo:margin-right="0in" fo:page-width=")" +
      w + R"(" fo:page-height=")" + h + R"("/></style:page-layout></office:automatic-styles>
<office:master-styles><style:master-page style:name="Default" style:page-layout-name="PM"/></office:master-styles>
<office:body><office:drawing><draw:page draw:name="page" draw:master-page-name="Default">
<draw:frame svg:x="0in" svg:y="0in" svg:width=")" +
      w + R"(" svg:height=")" + h + R"("><draw:image><office:binary-data>)" + Base64(picture) +
      R"(</office:binary-data></draw:image></draw:frame>
</draw:page></office:drawing></office:body></office:document>
)";
  orvtest::WriteFile(document, drawing);
  return document;
}

std::string VectorContent() {
  // Colour blocks under strokes that reach past them, a dashed line, and a
  // clipped disc.
  std::string content;
  for (int i = 0; i < 8; ++i) {
    content += std::to_string(i / 7.0) + " 0.3 " + std::to_string(1 - i / 7.0) + " rg " + std::to_string(i * 30) +
               " 20 30 160 re f\n";
  }
  content += "0 0 0 RG 4 w 20 20 m 140 180 l 260 20 l S\n";
  content += "0 0 1 RG 3 w [9 5] 0 d 1 J 10 190 m 290 190 l S\n";
  content += "q 200 100 60 60 re W n 0 1 0 rg 230 130 m 260 130 260 160 230 160 c 200 160 200 130 230 130 c f Q\n";
  return content;
}

// A picture one pixel a device pixel at 96 dpi, so that interpolation
// plays no part: red across, green down. Turned and sheared, about as
// dense.
std::string GradientSamples() {
  std::string samples;
  for (int y = 0; y < 106; ++y)
    for (int x = 0; x < 160; ++x)
      for (int value : {x * 255 / 159, y * 255 / 105, 128}) samples += static_cast<char>(value);
  return samples;
}

std::string GradientHex() {
  std::string hex;
  char byte[3];
  for (const char value : GradientSamples()) {
    std::snprintf(byte, sizeof byte, "%02X", static_cast<uint8_t>(value));
    hex += byte;
  }
  return hex;
}

// Rows of a page picture.
struct TBand {
  int top = 0, rows = 0;
};

orvtest::RgbImage Rows(const orvtest::RgbImage& image, TBand band) {
  const auto row = [&](int y) { return image.rgb.begin() + static_cast<ptrdiff_t>(y) * image.width * 3; };
  const int end = std::min(band.top + band.rows, image.height);
  if (band.top >= end) return {};
  return {image.width, end - band.top, std::vector<uint8_t>(row(band.top), row(end))};
}

// The peers' share of far pixels. A band of thin dashes is mostly edges,
// whose mean error says little; a solid line there is 3% far.
constexpr double kMaxDashesFarShare = 0.005;

struct TPage {
  const char* name;
  std::string pdf;
  bool pictures;
  TBand dashedLine;  // compared on its own: the page's few pixels of dashes
  // LibreOffice (7.4) draws a turned EMF+ picture higher than its three
  // points by the rise of its top edge; GDI+ draws it at them.
  bool plusPictureTurned = false;
};

std::vector<TPage> Pages() {
  return {
      {"vector", orvtest::PagePdf("/MediaBox [0 0 300 200] /Resources << >>", VectorContent()), false, {8, 11}},
      {"text",
       orvtest::PagePdf("/MediaBox [0 0 300 120] /Resources << /Font << /F 5 0 R >> >>",
                        "BT /F 28 Tf 10 70 Td (Metafile Ag) Tj 0 -40 Td 0 0 1 rg (text page) Tj ET",
                        "5 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>\nendobj\n"),
       false, {}},
      {"picture",
       orvtest::PagePdf("/MediaBox [0 0 200 150] /Resources << >>",
                        "0 0 1 rg 10 10 180 20 re f q 120 0 0 79.5 40 50 cm BI /W 160 /H 106 /CS /RGB /BPC 8 /F "
                        "/AHx ID\n" +
                            GradientHex() + "> EI Q"),
       true, {}},
      // Over a band whose colour must stay around the picture, in its
      // upright bounding box.
      {"slanted",
       orvtest::PagePdf("/MediaBox [0 0 300 270] /Resources << /XObject << /Im0 5 0 R >> >>",
                        "0 0 1 rg 80 90 200 60 re f q 100 50 -50 100 150 100 cm /Im0 Do Q",
                        orvtest::FlateImageObject(5, "/Width 160 /Height 106 /ColorSpace /DeviceRGB /BitsPerComponent 8",
                                                  GradientSamples())),
       true, {}, true},
  };
}

// Which records an EMF file holds: path painting, clips, pictures, and
// EMF+ comments.
struct TRecordCounts {
  int paths = 0, clips = 0, pictures = 0, emfPlus = 0;
};

TRecordCounts CountRecords(const std::string& file) {
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(file.data()), file.size());
  TRecordCounts counts;
  for (const auto& record : orv::emf::ReadRecords(bytes, orv::GetLE32(bytes, 4))) {
    switch (static_cast<TRecordType>(record.Type)) {
      case TRecordType::FillPath:
      case TRecordType::StrokePath:
      case TRecordType::StrokeAndFillPath: ++counts.paths; break;
      case TRecordType::SelectClipPath: ++counts.clips; break;
      case TRecordType::StretchDIBits: ++counts.pictures; break;
      case TRecordType::Comment: counts.emfPlus += record.U32(12) == 0x2B464D45; break;
      default: break;
    }
  }
  return counts;
}

TEST(PdxPageOutput, MetafilesHoldVectorRecordsAndImportIntoLibreOfficeAsThePage) {
  if (!orvtest::HaveTool("soffice") || !orvtest::HaveTool("convert"))
    GTEST_SKIP() << "LibreOffice or ImageMagick missing";
  const fs::path dir = orvtest::ScratchDir();
  struct TFile {
    fs::path document;
    orvtest::RgbImage reference;
    TBand dashedLine;
  };
  std::vector<TFile> files;
  for (const TPage& page : Pages()) {
    SCOPED_TRACE(page.name);
    orv::pdx::TPDFDocument document;
    ASSERT_EQ(document.OpenFromText(page.pdf, ""), orv::pdx::TPDFOpenResult::Opened);
    const std::string stem = page.name;
    const std::string bmp = DrawPage(document, PageOutputOption(TPDFOutputKind::Bitmap, TPdxPictureFormat::Bmp));
    orvtest::WriteFile(dir / (stem + ".bmp"), bmp);
    const auto reference = ReadPicture(dir / (stem + ".bmp"));
    const std::string emf = DrawPage(document, PageOutputOption(TPDFOutputKind::EnhancedMetafile));
    const std::string plus = DrawPage(document, PageOutputOption(TPDFOutputKind::GDIPlusMetafile));
    const std::string wmf = DrawPage(document, PageOutputOption(TPDFOutputKind::Metafile));
    const TRecordCounts gdi = CountRecords(emf), gdiPlus = CountRecords(plus);
    EXPECT_GT(gdi.paths, 0);
    EXPECT_EQ(gdi.pictures > 0, page.pictures) << "pictures only where the page has them";
    EXPECT_EQ(gdiPlus.pictures + gdiPlus.paths, 0) << "EMF+ only";
    EXPECT_GT(gdiPlus.emfPlus, 3);
    EXPECT_EQ(gdi.clips > 0, stem == "vector") << "clip paths where the page clips";
    ASSERT_GE(wmf.size(), 22u);
    EXPECT_EQ(orv::GetLE32(std::span(reinterpret_cast<const uint8_t*>(wmf.data()), wmf.size()), 0), 0x9AC6CDD7u);
    // The dashed line is held to the page's band of rows in the Windows
    // metafile. LibreOffice (7.4) draws the enhanced metafile's pen of the
    // user's own dashes solid (its stock-dashed pens it dashes), and the
    // EMF+ dashes with flat ends whatever their cap; GDI and GDI+ draw
    // both as recorded. Those two are compared as whole pages only.
    for (const auto& [name, bytes, dashed] : {std::tuple{stem + "-emf", emf, TBand{}},
                                              {stem + "-wmf", wmf, page.dashedLine},
                                              {stem + "-plus", plus, TBand{}}}) {
      if (page.plusPictureTurned && bytes == plus) continue;
      const fs::path drawing = OnPageOfItsOwn(dir / (name + ".fodg"), bytes, reference.width, reference.height);
      files.push_back({drawing, reference, dashed});
    }
  }
  std::vector<fs::path> paths;
  for (const TFile& file : files) paths.push_back(file.document);
  const std::vector<fs::path> pngs = orvtest::ConvertWithOffice(paths, "png");
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i].document.filename().string());
    ASSERT_TRUE(fs::exists(pngs[i])) << "LibreOffice could not convert it";
    const auto back = ReadPicture(pngs[i]);
    const auto difference = orvtest::ComparePixels(back, files[i].reference);
    std::cout << files[i].document.stem().string() << " read back: " << back.width << "x" << back.height << " against "
              << files[i].reference.width << "x" << files[i].reference.height << ", MAE "
              << difference.meanAbsoluteError << ", far " << difference.farShareShifted << "\n";
    EXPECT_TRUE(orvtest::MatchesReference(difference));
    if (files[i].dashedLine.rows == 0) continue;
    const auto dashes =
        orvtest::ComparePixels(Rows(back, files[i].dashedLine), Rows(files[i].reference, files[i].dashedLine));
    std::cout << "  its dashed line: MAE " << dashes.meanAbsoluteError << ", far " << dashes.farShareShifted << "\n";
    EXPECT_TRUE(dashes.sizesMatch);
    EXPECT_LE(dashes.farShareShifted, kMaxDashesFarShare) << "the dashed line";
  }
}

// A number attribute of the first element of the text holding the marker
// after the given position; NaN when there is none.
double AttributeAfter(const std::string& text, size_t from, const std::string& name) {
  const size_t at = text.find(" " + name + "=\"", from);
  return at == std::string::npos ? std::nan("") : std::atof(text.c_str() + at + name.size() + 3);
}

// The left and right ends of an SVG path's points (its x coordinates).
std::pair<double, double> PathAcross(const std::string& d) {
  std::vector<double> numbers;
  for (const char* at = d.c_str(); *at;) {
    char* end = nullptr;
    const double value = std::strtod(at, &end);
    if (end == at) {
      ++at;
      continue;
    }
    numbers.push_back(value);
    at = end;
  }
  double left = INFINITY, right = -INFINITY;
  for (size_t i = 0; i < numbers.size(); i += 2) left = std::min(left, numbers[i]), right = std::max(right, numbers[i]);
  return {left, right};
}

// A page 40000 pixels wide, past the 16 bits of a Windows metafile's
// fields, drawn by LibreOffice from both metafiles: the picture fitted to
// its sheet, the blue rectangle at the page's right end stands where it
// does on the page, 39000 to 39990 pixels across.
TEST(PdxPageOutput, MetafilesBeyondSixteenBitsDrawTheirPageInLibreOffice) {
  if (!orvtest::HaveTool("soffice")) GTEST_SKIP() << "LibreOffice missing";
  orv::pdx::TPDFDocument document;
  ASSERT_EQ(document.OpenFromText(orvtest::PagePdf("/MediaBox [0 0 30000 10]", "0 0 1 rg 29250 2 742.5 6 re f"), ""),
            orv::pdx::TPDFOpenResult::Opened);
  const fs::path dir = orvtest::ScratchDir();
  std::vector<fs::path> files;
  for (const auto& [kind, extension] :
       {std::pair{TPDFOutputKind::EnhancedMetafile, ".emf"}, std::pair{TPDFOutputKind::Metafile, ".wmf"}}) {
    files.push_back(dir / (std::string("wide") + extension));
    orvtest::WriteFile(files.back(), DrawPage(document, PageOutputOption(kind)));
  }
  const std::vector<fs::path> svgs = orvtest::ConvertWithOffice(files, "svg");
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i].filename().string());
    ASSERT_TRUE(fs::exists(svgs[i])) << "LibreOffice could not read it";
    const std::string svg = orvtest::ReadFile(svgs[i]);
    const size_t picture = svg.find("class=\"BoundingBox\"");
    const size_t blue = svg.find("fill=\"rgb(0,0,255)\"");
    ASSERT_NE(picture, std::string::npos) << "no picture drawn";
    ASSERT_NE(blue, std::string::npos) << "no blue rectangle drawn";
    const double x = AttributeAfter(svg, picture, "x"), width = AttributeAfter(svg, picture, "width");
    const size_t d = svg.find(" d=\"", blue) + 4;
    const auto [left, right] = PathAcross(svg.substr(d, svg.find('"', d) - d));
    const auto pixels = [&](double at) { return (at - x) / width * 40000; };
    EXPECT_NEAR(pixels(left), 39000, 20) << "its left edge in page pixels";
    EXPECT_NEAR(pixels(right), 39990, 20) << "its right edge";
  }
}

}  // namespace
