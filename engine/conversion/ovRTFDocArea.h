/*
 * Document element of type 2 that owns the sections, in the order added, and keeps the page
 * settings used for the document-wide paper and margins. Sections are held by unique_ptr, so the
 * references AddSection and AddColumnSection return stay valid as more are added, until
 * ClearSections.
 */
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "ovRTFElement.h"
#include "ovRTFSection.h"
#include "ovWriterClasses.h"

namespace orv {

// The document's page settings and its sections.
class TovRTFDocArea : public TovRTFElement {
 public:
  uint8_t GetElementType() const override { return 2; }
  TovRTFSection& AddSection(TovRTFSectionKind kind);
  TovRTFSection& AddColumnSection(int columnCount, int spacing, std::span<const TovRTFColumn> columns);
  // Assign copies the settings; later changes to the caller's object do not reach this area.
  void SetPageSettings(const TovPageSettings& settings) { pageSettings_.Assign(settings); }
  int SectionCount() const { return static_cast<int>(sections_.size()); }
  // Frees every section and what it holds.
  void ClearSections() { sections_.clear(); }

  std::string WriteTo() override;
  void AppendTo(std::string& text) override;

 private:
  std::vector<std::unique_ptr<TovRTFSection>> sections_;
  TovPageSettings pageSettings_;
};

}  // namespace orv
