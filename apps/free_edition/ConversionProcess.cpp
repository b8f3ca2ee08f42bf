#include "ConversionProcess.h"

#include <QMetaObject>
#include <QObject>
#include <exception>

#include "ovPDFConverter.h"

namespace orv {

namespace {

constexpr char kUnknownFailure[] = "The conversion failed with an unknown error.";

}  // namespace

TConversionProcess::TConversionProcess(QObject* uiContext, TConversionJob job, TCallbacks callbacks)
    : uiContext_(uiContext), job_(std::move(job)), callbacks_(std::move(callbacks)) {}

TConversionProcess::~TConversionProcess() {
  if (worker_.joinable()) worker_.join();
}

void TConversionProcess::Start() {
  if (!worker_.joinable()) worker_ = std::thread([this] { Execute(); });
}

void TConversionProcess::Execute() {
  TConversionOutcome outcome;
  // No failure may leave the thread: it would end the program.
  try {
    Convert();
  } catch (const std::exception& error) {
    outcome.failed = true;
    outcome.errorText = error.what();
  } catch (...) {
    outcome.failed = true;
    outcome.errorText = kUnknownFailure;
  }
  Post([finished = callbacks_.finished, outcome] { finished(outcome); });
}

void TConversionProcess::Convert() {
  TovPDFConverter converter(nullptr);
  converter.SetOnProgress([this](TovFileConverter*, TovProgressEventArgs& args) { ConverterProgress(args); });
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

void TConversionProcess::ConverterProgress(const TovProgressEventArgs& args) {
  if (terminated_) {
    if (!stopReported_) Post(callbacks_.stoppedRunReachedPage);
    stopReported_ = true;
    return;
  }
  if (args.ProgressPhase != 0) return;
  Post([pageStarted = callbacks_.pageStarted, pages = args.PagesInRange] { pageStarted(pages); });
}

void TConversionProcess::ConverterElementDetected(const TovFormatterElement& element, TovAction& action) const {
  if (element.ElementType == TovElementType::etImage && !job_.includeImages) action = TovAction::acDelete;
}

void TConversionProcess::Post(std::function<void()> call) const {
  QMetaObject::invokeMethod(uiContext_, std::move(call), Qt::QueuedConnection);
}

}  // namespace orv
