#include "AffineMatrix.h"

namespace orv {

TAffineMatrix Compose(const TAffineMatrix& first, const TAffineMatrix& second) {
  const TAffineMatrix& a = first;
  const TAffineMatrix& b = second;
  return {a.m11 * b.m11 + a.m12 * b.m21, a.m11 * b.m12 + a.m12 * b.m22,
          a.m21 * b.m11 + a.m22 * b.m21, a.m21 * b.m12 + a.m22 * b.m22,
          a.dx * b.m11 + a.dy * b.m21 + b.dx, a.dx * b.m12 + a.dy * b.m22 + b.dy};
}

size_t TWorldTransform::Save() {
  saved_.push_back(current_);
  return saved_.size() - 1;
}

void TWorldTransform::Restore(size_t token) {
  if (token >= saved_.size()) return;
  current_ = saved_[token];
  saved_.resize(token);
}

}  // namespace orv
