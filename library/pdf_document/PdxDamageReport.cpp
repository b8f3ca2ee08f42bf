/*
 * Counts damaged-data events per kind, each count stopping at a cap with a flag that marks the
 * overflow. Since subtracts an earlier snapshot to give only what happened in between. Text
 * renders the non-zero counts as one readable line.
 */
#include "PdxDamageReport.h"

#include <algorithm>

#include "Limits.h"

namespace orv::pdx {

namespace {

// One label per damage kind, at the same index as counts_ and capped_.
constexpr std::array<const char*, kPDFDamageKinds> kLabels{
    "JPEG pictures left out",  "fax pictures cut short",  "JBIG2 pictures cut short",
    "JPEG 2000 pictures left out", "pictures not drawn", "inline image numbers read as 0",
    "streams read as empty",
};

}  // namespace

void TPDFDamageReport::Record(TPDFDamageKind kind) noexcept {
  uint32_t& count = counts_[Index(kind)];
  if (count < limits::kMaxDamageCount) ++count;
  else capped_[Index(kind)] = true;
}

bool TPDFDamageReport::Empty() const noexcept {
  for (const uint32_t count : counts_)
    if (count != 0) return false;
  return true;
}

TPDFDamageReport TPDFDamageReport::Since(const TPDFDamageReport& earlier) const noexcept {
  TPDFDamageReport since;
  for (size_t i = 0; i < kPDFDamageKinds; ++i) {
    // Past the cap only "at least one more" is known.
    since.capped_[i] = capped_[i] && !earlier.capped_[i];
    // Counts 10 and 4 give 6. When the cap was reached only after the earlier snapshot, at least 1
    // is reported, even if the two capped totals subtract to 0.
    since.counts_[i] = std::max<uint32_t>(counts_[i] - earlier.counts_[i], since.capped_[i] ? 1 : 0);
  }
  return since;
}

std::string TPDFDamageReport::Text() const {
  std::string text;
  for (size_t i = 0; i < kPDFDamageKinds; ++i) {
    if (counts_[i] == 0) continue;
    text += text.empty() ? "Damaged data skipped: " : ", ";
    text += kLabels[i];
    text += ' ';
    text += std::to_string(counts_[i]);
    // "or more" marks a count that stopped at the cap.
    if (capped_[i]) text += " or more";
  }
  return text;
}

}  // namespace orv::pdx
