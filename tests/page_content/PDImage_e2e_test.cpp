/*
 * Checks that images decoded from PDFs match, pixel by pixel within a tolerance, what the
 * pdfimages tool extracts from the same files. The PDFs come from several places: img2pdf over
 * pictures a Python PIL script draws, an inline JPEG made with cjpeg, JPEG data with a rewritten
 * frame header, and a corpus directory. PeerImages runs pdfimages and decodes its Netpbm output
 * with ReadNetpbm. MaxDifference then compares those rasters with the bitmaps CaptureImages
 * returns. The saved format shows whether JPEG data passed through unchanged or was decoded to a
 * bitmap. Each test skips when a tool it needs is absent.
 */
#include "PDImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "ImageCapture.h"
#include "PdfFixture.h"
#include "PeerRequirement.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace fs = std::filesystem;

namespace {

// A decoded PBM, PGM or PPM file as pdfimages writes them.
struct Raster {
  int width = 0;
  int height = 0;
  std::vector<orv::TColor> pixels;  // 0x00BBGGRR, as TBitmap::Pixel answers
};

// Reads the magic, width, height and, except for P4, the maximum value, then skips the single
// whitespace byte that ends the header. P4 packs eight pixels a byte, most significant bit first,
// with rows padded to whole bytes, and a set bit is black. P5 copies its one gray sample into all
// three channels. Above a maximum of 255 each sample takes two bytes, and only the first, high
// byte is kept. Bytes past the end of the data read as 0.
Raster ReadNetpbm(const std::string& bytes) {
  std::istringstream in(bytes);
  std::string magic;
  int maxValue = 1;
  Raster raster;
  in >> magic >> raster.width >> raster.height;
  if (magic != "P4") in >> maxValue;
  in.get();
  const int channels = magic == "P6" ? 3 : 1;
  const int sampleBytes = maxValue > 255 ? 2 : 1;
  // For example, width 23 gives 3 bytes per P4 row.
  const size_t rowBytes = (static_cast<size_t>(raster.width) + 7) / 8;
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto byte = [&](size_t at) { return at < data.size() ? static_cast<uint8_t>(data[at]) : 0; };
  for (int y = 0; y < raster.height; ++y) {
    for (int x = 0; x < raster.width; ++x) {
      int rgb[3];
      if (magic == "P4") {
        const bool black = byte(y * rowBytes + x / 8) & (0x80 >> (x % 8));
        rgb[0] = rgb[1] = rgb[2] = black ? 0 : 255;
      } else {
        const size_t pixel = (static_cast<size_t>(y) * raster.width + x) * channels;
        // For two-byte samples the index is doubled, so it lands on each sample's high byte.
        for (int c = 0; c < 3; ++c) rgb[c] = byte((pixel + (channels == 3 ? c : 0)) * sampleBytes);
      }
      // Red goes in the low byte, matching the 0x00BBGGRR order TBitmap::Pixel uses.
      raster.pixels.push_back(rgb[0] | (rgb[1] << 8) | (rgb[2] << 16));
    }
  }
  return raster;
}

// The images pdfimages extracts from a PDF (masks left out), in page order.
std::vector<Raster> PeerImages(const fs::path& pdf) {
  // Output goes to a peer directory beside the PDF with names starting peer-, so sorting the names
  // restores extraction order.
  const fs::path prefix = pdf.parent_path() / "peer" / "peer";
  fs::create_directories(prefix.parent_path());
  // The -list output has two header lines, then one row per extracted file with page, number and
  // type. Every row advances index, but only rows of type image are read, which keeps the rows
  // aligned with the sorted files while masks are left out.
  const auto list = orvtest::Run({"pdfimages", "-list", pdf.string()});
  EXPECT_EQ(orvtest::Run({"pdfimages", pdf.string(), prefix.string()}).exitCode, 0);
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(prefix.parent_path())) {
    if (entry.path().filename().string().rfind("peer-", 0) == 0) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  std::istringstream rows(list.output);
  std::string line;
  std::vector<Raster> images;
  size_t index = 0;
  for (int header = 0; std::getline(rows, line);) {
    if (header < 2) {
      ++header;
      continue;
    }
    std::istringstream fields(line);
    std::string page, num, type;
    fields >> page >> num >> type;
    if (index < files.size() && type == "image") images.push_back(ReadNetpbm(orvtest::ReadFile(files[index])));
    ++index;
  }
  // The PDFs of one test share a directory and so share this peer directory. Removing the files
  // keeps the next call from reading them.
  for (const fs::path& file : files) fs::remove(file);
  return images;
}

// Largest channel difference between our bitmaps and the peer's images.
int MaxDifference(const std::vector<pctest::CapturedImage>& ours, const std::vector<Raster>& peer, const fs::path& pdf) {
  // Returns 256, above any channel difference, when an image was not converted or its size
  // differs, so every tolerance check fails. Otherwise it takes the largest red, green or blue
  // difference over all pixels.
  EXPECT_EQ(ours.size(), peer.size()) << pdf;
  int worst = 0;
  for (size_t i = 0; i < std::min(ours.size(), peer.size()); ++i) {
    if (!ours[i].bitmap) {
      ADD_FAILURE() << pdf << " image " << i << " was not converted";
      return 256;
    }
    const orv::TBitmap& bitmap = *ours[i].bitmap;
    EXPECT_EQ(bitmap.Width(), peer[i].width) << pdf;
    EXPECT_EQ(bitmap.Height(), peer[i].height) << pdf;
    if (bitmap.Width() != peer[i].width || bitmap.Height() != peer[i].height) return 256;
    for (int y = 0; y < bitmap.Height(); ++y) {
      for (int x = 0; x < bitmap.Width(); ++x) {
        const orv::TColor a = bitmap.Pixel(x, y);
        const orv::TColor b = peer[i].pixels[static_cast<size_t>(y) * bitmap.Width() + x];
        for (int shift = 0; shift < 24; shift += 8) worst = std::max(worst, std::abs(((a >> shift) & 0xFF) - ((b >> shift) & 0xFF)));
      }
    }
  }
  return worst;
}

bool HavePython() {
  // True only when python3 at that path runs and imports PIL, which kMakePictures needs.
  return orvtest::Run({"/usr/bin/python3", "-c", "import PIL"}).exitCode == 0;
}

// Source pictures made with PIL: gradients in every mode img2pdf embeds.
constexpr const char* kMakePictures = R"(
import sys
from PIL import Image
w, h = 23, 17
def ramp(mode, f):
    im = Image.new(mode, (w, h))
    im.putdata([f(x, y) for y in range(h) for x in range(w)])
    return im
d = sys.argv[1]
ramp('L', lambda x, y: (x * 11 + y * 3) % 256).save(d + '/gray.png')
ramp('RGB', lambda x, y: (x * 11, y * 15, (x * y) % 256)).save(d + '/rgb.png')
for bits, colours in ((1, 2), (4, 16), (8, 256)):
    im = ramp('P', lambda x, y: (x + y * w) % colours)
    im.putpalette([(i * 37 + c * 91) % 256 for i in range(colours) for c in range(3)])
    im.save(d + '/pal%d.png' % bits, bits=bits)
ramp('I;16', lambda x, y: (x * 2801 + y * 1000) % 65536).save(d + '/gray16.png')
ramp('RGB', lambda x, y: (x * 11, y * 15, 128)).save(d + '/rgb.jpg', quality=90)
ramp('L', lambda x, y: x * 11).save(d + '/gray.jpg', quality=90)
ramp('CMYK', lambda x, y: (x * 11, y * 15, 0, 40)).save(d + '/cmyk.jpg', quality=90)
)";

