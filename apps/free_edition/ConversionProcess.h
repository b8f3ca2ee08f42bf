#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "ovDocumentWriter.h"
#include "ovFormatterElements.h"

class QObject;

namespace orv {

class TovFileConverter;
struct TovPageEventArgs;
struct TovProgressEventArgs;

// What one conversion is asked for, gathered from the window on its own
// thread before the run starts: the worker never reads a widget.
struct TConversionJob {
  std::string inputFile;
  std::string outputFile;
  std::string password;   // the one the page count accepted, or empty
  std::string pageRange;  // trimmed; empty for every page
  TovFormattingMode formattingMode = TovFormattingMode::fmFormatted;
  bool includeImages = true;
};

struct TConversionOutcome {
  bool failed = false;
  bool stopped = false;   // ended by Terminate: no document was written
  std::string errorText;  // the failure's message
};

// One conversion on a worker thread of its own. Terminate ends the run at
// the converter's next event, which leaves no document behind (the document
// that was there stays as it was). Once the converter has ended its pages
// the document is being written and the run can no longer be stopped. Create,
// Start, Terminate and destroy on the user-interface thread; the callbacks
// run there too, posted in order.
class TConversionProcess {
 public:
  struct TCallbacks {
    // A page was started; the gauge counts pages of pagesInRange.
    std::function<void(int pagesInRange)> pageStarted;
    // The first progress event after Terminate: the window may look idle.
    std::function<void()> stoppedRunReachedPage;
    // The pages are done and the document is being written: from here on
    // Terminate has nothing to stop.
    std::function<void()> documentWriting;
    // The last callback of a run, after the converter is freed.
    std::function<void(const TConversionOutcome& outcome)> finished;
  };

  // Runs on the worker thread at each page's end once the run has gone on
  // past it, before the converter's next event: what it does there (a
  // Terminate too) meets the run where no posted callback arrives in time.
  using TPageEnded = std::function<void(int pageNumber)>;

  TConversionProcess(QObject* uiContext, TConversionJob job, TCallbacks callbacks, TPageEnded pageEnded = {});
  // Waits for the run to end; no callback is posted after it returns.
  ~TConversionProcess();
  TConversionProcess(const TConversionProcess&) = delete;
  TConversionProcess& operator=(const TConversionProcess&) = delete;

  void Start();
  // False when the run is past its last page (its document is being
  // written) or has ended: there is nothing left to stop.
  bool Terminate();

 private:
  enum class TRunState { Running, Stopping, Finishing };

  void Execute();
  void Convert();
  // Raises TRunStopped when Terminate took effect.
  void EndWhenStopped();
  void ConverterProgress(const TovProgressEventArgs& args);
  void ConverterEndPage(const TovPageEventArgs& args);
  void ConverterEndPages();
  void ConverterElementDetected(const TovFormatterElement& element, TovAction& action) const;
  void Post(std::function<void()> call) const;

  QObject* uiContext_;
  TConversionJob job_;
  TCallbacks callbacks_;
  TPageEnded pageEnded_;
  std::atomic<TRunState> state_{TRunState::Running};
  bool stopReported_ = false;  // worker thread only
  std::thread worker_;
};

}  // namespace orv
