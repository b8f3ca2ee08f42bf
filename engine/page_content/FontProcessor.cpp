/*
 * Starts a FreeType library that the processor owns and keeps a borrowed view of the font program,
 * setting the constructor's failure code from the first step that fails.
 */
#include "FontProcessor.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Limits.h"
#include "Streams.h"

namespace orv {

void TovFontProcessor::TLibraryDeleter::operator()(FT_LibraryRec_* library) const { FT_Done_FreeType(library); }

TovFontProcessor::TovFontProcessor(TMemoryStream& program, int32_t& failureCode, int32_t resolutionX,
                                   int32_t resolutionY, int32_t fontSize)
    : resolutionX_(resolutionX), resolutionY_(resolutionY), fontSize_(fontSize) {
  // The program is read only once FreeType has started, and every path sets failureCode.
  if (!StartFreeType()) {
    failureCode = kFreeTypeInitFailed;
  } else if (!TakeProgram(program)) {
    failureCode = kProgramTooLarge;
  } else {
    failureCode = kOk;
  }
}

TovFontProcessor::~TovFontProcessor() = default;

bool TovFontProcessor::StartFreeType() {
  FT_Library library = nullptr;
  FT_Error error = FT_Init_FreeType(&library);
  // Owning the handle before checking the error means whatever FT_Init_FreeType returned is
  // released by the deleter.
  library_.reset(library);
  return error == 0 && library_ != nullptr;
}

bool TovFontProcessor::TakeProgram(TMemoryStream& program) {
  // A damaged /Length1 or a decompression bomb is not a program to hold.
  const auto size = static_cast<uint64_t>(program.GetSize());
  // The size is compared as 64 bits before narrowing to size_t, so a huge size cannot wrap into a
  // small one.
  if (size > limits::kMaxFontProgramSize) return false;
  program_ = {program.Memory(), static_cast<size_t>(size)};
  return true;
}

}  // namespace orv
