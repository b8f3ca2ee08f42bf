#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace orv::pdx {

// The colours a profile describes.
enum class TGpProfileSpace : uint8_t { Rgb, Cmyk };

// Colours described by an ICC profile converted into sRGB through Little
// CMS, relative colorimetric with black point compensation, as PDF viewers
// convert pictures. Used by one thread at a time.
class TGpColorProfile {
 public:
  // Null for data that is no profile of the space, or past the size limit.
  static std::unique_ptr<TGpColorProfile> ToSrgb(std::string_view profile, TGpProfileSpace space);
  ~TGpColorProfile();
  TGpColorProfile(const TGpColorProfile&) = delete;
  TGpColorProfile& operator=(const TGpColorProfile&) = delete;

  // RGB profiles: 0xAARRGGBB pixels converted in place, alpha kept.
  void ConvertArgb(std::span<uint32_t> pixels) const;
  // CMYK profiles: ink amounts 0..255 to red, green and blue bytes.
  void ConvertCmyk(const uint8_t cmyk[4], uint8_t rgb[3]) const;

 private:
  explicit TGpColorProfile(void* transform) : transform_(transform) {}
  void* transform_;  // a Little CMS transform, owned
};

}  // namespace orv::pdx
