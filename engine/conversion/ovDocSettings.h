#pragma once

#include <cstdint>
#include <string>

#include "ovDocInfo.h"
#include "ovDocumentWriter.h"

namespace orv {

class TovPreferences {
 public:
  TovFormattingMode GetFormattingMode() const { return formattingMode_; }
  void SetFormattingMode(TovFormattingMode mode) { formattingMode_ = mode; }
  void Assign(const TovPreferences& source) { formattingMode_ = source.formattingMode_; }

 private:
  TovFormattingMode formattingMode_ = TovFormattingMode::fmFormatted;
};

// What a conversion is asked for: the page range (blank: every page) and
// the formatting preferences.
class TovDocSettings {
 public:
  const std::string& GetPageRange() const { return pageRange_; }
  void SetPageRange(const std::string& range) { pageRange_ = range; }
  TovPreferences& GetPreferences() { return preferences_; }
  const TovPreferences& GetPreferences() const { return preferences_; }
  void SetPreferences(const TovPreferences& value) { preferences_.Assign(value); }
  void Assign(const TovDocSettings& source);

 private:
  // Six option bits, all set; copied, read by nothing in the conversion.
  uint8_t options_ = 0x3F;
  std::string pageRange_;
  TovDocInfo docInfo_;
  TovPreferences preferences_;
};

}  // namespace orv
