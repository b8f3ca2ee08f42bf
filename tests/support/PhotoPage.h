#pragma once

#include <filesystem>

namespace orvtest {

// How the photograph's samples are packed.
enum class TPhotoCoding { Jpeg, Flate };

// An A4 page as a mark-up program writes it over a photograph: the picture
// (ghostscript's drawing of two figures with a caption band, 781 × 627 at
// 150 dpi) placed off the pixel grid, with an opaque soft mask and a white
// colour key, inside optional content and a graphics state; then a line of
// Helvetica text across its top edge. qpdf packs the other streams. Written
// into dir as photo-page-jpeg.pdf or photo-page-flate.pdf; fails the running
// test when a tool fails.
std::filesystem::path WritePhotoPage(const std::filesystem::path& dir, TPhotoCoding coding);

}  // namespace orvtest
