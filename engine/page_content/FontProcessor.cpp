#include "FontProcessor.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>

#include "Limits.h"
#include "Streams.h"

namespace orv {

void TovFontProcessor::TLibraryDeleter::operator()(FT_LibraryRec_* library) const { FT_Done_FreeType(library); }

TovFontProcessor::TovFontProcessor(TStream& program, int32_t& failureCode, int32_t resolutionX,
                                   int32_t resolutionY, int32_t fontSize)
    : resolutionX_(resolutionX), resolutionY_(resolutionY), fontSize_(fontSize) {
  if (!StartFreeType()) {
    failureCode = kFreeTypeInitFailed;
  } else if (!CopyProgram(program)) {
    failureCode = kProgramTooLarge;
  } else {
    failureCode = kOk;
  }
}

TovFontProcessor::~TovFontProcessor() = default;

bool TovFontProcessor::StartFreeType() {
  FT_Library library = nullptr;
  FT_Error error = FT_Init_FreeType(&library);
  library_.reset(library);
  return error == 0 && library_ != nullptr;
}

bool TovFontProcessor::CopyProgram(TStream& program) {
  std::array<uint8_t, 1 << 16> chunk;
  program.SetPosition(0);
  for (int32_t got; (got = program.Read(chunk.data(), static_cast<int32_t>(chunk.size()))) > 0;) {
    // A damaged /Length1 or a decompression bomb must not fill memory.
    if (program_.size() + static_cast<uint64_t>(got) > limits::kMaxFontProgramSize) {
      program_.clear();
      program_.shrink_to_fit();
      return false;
    }
    program_.insert(program_.end(), chunk.begin(), chunk.begin() + got);
  }
  return true;
}

}  // namespace orv
