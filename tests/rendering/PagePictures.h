#pragma once

#include <filesystem>
#include <string>

#include "PixelCompare.h"

namespace orvtest {

// Page 1 of a PDF drawn by a peer ("pdftoppm" with the crop box, or
// "mutool"), read back from the PPM file it writes beside the PDF.
RgbImage PeerPage1(const std::string& tool, const std::filesystem::path& pdf, int dpi);

// Page 1 as the programs draw it: through the facade, by the render_pages
// harness; an empty image when the harness draws nothing.
RgbImage HarnessPage1(const std::filesystem::path& pdf, int dpi);

}  // namespace orvtest
