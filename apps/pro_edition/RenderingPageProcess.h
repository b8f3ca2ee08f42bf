#pragma once

#include <cstdint>
#include <string>

#include "WindowWorker.h"

class QObject;

namespace orv {

namespace pdx {
class TPdxLibrary;
}

// Why the preview's file did not open: gone or no file since it was listed,
// a password that no longer opens it (lastError), or contents the engine
// cannot read.
std::string OpenFailureText(const std::string& path, int32_t lastError);

// What the rendering job asks of the window; every call on its thread.
class TRenderingHost {
 public:
  virtual ~TRenderingHost() = default;
  virtual void SetPageCount(int pages) = 0;
  virtual void ShowRenderingError(const std::string& text) = 0;
  // Draws the current page, or shows "Rendering error!" when errorText is set.
  virtual void DrawPreview(const std::string& errorText) = 0;
  // The last call of a job: the window may free it.
  virtual void RenderingFinished() = 0;
};

// One preview page: opens the file (when one is given) in the window's
// preview engine on a worker and reads its page count; the page itself is
// drawn on the window's thread. The engine is borrowed: nobody else uses it
// until the job has ended. Destruction waits for the job.
class TRenderingPageProcess {
 public:
  TRenderingPageProcess(QObject* uiContext, TRenderingHost& host, pdx::TPdxLibrary& engine, std::string fileName,
                        std::string password);

  void Start();
  bool Running() const { return worker_.Running(); }
  // Waits for the job, handling the window's events meanwhile.
  void Wait() { worker_.Wait(); }

 private:
  void Execute();
  // The error text of the opening; empty when it went through.
  std::string OpenFile();

  TRenderingHost& host_;
  pdx::TPdxLibrary& engine_;
  std::string fileName_;
  std::string password_;
  TWindowWorker worker_;
};

}  // namespace orv
