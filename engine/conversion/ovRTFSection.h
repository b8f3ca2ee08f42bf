#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "ovRTFElement.h"
#include "ovWriterClasses.h"

namespace orv {

enum class TovRTFSectionKind : uint8_t { Plain = 0, Page = 1, Column = 2 };

// One column of a column section, in pixels.
struct TovRTFColumn {
  double SpaceAfter = 0;
  double Width = 0;
};

// A section: its page properties or columns, and the elements of its page
// header, body and page footer.
class TovRTFSection : public TovRTFElement {
 public:
  explicit TovRTFSection(TovRTFSectionKind kind);
  // spacing is what the formatter passes for the column gap; RTF gets
  // the gaps per column instead.
  TovRTFSection(int columnCount, int spacing, std::span<const TovRTFColumn> columns);

  uint8_t GetElementType() const override { return 3; }
  TovRTFElements& GetBodyList() { return body_; }
  TovRTFElements& GetHeaderList();
  TovRTFElements& GetFooterList();
  TovPageSettings& GetPageSettings() { return pageSettings_; }
  void SetPageSettings(const TovPageSettings& settings) { pageSettings_.Assign(settings); }
  int ColumnCount() const { return columnCount_; }

  std::string WriteTo() override;
  void AppendTo(std::string& text) override;

 private:
  std::string Opening() const;
  std::string PageProperties() const;
  std::string ColumnProperties() const;

  std::unique_ptr<TovRTFElements> header_;
  TovRTFElements body_;
  std::unique_ptr<TovRTFElements> footer_;
  TovPageSettings pageSettings_;
  std::vector<TovRTFColumn> columns_;
  int columnCount_ = 1;
  TovRTFSectionKind kind_;
};

}  // namespace orv
