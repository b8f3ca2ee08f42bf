#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "PixelCompare.h"

namespace orvtest {

// Page 1 of the file as a peer draws it: "pdftoppm" (the crop box as the
// page) or "mutool" (mutool draw), at the resolution; empty when it fails.
RgbImage PeerPicture(const std::string& tool, const std::filesystem::path& pdf, int dpi);

// Whether the two peers draw page 1 differently beyond the render
// tolerance. Fails unless each drew a page and both are of one size: a peer
// that drew nothing, or another page size, is no disagreement.
testing::AssertionResult PeersDisagree(const std::filesystem::path& pdf, int dpi);

// Page 1 as the facade draws it: render_pages writes it into a BMP file.
// Fails the running test when the program fails or reports an error.
RgbImage FacadePicture(const std::filesystem::path& pdf, int dpi);

// Fails the running test unless ours matches the peer's picture of page 1
// at the resolution; prints the difference after the label. The peer's
// picture, empty when it drew none (which fails too).
RgbImage ExpectMatchesPeer(const RgbImage& ours, const std::string& tool, const std::filesystem::path& pdf, int dpi,
                           const std::string& label);

}  // namespace orvtest
