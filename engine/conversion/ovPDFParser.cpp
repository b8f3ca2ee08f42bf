#include "ovPDFParser.h"

#include "InstalledFonts.h"
#include "PDDictionary.h"
#include "PDDocument.h"
#include "PDModelException.h"
#include "PDPage.h"
#include "PDPageContentLayer.h"
#include "Screen.h"
#include "ovConvUtils.h"
#include "ovFormatter.h"
#include "ovPDFContentExtractor.h"

namespace orv {
namespace {

bool IsBlank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

// A page is left out only when its content cannot be reached: /Contents
// that is neither a stream nor an array of them. Boxes and rotation that
// cannot be read fall back on what can (another box, an ancestor's, a
// Letter page; upright), as other readers do.
bool IsDamaged(const TovPDPage& page) {
  TovPDDictionary* dictionary = page.GetDictionary();
  const TovPDBaseObject* contents = dictionary ? dictionary->GetValue("Contents") : nullptr;
  return contents && !contents->IsNull() && !contents->IsStream() && !contents->IsArray();
}

}  // namespace

TovPDFParser::TovPDFParser(TovFormatter* formatter) : TovDocumentParser(formatter) {
  contentLayer_ = std::make_unique<TovPDPageContentLayer>();
  document_ = std::make_unique<TovPDDocument>();
  document_->SetContentLayer(contentLayer_.get());
}

TovPDFParser::TovPDFParser() : TovPDFParser(nullptr) {}

TovPDFParser::~TovPDFParser() = default;

void TovPDFParser::StorePassword(const std::string& password) {
  TovPDPermissions disabled;
  disabled.enabled = false;
  document_->SetSecurity(disabled, password);
}

void TovPDFParser::OpenFile(const std::string& fileName, const std::string& password) {
  if (!IsBlank(password)) StorePassword(password);
  try {
    document_->LoadFromFile(fileName);
  } catch (const PDModelException::ExPasswordRequired&) {
    std::string retry = password;
    if (onNeedPassword_) onNeedPassword_(this, retry);
    StorePassword(retry);
    document_->LoadFromFile(fileName);
  }
  CountPages();
}

void TovPDFParser::OpenStream(TStream& stream, const std::string& password) {
  if (!IsBlank(password)) StorePassword(password);
  // Borrowed: a shared pointer that owns nothing.
  document_->LoadFromStream(std::shared_ptr<TStream>(std::shared_ptr<TStream>(), &stream));
  CountPages();
}

void TovPDFParser::CountPages() {
  pageCount_ = document_->GetPageCount();
  // Read once here: the page loop asks it for every page.
  range_ = TovPageRange(pageRange_);
  pagesInRangeCount_ = range_.CountIn(pageCount_);
}

bool TovPDFParser::IsPageInRange(int32_t pageNumber) const { return range_.Admits(pageNumber); }

TovPDPage& TovPDFParser::PageAt(int32_t pageNumber) {
  TovPDPage* page = document_->GetPage(pageNumber);
  if (page == nullptr) throw EListError("List index out of bounds (" + std::to_string(pageNumber - 1) + ")");
  return *page;
}

void TovPDFParser::SizePage(TovPDPage& page) {
  double width = 0, height = 0;
  page.GetPageSize(width, height);
  formatter_->SetMeasurementUnit(TovMeasurementUnit::muPoints);
  TovPageSettings& settings = formatter_->GetPageSettings();
  settings.SetPaperSize(TovPaperSize::Custom);
  settings.SetWidth(width);
  settings.SetHeight(height);
}

void TovPDFParser::Parse() {
  // Locals only: an exception of the loop releases them and passes on
  // without ending the formatter's document.
  TovPDFContentExtractor extractor(*formatter_);
  extractor.SetOptions(options_);
  extractor.SetParser(this);
  extractor.SetInstalledFonts(InstalledFonts);
  TovPDDocument::StartGDIPlus();
  DoBeginParse();
  bool begun = false;
  int32_t damagedPages = 0;
  const int32_t count = document_->GetPageCount();
  for (int32_t j = 1; j <= count; ++j) {
    if (!IsBlank(pageRange_) && !IsPageInRange(j)) continue;
    TovPDPage& page = PageAt(j);
    if (IsDamaged(page)) {
      ++damagedPages;
      continue;
    }
    ++convertedPageCount_;
    SizePage(page);
    if (!begun) {
      formatter_->BeginDoc();
      begun = true;
    } else {
      formatter_->NewPage();
    }
    const double dpi = ScreenPixelsPerInch();
    document_->RenderPage(&extractor, j, dpi, dpi, 0, true, false, false, true);
  }
  if (begun) {
    DoEndPages();
    formatter_->EndDoc();
  } else if (damagedPages > 0) {
    // Only damaged pages in the range: that, not an empty range, is the failure.
    throw PDModelException::ExBadPage();
  }
  TovPDDocument::StopGDIPlus();
  DoEndParse();
}

void TovPDFParser::Close() { document_->Close(); }

}  // namespace orv
