#pragma once

#include <atomic>
#include <functional>
#include <thread>

class QObject;

namespace orv {

// A worker thread of the window: its run goes on a thread of its own, and
// every step that touches the window is handed to the window's thread, the
// worker waiting for it. Create, Start, Stop, Wait and destroy on the
// window's thread.
class TWindowWorker {
 public:
  explicit TWindowWorker(QObject* uiContext) : uiContext_(uiContext) {}
  // Stops and waits.
  ~TWindowWorker();
  TWindowWorker(const TWindowWorker&) = delete;
  TWindowWorker& operator=(const TWindowWorker&) = delete;

  void Start(std::function<void()> run);
  // The run has started and not yet ended.
  bool Running() const { return running_; }
  void Stop() { stopped_ = true; }
  bool Stopped() const { return stopped_; }
  // Waits for the run to end while the window's events, the worker's handed
  // steps among them, go on being handled; user input waits meanwhile.
  void Wait();

  // On the worker: runs call on the window's thread and returns after it.
  void Synchronize(const std::function<void()>& call) const;

 private:
  QObject* uiContext_;
  std::atomic<bool> running_{false};
  std::atomic<bool> stopped_{false};
  std::thread thread_;
};

}  // namespace orv
