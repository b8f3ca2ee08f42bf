// Metafile pages as LibreOffice reads them, against the BMP page: vector,
// text and picture pages in each metafile output.
#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <string>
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
using orv::pdx::TPdxPageOutput;

// LibreOffice shows a picture at its size in inches on a 96 dpi screen:
// at 96 dpi its pixels are ours.
constexpr double kDpi = 96;

std::string DrawPage(orv::pdx::TPDFDocument& document, TPdxPageOutput option) {
  orv::pdx::TPdxPageOutputRequest request;
  request.Options = static_cast<int32_t>(option);
  request.DPI = kDpi;
  request.Settings.HighQuality = 1;  // as the facade draws
  request.Settings.UseGDIPlus = 1;
  orv::TMemoryStream stream;
  std::string errorText;
  EXPECT_EQ(orv::pdx::DrawPageToStream(document.GetPageTree(), request, stream, errorText), 1);
  EXPECT_EQ(errorText, "");
  return stream.ToString();
}

// The picture's drawn part: LibreOffice places it on a sheet of its own.
orvtest::RgbImage Trimmed(const fs::path& picture, const fs::path& ppm) {
  orvtest::Run({"convert", picture.string(), "-background", "white", "-flatten", "-trim", "+repage", ppm.string()});
  return orvtest::ReadPpm(ppm);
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
// plays no part: red across, green down.
std::string GradientHex() {
  std::string hex;
  char byte[3];
  for (int y = 0; y < 106; ++y)
    for (int x = 0; x < 160; ++x)
      for (int value : {x * 255 / 159, y * 255 / 105, 128}) {
        std::snprintf(byte, sizeof byte, "%02X", value);
        hex += byte;
      }
  return hex;
}

// LibreOffice's drawing of a metafile against our page: its own edge
// smoothing and half-pixel placement of bitmaps put more pixels far off
// than the peers' tolerance (0.5%, mean 8) allows; measured up to 1.6% and
// a mean of 11 (the Windows metafile's flattened glyph curves).
constexpr double kMaxFarShare = 0.02;
constexpr double kMaxMeanError = 12;

struct TPage {
  const char* name;
  std::string pdf;
  bool pictures;
};

std::vector<TPage> Pages() {
  return {
      {"vector", orvtest::PagePdf("/MediaBox [0 0 300 200] /Resources << >>", VectorContent()), false},
      {"text",
       orvtest::PagePdf("/MediaBox [0 0 300 120] /Resources << /Font << /F 5 0 R >> >>",
                        "BT /F 28 Tf 10 70 Td (Metafile Ag) Tj 0 -40 Td 0 0 1 rg (text page) Tj ET",
                        "5 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>\nendobj\n"),
       false},
      {"picture",
       orvtest::PagePdf("/MediaBox [0 0 200 150] /Resources << >>",
                        "0 0 1 rg 10 10 180 20 re f q 120 0 0 79.5 40 50 cm BI /W 160 /H 106 /CS /RGB /BPC 8 /F "
                        "/AHx ID\n" +
                            GradientHex() + "> EI Q"),
       true},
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
    fs::path path;
    orvtest::RgbImage reference;
  };
  std::vector<TFile> files;
  for (const TPage& page : Pages()) {
    SCOPED_TRACE(page.name);
    orv::pdx::TPDFDocument document;
    ASSERT_EQ(document.OpenFromText(page.pdf, ""), orv::pdx::TPDFOpenResult::Opened);
    const std::string stem = page.name;
    orvtest::WriteFile(dir / (stem + ".bmp"), DrawPage(document, TPdxPageOutput::Bmp));
    const auto reference = Trimmed(dir / (stem + ".bmp"), dir / (stem + "-bmp.ppm"));
    const std::string emf = DrawPage(document, TPdxPageOutput::EnhancedMetafile);
    const std::string plus = DrawPage(document, TPdxPageOutput::GdiPlusMetafile);
    const std::string wmf = DrawPage(document, TPdxPageOutput::WindowsMetafile);
    const TRecordCounts gdi = CountRecords(emf), gdiPlus = CountRecords(plus);
    EXPECT_GT(gdi.paths, 0);
    EXPECT_EQ(gdi.pictures > 0, page.pictures) << "pictures only where the page has them";
    EXPECT_EQ(gdiPlus.pictures + gdiPlus.paths, 0) << "EMF+ only";
    EXPECT_GT(gdiPlus.emfPlus, 3);
    EXPECT_EQ(gdi.clips > 0, stem == "vector") << "clip paths where the page clips";
    ASSERT_GE(wmf.size(), 22u);
    EXPECT_EQ(orv::GetLE32(std::span(reinterpret_cast<const uint8_t*>(wmf.data()), wmf.size()), 0), 0x9AC6CDD7u);
    for (const auto& [name, bytes] : {std::pair{stem + "-emf.emf", emf}, {stem + "-wmf.wmf", wmf},
                                      {stem + "-plus.emf", plus}}) {
      orvtest::WriteFile(dir / name, bytes);
      files.push_back({dir / name, reference});
    }
  }
  std::vector<fs::path> paths;
  for (const TFile& file : files) paths.push_back(file.path);
  const std::vector<fs::path> pngs = orvtest::ConvertWithOffice(paths, "png");
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i].path.filename().string());
    ASSERT_TRUE(fs::exists(pngs[i])) << "LibreOffice could not read it";
    const auto back = Trimmed(pngs[i], dir / (files[i].path.stem().string() + ".ppm"));
    const auto difference = orvtest::ComparePixels(back, files[i].reference);
    std::cout << files[i].path.filename() << " read back: " << back.width << "x" << back.height << " against "
              << files[i].reference.width << "x" << files[i].reference.height << ", MAE "
              << difference.meanAbsoluteError << ", far " << difference.farShareShifted << "\n";
    EXPECT_TRUE(difference.sizesMatch);
    EXPECT_LE(difference.meanAbsoluteError, kMaxMeanError);
    EXPECT_LE(difference.farShareShifted, kMaxFarShare);
  }
}

}  // namespace
