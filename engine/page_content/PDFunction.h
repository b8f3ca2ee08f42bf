#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <utility>

#include "ovObject.h"

namespace orv {

class TovPDBaseObject;
class TovPDDictionary;
class TovPDDocument;

// A PDF function (ISO 32000-1, 7.10): maps up to 32 inputs to up to 32
// outputs. Serves as the tint transform of Separation and DeviceN spaces.
// Functions never change once built.
class TovPDFunction : public TovObject {
 public:
  static constexpr int32_t kMaxValues = 32;
  using TValues = std::array<double, kMaxValues>;
  using TInterval = std::pair<double, double>;

  // Functions built for one tree so far: a stitching function naming the
  // same sub-function twice at every level would otherwise build 2^depth.
  struct TBudget {
    int32_t built = 0;
  };

  // The function an object describes (a function dictionary or stream, or
  // the name Identity), ok; nullptr otherwise, also when the tree it heads
  // holds more than limits::kMaxFunctionTreeSize functions. The caller owns
  // the result. depth counts the functions this one is nested in.
  static std::unique_ptr<TovPDFunction> CreateFunction(TovPDBaseObject* object, int32_t depth = 0);
  static std::unique_ptr<TovPDFunction> CreateFunction(TovPDBaseObject* object, TBudget& budget, int32_t depth);
  // CreateFunction, built once per indirect object of document (when given)
  // and shared by everything that names it.
  static std::shared_ptr<const TovPDFunction> SharedFunction(TovPDBaseObject* object, TovPDDocument* document,
                                                             int32_t depth);

  virtual std::unique_ptr<TovPDFunction> Copy() const { return nullptr; }
  virtual int32_t GetKind() const { return 0; }
  // Reads the first m inputs, writes the first n outputs.
  virtual void Transform(const TValues& inputs, TValues& outputs) const;
  virtual bool IsOk() const { return false; }

  int32_t GetInputCount() const { return m_; }
  int32_t GetOutputCount() const { return n_; }
  bool HasRange() const { return hasRange_; }

 protected:
  // /Domain (required) and /Range (optional); false when malformed.
  bool ReadDomainAndRange(const TovPDDictionary& dictionary);
  double ClipToDomain(int32_t input, double x) const;
  double ClipToRange(int32_t output, double y) const;

  int32_t m_ = 0;
  int32_t n_ = 0;
  std::array<TInterval, kMaxValues> domain_{};
  std::array<TInterval, kMaxValues> range_{};
  bool hasRange_ = false;
};

}  // namespace orv
