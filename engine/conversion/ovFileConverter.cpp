/*
 * Runs one conversion per call: ConvertFile settles the output name, has the factory build a
 * writer, a formatter on it and a parser feeding it, wires their callbacks to the converter's
 * events, parses, and frees the objects it built however it leaves. The parser's start-page hook
 * and the formatter's format-page hook update the page counters and phase that page and progress
 * events read. With Preload the parser outlives a conversion, and SetInputFileName counts pages
 * with it.
 */
#include "ovFileConverter.h"

#include <filesystem>

#include "ovConvUtils.h"
#include "ovTypes.h"
#include "ovFormatter.h"

namespace orv {
namespace {

// Strips spaces, tabs and line breaks from both ends, so "  out \n" gives "out" and an all-blank
// text gives an empty string.
std::string Trimmed(const std::string& text) {
  auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

TovFileConverter::TovFileConverter(TovComponent* owner) : TovComponent(owner) {}

TovFileConverter::~TovFileConverter() = default;

void TovFileConverter::SetInputFileName(const std::string& value) {
  inputFileName_ = value;
  // Pages are counted ahead only with Preload, a parser already made and an existing file;
  // otherwise just the name is stored.
  if (!preload_ || parser_ == nullptr || !std::filesystem::exists(value)) return;
  parser_->OpenFile(value, {});
  inputPageCount_ = parser_->GetPageCount();
  parser_->Close();
}

void TovFileConverter::SetPreload(bool value) {
  preload_ = value;
  if (parser_ == nullptr) parser_ = factory_.CreatePreloadParser(ownedParser_);
}

void TovFileConverter::ConvertFile(const std::string& inputFile, const std::string& password,
                                   const std::string& outputFile) {
  jobInputName_ = inputFile;
  jobOutputName_ = outputFile;
  // A blank output name keeps the stored outputFileName_; "report" becomes "report.rtf", while
  // "out.doc" stays as it is.
  if (!Trimmed(outputFile).empty()) {
    // A folder has no extension: the document would land beside it.
    RefuseFolderOutput(outputFile);
    outputFileName_ = std::filesystem::path(outputFile).has_extension() ? outputFile : outputFile + ".rtf";
  }
  RefuseOutputOverInput(inputFile, outputFileName_);
  // Released on every path, the failing ones included.
  struct TRelease {
    TovFileConverter& owner;
    ~TRelease() { owner.FreeConversionObjects(); }
  } release{*this};
  // Objects are made only from here on, so a name refused above leaves nothing to free.
  PrepareConversion();
  parser_->OpenFile(inputFile, password);
  RunConversion();
}

void TovFileConverter::PrepareConversion() {
  currentPageNumber_ = 0;
  pageIndex_ = 0;
  CreateConversionObjects();
  AssignEventHandlers();
  if (onNeedPassword_) parser_->SetOnNeedPassword(onNeedPassword_);
}

void TovFileConverter::CreateConversionObjects() {
  document_ = factory_.CreateDocument(outputKind_);
  formatter_ = factory_.CreateFormatter(*document_);
  parser_ = factory_.CreateParser(formatter_.get(), ownedParser_);
  document_->SetFileName(outputFileName_);
  document_->SetOpenAfterCreate(openAfterCreate_);
  parser_->SetOptions(3);
  parser_->SetPageRange(settings_.GetPageRange());
  formatter_->SetFormattingMode(settings_.GetPreferences().GetFormattingMode());
}

void TovFileConverter::AssignEventHandlers() {
  // The page is counted before the events are raised, so both see the new number, index and phase
  // 0.
  parser_->SetOnStartPage([this](TovDocumentParser*, int32_t pageNumber) {
    progressPhase_ = 0;
    currentPageNumber_ = pageNumber;
    ++pageIndex_;
    DoStartPage();
    DoProgress();
  });
  // Page ends are reported from the formatter instead, once the page is laid out.
  parser_->SetOnEndPage({});
  parser_->SetOnEndPages([this](TovDocumentParser*) { DoEndPages(); });
  formatter_->SetOnFormatPage([this](TovDocumentWriter*, int number) {
    // pageIndex_ then holds the formatter's number, its count of new pages plus one, until the
    // next page start.
    pageIndex_ = number;
    progressPhase_ = 1;
    DoProgress();
  });
  formatter_->SetOnEndPage([this](TovDocumentWriter*, int) { DoEndPage(); });
  formatter_->SetOnElementDetected(onElementDetected_);
  formatter_->SetOnFontSubstituting(onFontSubstituting_);
}

void TovFileConverter::RunConversion() {
  // This baseline lets the check below count only pages converted by this Parse.
  const int32_t convertedBefore = parser_->GetConvertedPageCount();
  DoStartJob();
  parser_->Parse();
  parser_->Close();
  // Nothing begun means nothing written: that is no success.
  if (parser_->GetConvertedPageCount() == convertedBefore)
    throw EPDFProcessor(parser_->GetPageCount() == 0 ? "The document has no pages"
                                                   : "No page of the document is in the page range \"" +
                                                         settings_.GetPageRange() + "\"");
  DoEndJob();
}

void TovFileConverter::FreeConversionObjects() {
  // The formatter was built on the document and uses it, so it is freed first.
  formatter_.reset();
  if (!preload_) {
    factory_.ForgetParser();
    ownedParser_.reset();
    parser_ = nullptr;
  }
  document_.reset();
}

void TovFileConverter::FillArgs(TovConverterEventArgs& args) {
  // Events get the names as passed to ConvertFile, so "report" is reported though "report.rtf" is
  // written.
  args.InputFileName = jobInputName_;
  args.OutputFileName = jobOutputName_;
  args.PageCount = parser_->GetPageCount();
  args.PagesInRange = parser_->GetPagesInRangeCount();
}

void TovFileConverter::FillPageArgs(TovPageEventArgs& args) {
  FillArgs(args);
  args.PageIndex = pageIndex_;
  args.PageNumber = currentPageNumber_;
}

void TovFileConverter::DoStartJob() {
  if (!onStartJob_) return;
  FillArgs(startJobArgs_);
  startJobArgs_.PageRange = settings_.GetPageRange();
  onStartJob_(this, startJobArgs_);
}

void TovFileConverter::DoEndJob() {
  if (!onEndJob_) return;
  FillArgs(endJobArgs_);
  endJobArgs_.PagesConverted = parser_->GetConvertedPageCount();
  onEndJob_(this, endJobArgs_);
}

void TovFileConverter::DoStartPage() {
  if (!onStartPage_) return;
  FillPageArgs(pageArgs_);
  onStartPage_(this, pageArgs_);
}

void TovFileConverter::DoEndPage() {
  if (!onEndPage_) return;
  FillPageArgs(pageArgs_);
  onEndPage_(this, pageArgs_);
}

void TovFileConverter::DoEndPages() {
  if (!onEndPages_) return;
  FillArgs(endPagesArgs_);
  onEndPages_(this, endPagesArgs_);
}

void TovFileConverter::DoProgress() {
  if (!onProgress_) return;
  FillPageArgs(progressArgs_);
  // The phase is whichever hook ran last: 0 from a page start, 1 from the formatter.
  progressArgs_.ProgressPhase = progressPhase_;
  onProgress_(this, progressArgs_);
}

}  // namespace orv
