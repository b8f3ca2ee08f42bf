#pragma once

#include <cstdint>
#include <memory>
#include <span>

struct FT_LibraryRec_;

namespace orv {

class TMemoryStream;

// Holds the embedded program of the font the extractor currently works with,
// with a FreeType library instance open for it. Glyph-outline work is not
// needed by the conversion, so the processor only keeps the program.
// The program is the font's own, borrowed: a font change then costs no copy
// of it, and the font outlives the processor (the extractor frees it at every
// font change and at the end of a page).
class TovFontProcessor {
 public:
  // Failure codes of the constructor.
  static constexpr int32_t kOk = 0;
  static constexpr int32_t kFreeTypeInitFailed = 33;
  static constexpr int32_t kProgramTooLarge = 34;

  // Starts FreeType, then takes the whole program, wherever its position
  // stands. The program is not taken when FreeType fails, nor when it is
  // larger than limits::kMaxFontProgramSize. Never throws.
  TovFontProcessor(TMemoryStream& program, int32_t& failureCode, int32_t resolutionX, int32_t resolutionY,
                   int32_t fontSize);
  ~TovFontProcessor();
  TovFontProcessor(const TovFontProcessor&) = delete;
  TovFontProcessor& operator=(const TovFontProcessor&) = delete;

  std::span<const uint8_t> Program() const { return program_; }
  int32_t ResolutionX() const { return resolutionX_; }
  int32_t ResolutionY() const { return resolutionY_; }
  int32_t FontSize() const { return fontSize_; }
  // Borrowed; null when FreeType did not start.
  FT_LibraryRec_* Library() const { return library_.get(); }

 private:
  struct TLibraryDeleter {
    void operator()(FT_LibraryRec_* library) const;
  };

  bool StartFreeType();
  bool TakeProgram(TMemoryStream& program);

  std::span<const uint8_t> program_;
  int32_t resolutionX_;
  int32_t resolutionY_;
  int32_t fontSize_;
  std::unique_ptr<FT_LibraryRec_, TLibraryDeleter> library_;
};

}  // namespace orv
