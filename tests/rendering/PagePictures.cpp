/*
 * Gets page 1 of a PDF as an RgbImage either from an outside tool, read back from the PPM it
 * writes, or from the render_pages harness, read back from its BMP, so tests can compare the two
 * drawings.
 */
#include "PagePictures.h"

#include <chrono>
#include <span>

#include "Bitmap.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace orvtest {

using namespace std::chrono_literals;

RgbImage PeerPage1(const std::string& tool, const std::filesystem::path& pdf, int dpi) {
  // The name carries tool and resolution so several drawings can sit beside one PDF: a.pdf by
  // mutool at 72 dpi gives a-mutool72.ppm.
  const auto out = pdf.parent_path() / (pdf.stem().string() + "-" + tool + std::to_string(dpi));
  // With -singlefile pdftoppm adds ".ppm" to the name itself; mutool is handed the whole file
  // name.
  if (tool == "pdftoppm") {
    Run({"pdftoppm", "-cropbox", "-r", std::to_string(dpi), "-singlefile", "-l", "1", pdf.string(), out.string()});
  } else {
    Run({"mutool", "draw", "-q", "-r", std::to_string(dpi), "-o", out.string() + ".ppm", pdf.string(), "1"});
  }
  return ReadPpm(out.string() + ".ppm");
}

RgbImage HarnessPage1(const std::filesystem::path& pdf, int dpi) {
  const auto out = pdf.parent_path() / (pdf.stem().string() + "-ours" + std::to_string(dpi));
  const auto program = BinaryDir() / "bench" / "render_pages";
  Run({program.string(), "-r", std::to_string(dpi), "-l", "1", pdf.string(), out.string()}, true, {}, 120s);
  // The harness writes a folder named after out, with one BMP a page.
  const std::filesystem::path bmp = out / "page-1.bmp";
  if (!std::filesystem::exists(bmp)) return {};
  const std::string bytes = ReadFile(bmp);
  orv::TBitmap picture;
  picture.LoadFromBytes(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  return FromBitmap(picture);
}

}  // namespace orvtest
