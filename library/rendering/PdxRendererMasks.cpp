// Transparency groups and soft masks. Neither is composited apart: a group
// scales the opacity of what it draws, and a soft mask stands as its mean
// opacity where shadings, which producers fade out under one, paint.
#include <algorithm>
#include <array>

#include "Bitmap.h"
#include "PdxRenderer.h"

namespace orv::pdx {

namespace {

// Pixels on a side of the picture a mask is measured on, the side a
// tiling cell's picture has (the box is drawn over that many pixels).
constexpr int kMaskSide = 64;

std::array<double, 3> ChannelsOf(TColor color) {
  return {(color & 0xFF) / 255.0, (color >> 8 & 0xFF) / 255.0, (color >> 16 & 0xFF) / 255.0};
}

double Luminosity(TColor color) {
  const auto rgb = ChannelsOf(color);
  return 0.3 * rgb[0] + 0.59 * rgb[1] + 0.11 * rgb[2];
}

}  // namespace

double TPDFRenderer::PaintOpacity(const TPDFColorPaint& paint) const {
  return paint.Opacity * (paint.IsShading ? run_->State.SoftMaskOpacity : 1);
}

// The group is composited at the fill opacity (ISO 32000-1 11.6.4.4), and
// starts its content at opacity 1, scaled here by the group's.
void TPDFRenderer::EnterGroup(TPDFDictionary& form) {
  auto* group = PdxCast<TPDFDictionary>(ResolvedEntry(&form, "Group"));
  auto* kind = group ? PdxCast<TPDFName>(ResolvedEntry(group, "S")) : nullptr;
  if (!kind || kind->Value != "Transparency") return;
  auto& state = run_->State;
  state.GroupOpacity = state.FillOpacity;
  state.StrokeOpacity = state.FillOpacity;
}

void TPDFRenderer::ApplySoftMask(TPDFObject* value) {
  auto* mask = PdxCast<TPDFDictionary>(value);
  run_->State.SoftMaskOpacity = mask ? MeanMaskOpacity(*mask) : 1;
}

// A mask without a group, or one whose group sets it again, hides nothing.
double TPDFRenderer::MeanMaskOpacity(TPDFDictionary& mask) {
  const auto kept = maskOpacities_.find(&mask);
  if (kept != maskOpacities_.end()) return kept->second;
  auto* group = PdxCast<TPDFStream>(ResolvedEntry(&mask, "G"));
  if (!group || !group->Dictionary || !EnterNested(group)) return 1;
  struct TLeave {
    TPDFRenderer& r;
    const TPDFObject* group;
    ~TLeave() { r.LeaveNested(group); }
  } leave{*this, group};
  return maskOpacities_[&mask] = MeasureMask(mask, *group);
}

// The group drawn over its box: a luminosity mask's opacity is the
// brightness of what it draws over its backdrop (/BC, black unless given),
// an alpha mask's how much of the box it covers.
double TPDFRenderer::MeasureMask(TPDFDictionary& mask, TPDFStream& group) {
  TPdxBox box;
  if (!ReadBox(ResolvedEntry(group.Dictionary, "BBox"), false, box) || !(box.Urx > box.Llx) || !(box.Ury > box.Lly))
    return 1;
  auto* reference = PdxCast<TPDFIndRef>(mask.GetValue("G"));
  auto* kind = PdxCast<TPDFName>(ResolvedEntry(&mask, "S"));
  const bool alpha = kind && kind->Value == "Alpha";
  TBitmap onWhite(kMaskSide, kMaskSide), onBlack(kMaskSide, kMaskSide);
  onBlack.FillRect(0, 0, kMaskSide, kMaskSide, alpha ? 0 : static_cast<TColor>(BackdropOf(mask)));
  // The box stretched over the whole picture: only its mean is wanted.
  const double sx = kMaskSide / (box.Urx - box.Llx), sy = kMaskSide / (box.Ury - box.Lly);
  const TPdxMatrix toPicture{sx, 0, 0, -sy, -box.Llx * sx, box.Ury * sy};
  DrawCell(group, reference, box, toPicture, onBlack);
  if (alpha) DrawCell(group, reference, box, toPicture, onWhite);
  double sum = 0;
  for (int y = 0; y < kMaskSide; ++y) {
    for (int x = 0; x < kMaskSide; ++x)
      sum += alpha ? 1 - (Luminosity(onWhite.Pixel(x, y)) - Luminosity(onBlack.Pixel(x, y)))
                   : Luminosity(onBlack.Pixel(x, y));
  }
  return std::clamp(sum / (double{kMaskSide} * kMaskSide), 0.0, 1.0);
}

// /BC in the group's space: one grey, three RGB or four CMYK numbers.
TPDFPackedColor TPDFRenderer::BackdropOf(TPDFDictionary& mask) {
  auto* colour = PdxCast<TPDFArray>(ResolvedEntry(&mask, "BC"));
  const auto numbers = colour ? colour->ResolvedNumbers() : std::nullopt;
  if (!numbers) return 0;
  const auto& n = *numbers;
  double r = 0, g = 0, b = 0;
  if (n.size() == 1) r = g = b = n[0];
  if (n.size() == 3) r = n[0], g = n[1], b = n[2];
  if (n.size() == 4) colorManager_.CMYKToRGB(n[0], n[1], n[2], n[3], r, g, b);
  return PackRGB(r, g, b);
}

}  // namespace orv::pdx