// pdfimages writes one-bit Indexed images as their raw bits (index 1
// black); the colours are the picture script's palette entries 1 and 0.
void ApplyOneBitPalette(std::vector<Raster>& images) {
  for (Raster& image : images) {
    // ReadNetpbm gives a set bit, index 1, the value 0, and gives index 0 any other value.
    for (orv::TColor& pixel : image.pixels) pixel = pixel == 0 ? 0xdb8025 : 0xb65b00;
  }
}

// tolerance is the largest allowed channel difference; saved is the format the captured image must
// report.
struct PictureCase {
  const char* file;
  int tolerance;
  orv::TovPDImageFormat saved;
  const char* why;
};

TEST(PDImageE2ETest, PixelsMatchPdfimagesForImg2pdfFiles) {
  if (!orvtest::HaveTool("img2pdf") || !orvtest::HaveTool("pdfimages") || !HavePython()) GTEST_SKIP();
  const fs::path dir = orvtest::ScratchDir();
  // The script writes every picture into dir before any case runs.
  ASSERT_EQ(orvtest::Run({"/usr/bin/python3", "-c", kMakePictures, dir.string()}).exitCode, 0);
  const PictureCase cases[] = {
      {"gray.png", 0, orv::TovPDImageFormat::Bitmap, "DeviceGray 8 bits"},
      {"rgb.png", 0, orv::TovPDImageFormat::Bitmap, "DeviceRGB 8 bits"},
      {"pal1.png", 0, orv::TovPDImageFormat::Bitmap, "Indexed 1 bit"},
      {"pal4.png", 0, orv::TovPDImageFormat::Bitmap, "Indexed 4 bits"},
      {"pal8.png", 0, orv::TovPDImageFormat::Bitmap, "Indexed 8 bits"},
      {"gray16.png", 0, orv::TovPDImageFormat::Bitmap, "DeviceGray 16 bits"},
      // Chroma upsampling differs between JPEG decoders by a few levels.
      {"rgb.jpg", 12, orv::TovPDImageFormat::JPEG, "DCT in RGB: passed through"},
      {"gray.jpg", 0, orv::TovPDImageFormat::Bitmap, "DCT in gray: decoded"},
      {"cmyk.jpg", 2, orv::TovPDImageFormat::Bitmap, "DCT in CMYK (Adobe inverted, /Decode)"},
  };
  for (const PictureCase& c : cases) {
    const fs::path picture = dir / c.file;
    const fs::path pdf = dir / (std::string(c.file) + ".pdf");
    ASSERT_EQ(orvtest::Run({"img2pdf", picture.string(), "-o", pdf.string()}).exitCode, 0) << c.why;
    const auto ours = pctest::CaptureImages(orvtest::ReadFile(pdf));
    std::vector<Raster> peer = PeerImages(pdf);
    // Only the one-bit palette picture needs its raw bits turned into colours before comparing.
    if (std::string(c.file) == "pal1.png") ApplyOneBitPalette(peer);
    EXPECT_LE(MaxDifference(ours, peer, pdf), c.tolerance) << c.why;
    ASSERT_EQ(ours.size(), 1u) << c.why;
    EXPECT_EQ(ours[0].savedFormat, static_cast<int32_t>(c.saved)) << c.why;
    // Data passed through as JPEG must equal the source picture file byte for byte.
    if (c.saved == orv::TovPDImageFormat::JPEG) {
      EXPECT_EQ(ours[0].saved, orvtest::ReadFile(picture)) << c.why;
    }
  }
}

