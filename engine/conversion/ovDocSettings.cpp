#include "ovDocSettings.h"

namespace orv {

// Copies all four fields; the preferences go through their own Assign.
void TovDocSettings::Assign(const TovDocSettings& source) {
  options_ = source.options_;
  pageRange_ = source.pageRange_;
  docInfo_ = source.docInfo_;
  preferences_.Assign(source.preferences_);
}

}  // namespace orv
