/*
 * Wraps the JBIG2 stream decoder. Each decode builds a fresh stream decoder with the pixel cap and
 * feeds it the globals and the data. It then copies page 1 into byte strings, one per row, which
 * GetScanline hands out later.
 */
#include "PdxJBIG2.h"

#include <exception>

#include "PdxJBIG2Stream.h"

namespace orv::pdx {

bool TPdxJBIG2Decoder::Decode(const TJBIG2ByteArray& data) { return DecodeWithGlobals(data, {}); }

bool TPdxJBIG2Decoder::DecodeWithGlobals(const TJBIG2ByteArray& data, const TJBIG2ByteArray& globals) {
  if (data.empty()) return false;
  TJBIG2StreamDecoder stream(pixelCap_);
  stream.SetGlobalData(globals);
  std::exception_ptr failure;
  try {
    stream.Decode(data);
  } catch (const EDecodeLimit&) {
    // A limit hit takes no page, so Width, Height and the rows keep whatever an earlier decode
    // left in them.
    return false;
  } catch (const EDecodeError&) {
    // The regions decoded before the failing segment stay on the page.
    failure = std::current_exception();
  }
  // The page is taken before rethrowing, so a caller that catches the decode error can still read
  // the regions decoded before it.
  const bool decoded = TakePage(stream);
  if (failure) std::rethrow_exception(failure);
  return decoded;
}

bool TPdxJBIG2Decoder::TakePage(const TJBIG2StreamDecoder& stream) {
  if (stream.NumberOfPages() < 1) return false;
  const TJBIG2Bitmap* page = stream.PageBitmap();
  if (!page) throw EDecodeError("page 1 is missing");
  Width = page->Width();
  Height = page->Height();
  if (Width < 1 || Height < 1) return false;
  rows_.assign(static_cast<size_t>(Height), {});
  for (int32_t y = 0; y < Height; ++y)
    rows_[static_cast<size_t>(y)].assign(reinterpret_cast<const char*>(page->Row(y)), static_cast<size_t>(Width));
  return true;
}

bool TPdxJBIG2Decoder::GetScanline(int32_t row, TJBIG2ByteArray& bytes) const {
  if (row < 0 || row >= Height || static_cast<size_t>(row) >= rows_.size()) {
    bytes.assign(static_cast<size_t>(Width), '\0');
    return false;
  }
  bytes = rows_[static_cast<size_t>(row)];
  return true;
}

}  // namespace orv::pdx
