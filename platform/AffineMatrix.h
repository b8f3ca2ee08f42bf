#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace orv {

struct TPointD {
  double X = 0;
  double Y = 0;
};

// A 2-D affine transform with row-vector points, as the screen graphics
// library holds it: x' = m11·x + m21·y + dx, y' = m12·x + m22·y + dy.
struct TAffineMatrix {
  double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;

  TPointD Apply(double x, double y) const { return {m11 * x + m21 * y + dx, m12 * x + m22 * y + dy}; }
};

// The same transform as six numbers a b c d e f in PDF's order:
// x' = a·x + c·y + e, y' = b·x + d·y + f.
using TMatrix6 = std::array<double, 6>;

// The transform that applies first, then second.
TMatrix6 Compose(const TMatrix6& first, const TMatrix6& second);
TAffineMatrix Compose(const TAffineMatrix& first, const TAffineMatrix& second);
// The point (x, y) mapped by the transform.
inline TPointD Transform(const TMatrix6& m, double x, double y) {
  return {m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]};
}

// A world transform with saved states: Save answers a token, Restore with it
// brings back the transform of that moment and forgets every later save.
class TWorldTransform {
 public:
  const TAffineMatrix& Get() const { return current_; }
  void Set(const TAffineMatrix& matrix) { current_ = matrix; }
  // matrix applies before the current transform.
  void Prepend(const TAffineMatrix& matrix) { current_ = Compose(matrix, current_); }
  void TranslatePrepend(double x, double y) { Prepend({1, 0, 0, 1, x, y}); }
  size_t Save();
  // An unknown token changes nothing.
  void Restore(size_t token);

 private:
  TAffineMatrix current_;
  std::vector<TAffineMatrix> saved_;
};

}  // namespace orv
