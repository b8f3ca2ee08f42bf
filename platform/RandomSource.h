#pragma once

#include <cstdint>
#include <random>

namespace orv {

// Pseudo-random numbers for identifiers inside written documents.
class TRandomSource {
 public:
  virtual ~TRandomSource() = default;
  // A number from 0 to range - 1 (0 when range <= 1).
  virtual int Random(int range) = 0;
};

// A generator seeded once; a fixed seed gives the same numbers every run.
class TSeededRandom : public TRandomSource {
 public:
  explicit TSeededRandom(uint32_t seed) : engine_(seed) {}
  // Seeded from the clock and the system's entropy source.
  TSeededRandom();
  int Random(int range) override;

 private:
  std::mt19937 engine_;
};

}  // namespace orv
