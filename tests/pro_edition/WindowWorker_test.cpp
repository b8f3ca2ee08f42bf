/*
 * Tests of TWindowWorker: a run started from a window object goes to another thread, steps handed
 * to Synchronize run on the window object's thread, and the job ends even when the run throws or
 * the worker is destroyed mid-run.
 */
#include "WindowWorker.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QThread>
#include <stdexcept>

#include "QtTestApp.h"

namespace {

TEST(WindowWorker, HandedStepsRunOnTheWindowsThreadWhileItWaits) {
  QObject window;
  orv::TWindowWorker worker(&window);
  QThread* stepThread = nullptr;
  QThread* runThread = nullptr;
  // Synchronize holds the run until its step has run on window.thread(), which here happens while
  // the test thread sits in Wait.
  worker.Start([&] {
    runThread = QThread::currentThread();
    worker.Synchronize([&] { stepThread = QThread::currentThread(); });
  });
  worker.Wait();
  EXPECT_FALSE(worker.Running());
  EXPECT_EQ(stepThread, window.thread());
  EXPECT_NE(runThread, window.thread());
}

// A failure escaping the run must not leave the job marked as running: the
// window would wait for it for ever.
TEST(WindowWorker, ARunThatThrowsStillEnds) {
  QObject window;
  orv::TWindowWorker worker(&window);
  worker.Start([] { throw std::runtime_error("drawing failed"); });
  ASSERT_TRUE(orvtest::PumpEventsUntil([&] { return !worker.Running(); }));
  worker.Wait();
}

TEST(WindowWorker, DestructionStopsTheRunAndWaitsForIt) {
  QObject window;
  int steps = 0;
  {
    orv::TWindowWorker worker(&window);
    // The loop ends only when Stopped turns true, which the worker's destruction brings about;
    // steps > 3 shows the run and its handed steps are under way.
    worker.Start([&] {
      while (!worker.Stopped()) worker.Synchronize([&] { ++steps; });
    });
    ASSERT_TRUE(orvtest::PumpEventsUntil([&] { return steps > 3; }));
  }
  // Any step still queued after destruction would raise steps during the 20 ms pump below.
  const int seen = steps;
  orvtest::PumpEventsFor(std::chrono::milliseconds(20));
  EXPECT_EQ(steps, seen) << "no step after the worker is gone";
}

}  // namespace
