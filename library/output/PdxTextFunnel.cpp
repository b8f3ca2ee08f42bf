/*
 * Gathers text runs into blocks of continuous text. AddRun maps a run's box corners into device
 * space and drops a run whose start lies outside the clip. It then tries to extend an existing
 * block: first by a continuation close to the block's end, then by a join on the same line, which
 * either appends directly, inserts a space, or falls through to a new block. Font, matrix and
 * colour must match unless their Ignore flags are set. Each block keeps its text, per-character
 * advances scaled by the matrix's first entry, and end corners B and C that move with every
 * append.
 */
#include "PdxTextFunnel.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "PdxExtra.h"

namespace orv::pdx {

namespace {

// An affine map with the PDF matrix layout: x' = a·x + c·y + e and y' = b·x + d·y + f.
TPDFTextFunnelPoint Map(const TPdxMatrix& m, double x, double y) {
  return {m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]};
}

double Distance(TPDFTextFunnelPoint a, TPDFTextFunnelPoint b) { return std::hypot(a.X - b.X, a.Y - b.Y); }

// A continuation starts closer than this to the block's end.
constexpr double kContinuationShare = 1 / 3.75;
// Runs on one line lie within this many device units of each other.
constexpr double kLineTolerance = 2;
// A gap below this share of the font size (at the default gap factor) is
// no word break.
constexpr double kNoBlankShare = 0.3;
constexpr double kDefaultGapFactor = 0.7;

}  // namespace

// Refers to the caller's matrix, text and names, so it is valid only during AddRun.
struct TPDFTextFunnel::TRun {
  const TPdxMatrix& Matrix;
  const std::u16string& Text;
  std::span<const double> Advances;
  TPDFTextFunnelPoint Start, EndBottom, EndTop, StartTop;
  std::string MatrixKey;
  const std::string& FontName;
  const std::string& ColorText;
  double FontSize;
};

bool TPDFTextFunnel::Matches(const TPDFTextFunnelBlock& block, const TRun& run) const {
  return (IgnoreFont || block.FontName == run.FontName) && (IgnoreMatrix || block.MatrixKey == run.MatrixKey) &&
         (IgnoreColor || block.ColorText == run.ColorText);
}

TPDFTextFunnelBlock* TPDFTextFunnel::FindContinuation(const TRun& run) {
  for (auto& block : Blocks) {
    if (!Matches(block, run)) continue;
    const TPDFTextFunnelPoint p = run.Start;
    // A start strictly between the block's A and B in x, and exactly on B's y, counts as distance
    // 0. Otherwise the distance to B is measured against a fontSize / 3.75 threshold, 3.2 units
    // for a 12 point font.
    const bool inside = p.X > std::min(block.A.X, block.B.X) && p.X < std::max(block.A.X, block.B.X) && p.Y == block.B.Y;
    const double r = inside ? 0 : Distance(block.B, p);
    if (run.FontSize * kContinuationShare > r) return &block;
  }
  return nullptr;
}

TPDFTextFunnelBlock* TPDFTextFunnel::FindGapJoin(const TRun& run, double& gap) {
  for (auto& block : Blocks) {
    const double r = Distance(block.B, run.Start);
    // The first block in order that lies within 2 units of the run vertically and closer than one
    // font size to the block's end is taken, and the distance is returned as gap.
    if (std::abs(block.B.Y - run.Start.Y) >= kLineTolerance || r >= run.FontSize || !Matches(block, run)) continue;
    gap = r;
    return &block;
  }
  return nullptr;
}

void TPDFTextFunnel::Append(TPDFTextFunnelBlock& block, const TRun& run) {
  block.Text += run.Text;
  for (size_t i = 0; i < run.Text.size(); ++i) {
    // Characters without an advance get 0. An advance of 0.5 with a first matrix entry of 12
    // becomes 6.
    block.Advances.push_back(i < run.Advances.size() ? run.Advances[i] * run.Matrix[0] : 0);
  }
  // Only the end corners move; A and D stay at the block's first run.
  block.B = run.EndBottom;
  block.C = run.EndTop;
}

void TPDFTextFunnel::AddRun(const TPdxMatrix& matrix, const std::u16string& text, std::span<const double> advances,
                            double height, double width, double bottom, double left, double fontSize,
                            const std::string& fontName, const std::string& colorText) {
  std::string key;
  // Only the first four entries go into the key, so runs that differ just in translation still
  // match.
  for (size_t i = 0; i < 4; ++i) key += FormatPDFNumber(matrix[i], 4);
  const TRun run{matrix,
                 text,
                 advances,
                 Map(matrix, left, bottom),
                 Map(matrix, left + width, bottom),
                 Map(matrix, left + width, bottom + height),
                 Map(matrix, left, bottom + height),
                 std::move(key),
                 fontName,
                 colorText,
                 fontSize};
  // Read and set before the clip test, so clearing JoinFlag affects only the next run, even when
  // that run is clipped away.
  const bool join = std::exchange(JoinFlag, true);
  const TPDFTextFunnelPoint p = run.Start;
  if (ClipEnabled && (p.X < ClipLeft || p.X > ClipRight || p.Y < ClipBottom || p.Y > ClipTop)) return;
  if (join) {
    if (TPDFTextFunnelBlock* block = FindContinuation(run)) return Append(*block, run);
    double gap = 0;
    if (TPDFTextFunnelBlock* block = FindGapJoin(run, gap)) {
      // At GapFactor 0.7 and 12 points the limit is 12 × 1 × 0.3 = 3.6, so a gap of 3 appends with
      // no space.
      if (gap < fontSize * (GapFactor / kDefaultGapFactor) * kNoBlankShare) return Append(*block, run);
      // With SpaceOption set, a wider gap starts a new block; without it, a space whose advance is
      // the gap is inserted.
      if (!SpaceOption) {
        block->Text += u' ';
        block->Advances.push_back(gap);
        return Append(*block, run);
      }
    }
  }
  TPDFTextFunnelBlock block{run.Start, run.EndBottom, run.EndTop, run.StartTop, {}, {}, fontName, run.MatrixKey,
                            colorText, fontSize};
  Append(block, run);
  Blocks.push_back(std::move(block));
}

}  // namespace orv::pdx
