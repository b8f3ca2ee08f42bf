#pragma once

#include <memory>

class QSocketNotifier;

namespace orv {

// Ends the application's event loop on SIGTERM, SIGINT and SIGHUP (a
// logout, Ctrl+C in the starting terminal), so that the window is destroyed
// as after a close: a conversion under way is waited for and the unpacked
// information tool is deleted. A signal while a box is up closes the box
// (as Cancel would); one that comes before the loop runs ends it at its
// start, and Received() tells the caller not to start it. One instance, on
// the user-interface thread; destruction restores the default handling.
class TQuitOnSignals {
 public:
  TQuitOnSignals();
  ~TQuitOnSignals();
  TQuitOnSignals(const TQuitOnSignals&) = delete;
  TQuitOnSignals& operator=(const TQuitOnSignals&) = delete;

  // A signal has been seen by the event handling.
  bool Received() const { return received_; }

 private:
  std::unique_ptr<QSocketNotifier> notifier_;
  bool received_ = false;
};

}  // namespace orv
