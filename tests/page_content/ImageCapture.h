#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Bitmap.h"
#include "RecordingDevice.h"

namespace pctest {

// One image as the interpreter handed it over, converted each way the
// extractor asks for.
struct CapturedImage {
  std::string name;                      // resource name; empty for inline images
  std::unique_ptr<orv::TBitmap> bitmap;  // SaveAsBitmap; nullptr when it declined
  std::unique_ptr<orv::TGraphic> picture;  // DecodePicture; nullptr when it declined
  std::string saved;                     // SaveToStream with JPEG allowed
  int32_t savedFormat = -1;              // -1 when SaveToStream declined
};

class ImageCaptureDevice : public RecordingDevice {
 public:
  void DrawImage(orv::TovPDState& state, orv::TovPDImage& image) override;
  std::vector<CapturedImage> images;
};

// Every image drawn on every page of a PDF, in drawing order.
std::vector<CapturedImage> CaptureImages(std::string_view pdf);

// An indirect stream object "N 0 obj" whose data is given in hex.
std::string HexStreamObject(int number, std::string_view dictionaryEntries, std::string_view hex);

}  // namespace pctest