TEST(PDImageE2ETest, InlineJpegBecomesABitmap) {
  if (!orvtest::HaveTool("cjpeg") || !orvtest::HaveTool("pdfimages")) GTEST_SKIP();
  const fs::path dir = orvtest::ScratchDir();
  // An 8 by 4 RGB picture with three bytes a pixel, compressed by cjpeg and read from its standard
  // output.
  std::string ppm = "P6\n8 4\n255\n";
  for (int i = 0; i < 8 * 4; ++i) ppm += {static_cast<char>(100 + i), static_cast<char>(150 - i), '\x40'};
  orvtest::WriteFile(dir / "in.ppm", ppm);
  const std::string jpeg = orvtest::Run({"cjpeg", "-quality", "95", (dir / "in.ppm").string()}).output;
  ASSERT_FALSE(jpeg.empty());
  const fs::path pdf = dir / "inline.pdf";
  // The inline image uses abbreviated keys for width, height, bits, colour space and filter, with
  // the JPEG bytes between ID and EI.
  orvtest::WriteFile(pdf, orvtest::MakeSimplePdf("BI /W 8 /H 4 /BPC 8 /CS /RGB /F /DCT ID " + jpeg + " EI"));
  const auto ours = pctest::CaptureImages(orvtest::ReadFile(pdf));
  EXPECT_LE(MaxDifference(ours, PeerImages(pdf), pdf), 12);
  ASSERT_EQ(ours.size(), 1u);
  // The data of an inline image is read once: SaveAsBitmap took it all.
  EXPECT_EQ(ours[0].savedFormat, static_cast<int32_t>(orv::TovPDImageFormat::Bitmap));
}

