// The page tree's update before a document is written, judged by the
// readers of the written file.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "DocumentFixture.h"
#include "PDCatalog.h"
#include "PDDocument.h"
#include "Subprocess.h"
#include "TestPaths.h"
#include "WrittenFile.h"

using namespace orv;
namespace fs = std::filesystem;

namespace {

// Builds the text of an indirect object numbered number, generation 0, around the given body.
std::string Obj(int number, const std::string& body) {
  return std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
}

// /Length is set from data.size(), so it does not count the line ends written around the data.
std::string Stream(int number, const std::string& entries, const std::string& data) {
  return std::to_string(number) + " 0 obj\n<< " + entries + " /Length " + std::to_string(data.size()) +
         " >>\nstream\n" + data + "\nendstream\nendobj\n";
}

// A page drawn whole by its picture /Im0, the object given.
std::string PicturePage(int number, int picture) {
  // Every such page draws its content through stream 9 and has a 20 × 20 point media box.
  return Obj(number, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 20 20] /Contents 9 0 R /Resources << /XObject "
                     "<< /Im0 " + std::to_string(picture) + " 0 R >> >> >>");
}

// A 1 × 1 pixel RGB image whose three sample bytes are rgb.
std::string Picture(int number, std::string_view rgb) {
  return Stream(number, "/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8",
                std::string(rgb));
}

// The red, green and blue of the middle of page n as pdftoppm draws it.
std::string MiddleColour(const fs::path& file, int n) {
  // The page is drawn at 72 dpi, so a 20-point page becomes 20 × 20 pixels. With -singlefile the
  // output is prefix.ppm, which the next page's drawing overwrites.
  const fs::path prefix = file.parent_path() / "drawn";
  const std::string page = std::to_string(n);
  orvtest::Run({"pdftoppm", "-r", "72", "-f", page, "-l", page, "-singlefile", file.string(), prefix.string()});
  const std::string ppm = orvtest::ReadFile(prefix.string() + ".ppm");
  std::istringstream header(ppm);
  std::string magic;
  int width = 0;
  int height = 0;
  int maximum = 0;
  // Reads the PPM header: the magic, then width, height and maximum sample value.
  header >> magic >> width >> height >> maximum;
  // After the maximum value, tellg points at the one whitespace byte before the samples; +1 skips
  // it.
  const size_t pixels = static_cast<size_t>(header.tellg()) + 1;
  // Three bytes a pixel, row by row. For 20 × 20 the middle is row 10, column 10, at offset 3 ×
  // (10 × 20 + 10) = 630 past the header.
  const size_t middle = pixels + 3 * static_cast<size_t>((height / 2) * width + width / 2);
  return ppm.substr(middle, 3);
}

// The object qpdf lists under /Im0 for each page.
std::vector<std::string> QpdfPictures(const fs::path& file) {
  // Reads the page listing that qpdf prints with the images of each page.
  std::istringstream lines(orvtest::Run({"qpdf", "--show-pages", "--with-images", file.string()}).output);
  std::vector<std::string> pictures;
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.find("/Im0: ");
    // Keeps the text after "/Im0: " up to the line's first comma, one entry per page that lists
    // /Im0.
    if (at != std::string::npos) pictures.push_back(line.substr(at + 6, line.find(',') - at - 6));
  }
  return pictures;
}

TEST(PDPageTreeReaders, PagesKeepTheirOwnPictureOfTheSameNameAndShareTheSameOne) {
  // The test needs both external tools and stops at once if either is missing.
  for (const char* tool : {"qpdf", "pdftoppm"}) ASSERT_TRUE(orvtest::HaveTool(tool)) << tool;
  const std::string red("\xFF\x00\x00", 3);
  const std::string blue("\x00\x00\xFF", 3);
  // Pages 1 and 3 show picture 10, page 2 its own picture 11, all as /Im0.
  const std::string original = docfix::PdfFromObjects(
      Obj(1, "<< /Type /Catalog /Pages 2 0 R >>") + Obj(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>") +
      PicturePage(3, 10) + PicturePage(4, 11) + PicturePage(5, 10) + Stream(9, "", "q 20 0 0 20 0 0 cm /Im0 Do Q") +
      Picture(10, red) + Picture(11, blue));
  auto document = docfix::LoadDocument(original);
  ASSERT_EQ(document->GetPageCount(), 3);
  // The catalog update runs before writing; its result in the written file is what the readers
  // judge.
  document->GetCatalog()->Update();
  const fs::path file = orvtest::ScratchDir() / "pictures.pdf";
  orvtest::WriteFile(file, docfix::WriteWhole(*document));

  // The written file must pass qpdf's structural check.
  const orvtest::RunResult check = orvtest::Run({"qpdf", "--check", file.string()}, true);
  EXPECT_EQ(check.exitCode, 0) << check.output;
  // Pages 1 and 3 use picture 10 and must show red; page 2 uses picture 11 and must show blue.
  const std::string colours[] = {red, blue, red};
  for (int page = 1; page <= 3; ++page) {
    EXPECT_EQ(MiddleColour(file, page), colours[page - 1]) << "page " << page;
  }
  const std::vector<std::string> pictures = QpdfPictures(file);
  ASSERT_EQ(pictures.size(), 3u);
  // The two pages that share picture 10 must still point at one object after the update.
  EXPECT_EQ(pictures[0], pictures[2]) << "one object for the picture pages 1 and 3 share";
  EXPECT_NE(pictures[0], pictures[1]);
}

}  // namespace
