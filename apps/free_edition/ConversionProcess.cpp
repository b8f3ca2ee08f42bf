#include "ConversionProcess.h"

#include <QMetaObject>
#include <QObject>
#include <exception>

#include "ovPDFConverter.h"

namespace orv {

namespace {

constexpr char kUnknownFailure[] = "The conversion failed with an unknown error.";

// Thrown from the converter's events to end a stopped run: the converter
// then frees its document unwritten.
struct TRunStopped {};

}  // namespace

TConversionProcess::TConversionProcess(QObject* uiContext, TConversionJob job, TCallbacks callbacks,
                                       TPageEnded pageEnded)
    : uiContext_(uiContext), job_(std::move(job)), callbacks_(std::move(callbacks)), pageEnded_(std::move(pageEnded)) {}

TConversionProcess::~TConversionProcess() {
  if (worker_.joinable()) worker_.join();
}

void TConversionProcess::Start() {
  if (!worker_.joinable()) worker_ = std::thread([this] { Execute(); });
}

bool TConversionProcess::Terminate() {
  TRunState running = TRunState::Running;
  return state_.compare_exchange_strong(running, TRunState::Stopping) || running == TRunState::Stopping;
}

void TConversionProcess::Execute() {
  TConversionOutcome outcome;
  // No failure may leave the thread: it would end the program.
  try {
    Convert();
  } catch (const TRunStopped&) {
    outcome.stopped = true;
  } catch (const std::exception& error) {
    outcome.failed = true;
    outcome.errorText = error.what();
  } catch (...) {
    outcome.failed = true;
    outcome.errorText = kUnknownFailure;
  }
  // An ended run, a failed one too, has nothing left to stop.
  TRunState running = TRunState::Running;
  state_.compare_exchange_strong(running, TRunState::Finishing);
  Post([finished = callbacks_.finished, outcome] { finished(outcome); });
}

void TConversionProcess::Convert() {
  TovPDFConverter converter(nullptr);
  converter.SetOnProgress([this](TovFileConverter*, TovProgressEventArgs& args) { ConverterProgress(args); });
  converter.SetOnEndPage([this](TovFileConverter*, TovPageEventArgs& args) { ConverterEndPage(args); });
  converter.SetOnEndPages([this](TovFileConverter*, TovConverterEventArgs&) { ConverterEndPages(); });
  converter.SetOnElementDetected([this](TovFormatterElement*, TovFormatterElement* element, TovAction& action) {
    ConverterElementDetected(*element, action);
  });
  converter.SetInputFileName(job_.inputFile);
  converter.SetOutputFileName(job_.outputFile);
  converter.GetOutputSettings().SetPageRange(job_.pageRange);
  converter.GetOutputSettings().GetPreferences().SetFormattingMode(job_.formattingMode);
  if (job_.password.empty())
    converter.Convert();
  else
    converter.ConvertFile(converter.GetInputFileName(), job_.password, converter.GetOutputFileName());
}

void TConversionProcess::EndWhenStopped() {
  if (state_ != TRunState::Stopping) return;
  if (!stopReported_) Post(callbacks_.stoppedRunReachedPage);
  stopReported_ = true;
  throw TRunStopped();
}

void TConversionProcess::ConverterProgress(const TovProgressEventArgs& args) {
  EndWhenStopped();
  if (args.ProgressPhase != 0) return;
  Post([pageStarted = callbacks_.pageStarted, pages = args.PagesInRange] { pageStarted(pages); });
}

void TConversionProcess::ConverterEndPage(const TovPageEventArgs& args) {
  EndWhenStopped();
  if (pageEnded_) pageEnded_(args.PageNumber);
}

// The converter's own end of its pages, not a count of the range, which
// holds the damaged pages it leaves out: next it writes the document and
// replaces the target with it, and a Stop finds nothing to stop.
void TConversionProcess::ConverterEndPages() {
  TRunState running = TRunState::Running;
  if (!state_.compare_exchange_strong(running, TRunState::Finishing)) return EndWhenStopped();
  Post(callbacks_.documentWriting);
}

void TConversionProcess::ConverterElementDetected(const TovFormatterElement& element, TovAction& action) const {
  if (element.ElementType == TovElementType::etImage && !job_.includeImages) action = TovAction::acDelete;
}

void TConversionProcess::Post(std::function<void()> call) const {
  QMetaObject::invokeMethod(uiContext_, std::move(call), Qt::QueuedConnection);
}

}  // namespace orv
