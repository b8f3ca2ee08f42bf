#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ovConvUtils.h"
#include "ovDocumentparser.h"

namespace orv {

class TovPDDocument;
class TovPDPage;
class TovPDPageContentLayer;

// The PDF parser: owns the document, opens it with one password retry and
// renders every page of the range into a content extractor over the
// formatter; a page whose content cannot be reached is left out (a range
// of such pages only raises PDModelException::ExBadPage). An exception of
// the page loop leaves Parse with everything of the loop released and the
// formatter's document not ended.
class TovPDFParser : public TovDocumentParser {
 public:
  explicit TovPDFParser(TovFormatter* formatter);
  // Without formatter, until SetFormatter.
  TovPDFParser();
  ~TovPDFParser() override;

  int32_t GetPageCount() override { return pageCount_; }
  int32_t GetConvertedPageCount() override { return convertedPageCount_; }
  int32_t GetPagesInRangeCount() override { return pagesInRangeCount_; }
  void OpenFile(const std::string& fileName, const std::string& password) override;
  // Loads the caller's stream, which the caller keeps and must keep open
  // until Close or the next open; no password retry. Raises what
  // TovPDDocument::LoadFromStream raises.
  void OpenStream(TStream& stream, const std::string& password) override;
  void Parse() override;
  void Close() override;

  bool IsPageInRange(int32_t pageNumber) const;

 private:
  void StorePassword(const std::string& password);
  void CountPages();
  // The page numbered pageNumber; EListError past the pages found.
  TovPDPage& PageAt(int32_t pageNumber);
  void SizePage(TovPDPage& page);

  std::unique_ptr<TovPDPageContentLayer> contentLayer_;
  std::unique_ptr<TovPDDocument> document_;
  int32_t pageCount_ = 0;
  int32_t convertedPageCount_ = 0;
  int32_t pagesInRangeCount_ = 0;
  TovPageRange range_;
};

}  // namespace orv
