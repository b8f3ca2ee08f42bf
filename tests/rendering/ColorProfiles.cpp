/*
 * Builds two ICC profiles in memory with Little CMS and returns each as its saved bytes: a
 * gamma-and-primaries RGB profile, and a CMYK output profile whose A2B0 table is sampled from a
 * simple ink-filter model and turned into Lab through sRGB. Profile handles are closed by
 * TProfile, while tone curves, pipelines, multi-localized texts and transforms are freed by hand
 * once they have been written or used.
 */
#include "ColorProfiles.h"

#include <lcms2.h>

#include <array>
#include <memory>
#include <stdexcept>

namespace orvtest {
namespace {

struct TProfileCloser {
  void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using TProfile = std::unique_ptr<void, TProfileCloser>;

// The first call, with a null buffer, only measures; the second fills a string of exactly that
// size.
std::string Saved(cmsHPROFILE profile) {
  cmsUInt32Number size = 0;
  if (!cmsSaveProfileToMem(profile, nullptr, &size)) throw std::runtime_error("profile not saved");
  std::string bytes(size, '\0');
  if (!cmsSaveProfileToMem(profile, bytes.data(), &size)) throw std::runtime_error("profile not saved");
  return bytes;
}

// The description is a multi-localized text with one en-US entry.
void Describe(cmsHPROFILE profile, const char* text) {
  cmsMLU* description = cmsMLUalloc(nullptr, 1);
  cmsMLUsetASCII(description, "en", "US", text);
  cmsWriteTag(profile, cmsSigProfileDescriptionTag, description);
  cmsMLUfree(description);
}

// Inks as the sRGB colour each prints alone, at full amount.
constexpr std::array<std::array<double, 3>, 4> kInks = {{
    {0.05, 0.55, 0.75},  // cyan
    {0.80, 0.10, 0.55},  // magenta
    {1.00, 0.85, 0.10},  // yellow
    {0.15, 0.13, 0.12},  // black
}};

// CMYK amounts to Lab: each ink filters the light by its colour.
int SampleInks(const cmsUInt16Number in[], cmsUInt16Number out[], void* toLab) {
  // Starts from white paper and lets each ink scale each channel by 1 - amount * (1 - ink colour):
  // full cyan alone gives red 1 - 0.95 = 0.05, its own colour, and half cyan gives red 1 - 0.5 *
  // 0.95 = 0.525; overprinted inks multiply, so they darken.
  double rgb[3] = {1, 1, 1};
  for (size_t ink = 0; ink < kInks.size(); ++ink) {
    // in holds the grid node's four ink amounts as 16-bit values, 65535 being full ink.
    const double amount = in[ink] / 65535.0;
    for (size_t c = 0; c < 3; ++c) rgb[c] *= 1 - amount * (1 - kInks[ink][c]);
  }
  cmsCIELab lab;
  cmsDoTransform(toLab, rgb, &lab, 1);
  cmsFloat2LabEncoded(out, &lab);
  // Nonzero tells the sampler to go on to the next node.
  return 1;
}

}  // namespace

std::string WideGamutRgbProfile() {
  const cmsCIExyY white = {0.3457, 0.3585, 1.0};
  const cmsCIExyYTRIPLE primaries = {{0.7347, 0.2653, 1.0}, {0.1596, 0.8404, 1.0}, {0.0366, 0.0001, 1.0}};
  // One curve serves all three channels and is freed as soon as the profile has been made.
  cmsToneCurve* gamma = cmsBuildGamma(nullptr, 1.8);
  cmsToneCurve* curves[3] = {gamma, gamma, gamma};
  const TProfile profile(cmsCreateRGBProfile(&white, &primaries, curves));
  cmsFreeToneCurve(gamma);
  if (!profile) throw std::runtime_error("RGB profile not made");
  Describe(profile.get(), "Wide-gamut RGB test profile");
  return Saved(profile.get());
}

std::string InkCmykProfile() {
  // The transform takes doubles in and out, so the ink model's 0..1 values go in unscaled and Lab
  // comes back as numbers for cmsFloat2LabEncoded.
  const TProfile srgb(cmsCreate_sRGBProfile()), lab(cmsCreateLab4Profile(nullptr));
  cmsHTRANSFORM toLab =
      cmsCreateTransform(srgb.get(), TYPE_RGB_DBL, lab.get(), TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
  const TProfile profile(cmsCreateProfilePlaceholder(nullptr));
  cmsSetProfileVersion(profile.get(), 4.3);
  cmsSetDeviceClass(profile.get(), cmsSigOutputClass);
  cmsSetColorSpace(profile.get(), cmsSigCmykData);
  cmsSetPCS(profile.get(), cmsSigLabData);
  Describe(profile.get(), "Ink CMYK test profile");
  cmsWriteTag(profile.get(), cmsSigMediaWhitePointTag, cmsD50_XYZ());
  cmsPipeline* table = cmsPipelineAlloc(nullptr, 4, 3);
  // 9 points on each of the 4 ink axes with 3 outputs: 9^4 = 6561 nodes, each filled by
  // SampleInks.
  cmsStage* grid = cmsStageAllocCLut16bit(nullptr, 9, 4, 3, nullptr);
  cmsStageSampleCLut16bit(grid, SampleInks, toLab, 0);
  // The table as the profile stores it: curves (identity), grid, curves.
  cmsPipelineInsertStage(table, cmsAT_END, cmsStageAllocToneCurves(nullptr, 4, nullptr));
  cmsPipelineInsertStage(table, cmsAT_END, grid);
  cmsPipelineInsertStage(table, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
  cmsWriteTag(profile.get(), cmsSigAToB0Tag, table);
  cmsPipelineFree(table);
  // The transform is needed only while the grid is sampled, so it can go once the table has been
  // written.
  cmsDeleteTransform(toLab);
  return Saved(profile.get());
}

}  // namespace orvtest
