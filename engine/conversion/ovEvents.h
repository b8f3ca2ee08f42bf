#pragma once

#include <cstdint>
#include <string>

namespace orv {

// Event arguments of the converter. The converter owns one of each kind and
// refills it before every event: a handler must not keep it.
struct TovConverterEventArgs {
  std::string InputFileName;
  int32_t PagesInRange = 0;
  int32_t PageCount = 0;
  std::string OutputFileName;
};

struct TovStartJobEventArgs : TovConverterEventArgs {
  std::string PageRange;
};

struct TovEndJobEventArgs : TovConverterEventArgs {
  int32_t PagesConverted = 0;
};

struct TovPageEventArgs : TovConverterEventArgs {
  int32_t PageIndex = 0;
  int32_t PageNumber = 0;
};

// ProgressPhase 0: a page was started; 1: the formatter lays the page out.
struct TovProgressEventArgs : TovPageEventArgs {
  uint8_t ProgressPhase = 0;
};

}  // namespace orv
