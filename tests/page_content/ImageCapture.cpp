/*
 * ImageCaptureDevice turns each image the interpreter draws into a bitmap, saved bytes with their
 * format, and a decoded picture. CaptureImages renders every page of a PDF through one device and
 * returns those captures in drawing order. HexStreamObject builds an indirect stream object whose
 * data is ASCII-hex encoded.
 */
#include "ImageCapture.h"

#include "PDDocument.h"
#include "PDImage.h"
#include "PageRunner.h"
#include "Streams.h"

namespace pctest {

void ImageCaptureDevice::DrawImage(orv::TovPDState& state, orv::TovPDImage& image) {
  CapturedImage captured;
  captured.name = image.IsInline() ? "" : image.GetResourceName();
  // The state is attached before any conversion, so all three conversions below see the drawing
  // state.
  image.SetState(&state);
  orv::TMemoryStream bitmapBytes;
  if (image.SaveAsBitmap(bitmapBytes)) {
    captured.bitmap = std::make_unique<orv::TBitmap>();
    captured.bitmap->LoadFromBytes({bitmapBytes.Memory(), static_cast<size_t>(bitmapBytes.GetSize())});
  }
  orv::TMemoryStream saved;
  orv::TovPDImageFormat format{};
  // The true argument allows JPEG output; format receives the format chosen, and savedFormat stays
  // -1 when the save declines.
  if (image.SaveToStream(saved, true, format)) {
    captured.saved = saved.ToString();
    captured.savedFormat = static_cast<int32_t>(format);
  }
  captured.picture = image.DecodePicture();
  images.push_back(std::move(captured));
}

std::vector<CapturedImage> CaptureImages(std::string_view pdf) {
  LoadedPdf loaded(pdf, false);
  ImageCaptureDevice device;
  // Pages are numbered from 1 through GetPageCount inclusive.
  for (int32_t page = 1; page <= loaded.Document().GetPageCount(); ++page) loaded.Render(device, page);
  return std::move(device.images);
}

std::string HexStreamObject(int number, std::string_view dictionaryEntries, std::string_view hex) {
  // The ">" end-of-data marker of ASCIIHexDecode counts in /Length; hex "FF00" gives data "FF00>"
  // and /Length 5.
  const std::string data = std::string(hex) + ">";
  return std::to_string(number) + " 0 obj\n<< " + std::string(dictionaryEntries) +
         " /Filter /ASCIIHexDecode /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
         "\nendstream\nendobj\n";
}

}  // namespace pctest
