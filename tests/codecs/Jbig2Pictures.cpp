/*
 * Produces JBIG2 test inputs and reads back the results. It makes random bilevel pictures and
 * random adaptive-pixel offsets, builds a stream whose black square region is followed by a
 * segment the decoder refuses, and decodes page 1 into a bitmap. All randomness comes from the
 * caller's generator, so a fixed seed reproduces a case.
 */
#include "Jbig2Pictures.h"

#include <algorithm>

#include "PdxJBIG2.h"

namespace orvtest::jbig2 {

TBitmap RandomPicture(std::mt19937& random, int32_t width, int32_t height) {
  TBitmap bitmap(width, height);
  // One of four styles is chosen for the whole picture. Density matters only for noise (style 0),
  // where it makes 1/8 to 7/8 of the pixels black.
  const int kind = static_cast<int>(random() % 4);
  const uint32_t density = 1 + random() % 7;
  for (int32_t y = 0; y < height; ++y) {
    // About one row in four, never the first, copies the row above whatever the style; these are
    // the runs that typical prediction can skip.
    if (y > 0 && random() % 4 == 0) {  // a repeated row
      for (int32_t x = 0; x < width; ++x) bitmap.Set(x, y, bitmap.At(x, y - 1));
      continue;
    }
    for (int32_t x = 0; x < width; ++x) {
      bool black = false;
      if (kind == 0) black = random() % 8 < density;
      if (kind == 1) black = (x / 7 + y / 5) % 3 == 0;
      if (kind == 2) black = (y % 12 < 9) && (x % 8 < 5) && ((x + y) % 4 == 0 || y % 12 == 0 || x % 8 == 0);
      if (kind == 3) black = ((x * x + y * 3) / 17) % 2 == 1;
      bitmap.Set(x, y, black ? 1 : 0);
    }
  }
  return bitmap;
}

TOffsets RandomAdaptivePixels(std::mt19937& random, int count) {
  TOffsets at;
  for (int i = 0; i < count; ++i) {
    // y is 0 to -3. On the coded row x is -1 to -8, so the pixel lies before the coded one; on
    // rows above, x spans -8 to 8.
    const int y = -static_cast<int>(random() % 4);
    const int x = y == 0 ? -1 - static_cast<int>(random() % 8) : static_cast<int>(random() % 17) - 8;
    at.emplace_back(x, y);
  }
  return at;
}

std::string SquareThenFailingSegment(TFailingSegment failing) {
  TBitmap square(kSquare[2], kSquare[2]);
  std::fill(square.pixels.begin(), square.pixels.end(), 1);
  TSegmentWriter writer;
  writer.PageInformation(kSquarePage[0], kSquarePage[1], 0);
  // Segment type 38, an immediate lossless generic region, holds the all-black square MMR-coded at
  // (16, 8).
  writer.Region(38, square, kSquare[0], kSquare[1], 0, 1, "", EncodeMMR(square));
  if (failing == TFailingSegment::TextRegionWithoutDictionary) {
    const std::string info = BigEndian32(16) + BigEndian32(16) + BigEndian32(0) + BigEndian32(0) + '\0';
    const std::string flags(2, '\0');
    // A text region (type 6) refers to a segment number five past the next one, and no segment
    // with that number is ever written.
    writer.Segment(6, info + flags + BigEndian32(1), {writer.NextNumber() + 5});
  } else {
    const uint32_t endRow = kSquarePage[1] - 1;
    // Segment type 50 is an end of stripe; its data is the last page row, 47.
    writer.Segment(50, BigEndian32(endRow), {}, 3);
  }
  writer.EndOfPage();
  return writer.Data();
}

TBitmap DecodePage(const std::string& stream, const std::string& globals) {
  orv::pdx::TPdxJBIG2Decoder decoder;
  // A refused stream yields a default TBitmap, which callers treat as the empty answer.
  if (!decoder.DecodeWithGlobals(stream, globals)) return {};
  TBitmap page(decoder.Width, decoder.Height);
  std::string row;
  for (int32_t y = 0; y < decoder.Height; ++y) {
    // Each row string holds one byte per pixel, and that byte is copied as the pixel value.
    decoder.GetScanline(y, row);
    for (int32_t x = 0; x < decoder.Width; ++x) page.Set(x, y, static_cast<uint8_t>(row[static_cast<size_t>(x)]));
  }
  return page;
}

}  // namespace orvtest::jbig2
