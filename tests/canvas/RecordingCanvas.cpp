/*
 * Turns a recorded canvas call into its name followed by its arguments, separated by spaces, and
 * appends that text to Calls.
 */
#include "RecordingCanvas.h"

#include <sstream>

namespace orvtest {

void TRecordingCanvas::Add(const char* name, std::initializer_list<double> values) {
  std::ostringstream text;
  text << name;
  for (const double v : values) text << ' ' << v;
  Calls.push_back(text.str());
}

}  // namespace orvtest
