#pragma once

#include <chrono>
#include <functional>

namespace orvtest {

// The test program's one QApplication (offscreen unless QT_QPA_PLATFORM
// says otherwise) exists from before the first test until after the last.

// Processes events until done() holds or the timeout passes; returns done().
bool PumpEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(20));
// Processes events for the whole duration.
void PumpEventsFor(std::chrono::milliseconds duration);

}  // namespace orvtest
