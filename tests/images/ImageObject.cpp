/*
 * Builds a minimal PDF whose object 5 is an image stream made from the given entries and data,
 * opens it without a password, and hands that stream to the fixture's decoder, which is set up for
 * exactly one output mode.
 */
#include "ImageObject.h"

#include <string>

#include "PdfFixture.h"

namespace orvtest {

bool DecodeImageObject(std::string_view entries, std::string_view data, std::string_view extra, DecodedImage& out,
                       DecoderOutput output) {
  const std::string pdf = MakeSimplePdf(
      "", "<< >>", StreamObject(5, "/Subtype /Image " + std::string(entries), data) + std::string(extra));
  if (out.document.OpenFromText(pdf, "") != orv::pdx::TPDFOpenResult::Opened) return false;
  auto* indObj = out.document.FindIndObj(5);
  if (!indObj) return false;
  out.decoder.EncodedOutput = output == DecoderOutput::Encoded;
  out.decoder.BitmapOutput = output == DecoderOutput::Bitmap;
  out.decoder.LoadFromObject(orv::pdx::PdxCast<orv::pdx::TPDFStream>(indObj->GetObject()));
  return true;
}

}  // namespace orvtest
