#pragma once

#include <string_view>

#include "PdxDocument.h"
#include "PdxImageDecoder.h"

namespace orvtest {

// Image object 5 of a one-page PDF (with extra objects from 6), loaded into
// a decoder.
struct DecodedImage {
  orv::pdx::TPDFDocument document;
  orv::pdx::TPDFImageDecoder decoder;
};

// What the decoder is set up for before loading: drawing, the image list
// (EncodedOutput) or the EPS output (BitmapOutput).
enum class DecoderOutput { Drawing, Encoded, Bitmap };

// False when the fixture does not open.
bool DecodeImageObject(std::string_view entries, std::string_view data, std::string_view extra, DecodedImage& out,
                       DecoderOutput output = DecoderOutput::Drawing);

}  // namespace orvtest