// A JPEG whose own frame is larger than the image it is the data of is not
// passed on at its frame's size (drawn and allocated past what the page's
// picture budget counted) but decoded at the image's size; one of the
// image's size still passes unchanged.
TEST(PDImageE2ETest, JpegFrameLargerThanItsImageIsDecodedAtTheImageSize) {
  if (!orvtest::HaveTool("cjpeg")) GTEST_SKIP();
  const fs::path dir = orvtest::ScratchDir();
  std::string ppm = "P6\n16 16\n255\n";
  for (int i = 0; i < 16 * 16; ++i) ppm += {static_cast<char>(i), static_cast<char>(255 - i), '\x40'};
  orvtest::WriteFile(dir / "in.ppm", ppm);
  const std::string jpeg = orvtest::Run({"cjpeg", (dir / "in.ppm").string()}).output;
  ASSERT_GT(jpeg.size(), 20u);
  orvtest::WriteFile(dir / "scans.txt", "0;\n1;\n2;\n");
  const std::string threeScans =
      orvtest::Run({"cjpeg", "-scans", (dir / "scans.txt").string(), (dir / "in.ppm").string()}).output;
  // The frame's height and width bytes replaced.
  const auto framed = [](std::string data, std::string_view heightWidth) {
    // In a baseline frame the marker's two bytes are followed by a two-byte length and a one-byte
    // precision. Offset 5 therefore starts the two-byte height, followed by the two-byte width,
    // both big-endian.
    const size_t frame = data.find("\xFF\xC0");
    if (frame == std::string::npos) ADD_FAILURE() << "no baseline frame";
    else data.replace(frame + 5, 4, heightWidth);
    return data;
  };
  const std::string large = framed(jpeg, std::string("\x08\x00\x08\x00", 4));
  const auto bitmap = static_cast<int32_t>(orv::TovPDImageFormat::Bitmap);
  const struct {
    std::string data;
    int32_t format;
    const char* why;
  } cases[] = {
      {jpeg, static_cast<int32_t>(orv::TovPDImageFormat::JPEG), "the image's own size passes unchanged"},
      {large, bitmap, "a larger frame is decoded"},
      {framed(jpeg, std::string("\x08\x00\x00\x10", 4)), bitmap, "a frame of 16 x 2048 is decoded"},
      {framed(jpeg, std::string("\x00\x10\x08\x00", 4)), bitmap, "a frame of 2048 x 16 is decoded"},
      {framed(threeScans, std::string("\x08\x00\x08\x00", 4)), bitmap,
       "a larger frame of one component a scan is decoded"},
  };
  for (const auto& c : cases) {
    // The image object says 16 by 16 whatever the frame says. The picture must stay 16 by 16, and
    // only the unmodified JPEG keeps JPEG as its saved format.
    const std::string image = "5 0 obj\n<< /Type /XObject /Subtype /Image /Width 16 /Height 16 /ColorSpace /DeviceRGB "
                              "/BitsPerComponent 8 /Filter /DCTDecode /Length " + std::to_string(c.data.size()) +
                              " >>\nstream\n" + c.data + "\nendstream\nendobj\n";
    const auto images = pctest::CaptureImages(
        orvtest::MakeSimplePdf("q 100 0 0 100 72 500 cm /Im Do Q", "<< /XObject << /Im 5 0 R >> >>", image));
    ASSERT_EQ(images.size(), 1u) << c.why;
    ASSERT_TRUE(images[0].picture) << c.why;
    EXPECT_EQ(images[0].picture->Width(), 16) << c.why;
    EXPECT_EQ(images[0].picture->Height(), 16) << c.why;
    EXPECT_EQ(images[0].savedFormat, c.format) << c.why;
  }
}

TEST(PDImageE2ETest, PixelsMatchPdfimagesForCorpusFiles) {
  if (!orvtest::HaveTool("pdfimages")) GTEST_SKIP();
  const char* names[] = {"cmyk-image.pdf",          "grayscale-image.pdf", "imagemagick-ASCII85Decode.pdf",
                         "imagemagick-CCITTFaxDecode.pdf", "imagemagick-images.pdf", "imagemagick-lzw.pdf",
                         "inline-image.pdf"};
  for (const char* name : names) {
    const fs::path pdf = orvtest::CorpusDir() / name;
    // A file absent from the corpus is reported and skipped, not failed.
    if (!fs::exists(pdf)) {
      orvtest::ReportMissing(pdf.string());
      continue;
    }
    // The one JPEG among them is decoded by two different decoders.
    EXPECT_LE(MaxDifference(pctest::CaptureImages(orvtest::ReadFile(pdf)), PeerImages(pdf), pdf), 8) << name;
  }
}

}  // namespace
