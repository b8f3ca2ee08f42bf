/*
 * Composes affine transforms, in the six-number form and in the named-field form by way of it, and
 * keeps a stack of saved world transforms that Restore unwinds back to a token.
 */
#include "AffineMatrix.h"

namespace orv {

TMatrix6 Compose(const TMatrix6& a, const TMatrix6& b) {
  // Row-vector product first × second: first's offset (e, f) is mapped by second's linear part,
  // then second's offset is added.
  return {a[0] * b[0] + a[1] * b[2],        a[0] * b[1] + a[1] * b[3],
          a[2] * b[0] + a[3] * b[2],        a[2] * b[1] + a[3] * b[3],
          a[4] * b[0] + a[5] * b[2] + b[4], a[4] * b[1] + a[5] * b[3] + b[5]};
}

TAffineMatrix Compose(const TAffineMatrix& first, const TAffineMatrix& second) {
  const auto six = [](const TAffineMatrix& m) { return TMatrix6{m.m11, m.m12, m.m21, m.m22, m.dx, m.dy}; };
  const TMatrix6 r = Compose(six(first), six(second));
  return {r[0], r[1], r[2], r[3], r[4], r[5]};
}

size_t TWorldTransform::Save() {
  saved_.push_back(current_);
  return saved_.size() - 1;
}

void TWorldTransform::Restore(size_t token) {
  if (token >= saved_.size()) return;
  current_ = saved_[token];
  // Drops the restored state and every later one, so the same token cannot be restored twice.
  saved_.resize(token);
}

}  // namespace orv
