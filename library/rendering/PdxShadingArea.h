#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "AffineMatrix.h"
#include "PdxGenericCanvas.h"
#include "PdxStructure.h"
#include "PdxTypes.h"

namespace orv::pdx {

// Adds the closed polygon through the points (none: nothing).
void AddPolygon(TPDFGenericShape& shape, std::span<const TPointD> points);

// A shading dictionary (or mesh stream) read once for what drawing it in
// one colour needs: where it paints, in its own space, and a sample of the
// values its colours come from.
class TPdxShadingArea {
 public:
  // lookup resolves the entries' references. A mesh's data is decoded
  // here; a decoding failure leaves the mesh without pieces.
  TPdxShadingArea(TPDFObject* shading, const TPDFLookupObject& lookup);

  // Shapes in the shading's space that the painting lies inside, each one
  // clipping the next; none: the shading paints wherever it is drawn. seen
  // holds the corners, in the same space, of what can be seen: an extended
  // band reaches no farther. A shape without commands paints nothing.
  std::vector<TPDFGenericShape> Bounds(std::span<const TPointD> seen) const;
  // Inputs of the shading's /Function when it has one, else colour
  // components, spread over its domain or vertices.
  const std::vector<TPdxDoubleArray>& Samples() const { return samples_; }

 private:
  void ReadAxialOrRadial(TPDFDictionary& entries, const TPDFLookupObject& lookup);
  void ReadFunctionDomain(TPDFDictionary& entries, const TPDFLookupObject& lookup);
  void ReadMesh(TPDFStream& mesh, const TPDFLookupObject& lookup);
  std::optional<TPDFGenericShape> AxialBand(std::span<const TPointD> seen) const;
  std::optional<TPDFGenericShape> RadialHull(std::span<const TPointD> seen) const;

  int32_t type_ = 0;
  TPdxDoubleArray coords_;
  bool extend_[2] = {false, false};
  // The /BBox, a function shading's domain or a mesh's pieces.
  std::vector<TPDFGenericShape> fixed_;
  std::vector<TPdxDoubleArray> samples_;
};

}  // namespace orv::pdx
