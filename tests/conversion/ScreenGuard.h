#pragma once

#include "Screen.h"

namespace orvtest {

// Sets the screen resolution for one test and restores it afterwards.
class ScreenGuard {
 public:
  explicit ScreenGuard(int pixelsPerInch) : saved_(orv::ScreenPixelsPerInch()) {
    orv::SetScreenPixelsPerInch(pixelsPerInch);
  }
  ~ScreenGuard() { orv::SetScreenPixelsPerInch(saved_); }
  ScreenGuard(const ScreenGuard&) = delete;
  ScreenGuard& operator=(const ScreenGuard&) = delete;

 private:
  int saved_;
};

}  // namespace orvtest
