#include "GpColorProfile.h"

#include <lcms2.h>

#include <bit>

#include "Limits.h"

namespace orv::pdx {
namespace {

struct TProfileCloser {
  void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using TProfileHandle = std::unique_ptr<void, TProfileCloser>;

// 0xAARRGGBB words as the bytes they are in memory.
constexpr cmsUInt32Number kArgbWords = std::endian::native == std::endian::little ? TYPE_BGRA_8 : TYPE_ARGB_8;

}  // namespace

std::unique_ptr<TGpColorProfile> TGpColorProfile::ToSrgb(std::string_view profile, TGpProfileSpace space) {
  if (profile.empty() || profile.size() > limits::kMaxColorProfileBytes) return nullptr;
  const TProfileHandle source(cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size())));
  if (!source) return nullptr;
  const bool rgb = space == TGpProfileSpace::Rgb;
  if (cmsGetColorSpace(source.get()) != (rgb ? cmsSigRgbData : cmsSigCmykData)) return nullptr;
  const TProfileHandle srgb(cmsCreate_sRGBProfile());
  if (!srgb) return nullptr;
  // Alpha rides along in the RGB words; CMYK pixels come one at a time.
  const cmsUInt32Number flags = cmsFLAGS_BLACKPOINTCOMPENSATION | (rgb ? cmsFLAGS_COPY_ALPHA : 0);
  void* transform = cmsCreateTransform(source.get(), rgb ? kArgbWords : TYPE_CMYK_8, srgb.get(),
                                       rgb ? kArgbWords : TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC, flags);
  if (!transform) return nullptr;
  return std::unique_ptr<TGpColorProfile>(new TGpColorProfile(transform));
}

TGpColorProfile::~TGpColorProfile() { cmsDeleteTransform(transform_); }

void TGpColorProfile::ConvertArgb(std::span<uint32_t> pixels) const {
  // Rows of a picture within the image limits fit the count.
  cmsDoTransform(transform_, pixels.data(), pixels.data(), static_cast<cmsUInt32Number>(pixels.size()));
}

void TGpColorProfile::ConvertCmyk(const uint8_t cmyk[4], uint8_t rgb[3]) const {
  cmsDoTransform(transform_, cmyk, rgb, 1);
}

}  // namespace orv::pdx
