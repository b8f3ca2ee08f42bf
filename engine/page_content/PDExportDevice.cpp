/*
 * Default behaviour of an export device: it keeps the device matrix and its inverse for coordinate
 * conversion, accepts every page, and ignores page, state and matrix events. UpdateAll calls each
 * update hook in a fixed order.
 */
#include "PDExportDevice.h"

namespace orv {

void TovPDExportDevice::SetDefaultMatrix(const TovPDMatrix& m) {
  deviceMatrix_ = m;
  double det = m.a * m.d - m.b * m.c;
  // A singular matrix keeps the previous inverse instead of dividing by zero.
  if (det == 0.0 || !(det == det)) {
    if (!inverse_) inverse_ = TovPDMatrix();
    return;
  }
  // For m = (2,0,0,2,10,20), det is 4, giving the inverse (0.5,0,0,0.5,-5,-10).
  inverse_ = TovPDMatrix(m.d / det, -m.b / det, -m.c / det, m.a / det, (m.c * m.f - m.d * m.e) / det,
                         (m.b * m.e - m.a * m.f) / det);
}

bool TovPDExportDevice::AcceptPage(TovPDPage*, int32_t, double, double, bool, bool, double, double, double, double) {
  return true;
}

void TovPDExportDevice::StartPage(int32_t, TovPDState&) {}

void TovPDExportDevice::EndPage() {}

void TovPDExportDevice::DeviceToUser(double& outX, double& outY, double x, double y) {
  // Before any matrix is set, a default-constructed matrix is used.
  const TovPDMatrix m = inverse_.value_or(TovPDMatrix());
  outX = m.a * x + m.c * y + m.e;
  outY = m.b * x + m.d * y + m.f;
}

void TovPDExportDevice::UserToDevice(double& outX, double& outY, double x, double y) {
  const TovPDMatrix m = deviceMatrix_.value_or(TovPDMatrix());
  // Half a unit is added to each coordinate, so truncating the result rounds to the nearest device
  // unit; DeviceToUser adds no such offset.
  outX = m.a * x + m.c * y + m.e + 0.5;
  outY = m.b * x + m.d * y + m.f + 0.5;
}

void TovPDExportDevice::SaveState(TovPDState&) {}

void TovPDExportDevice::RestoreState(TovPDState&) {}

void TovPDExportDevice::UpdateCTM(TovPDState&, const TovPDMatrix&) {}

void TovPDExportDevice::UpdateAll(TovPDState& state) {
  UpdateLineDash(state);
  UpdateFlatness(state);
  UpdateLineJoin(state);
  UpdateLineCap(state);
  UpdateMiterLimit(state);
  UpdateLineWidth(state);
  UpdateLineReserved(state);
  UpdateFillColorSpace(state);
  UpdateFillColor(state);
  UpdateStrokeColorSpace(state);
  UpdateStrokeColor(state);
  UpdateColorReserved(state);
  UpdateFillOpacity(state);
  UpdateStrokeOpacity(state);
  UpdateReservedA(state);
  UpdateReservedB(state);
  UpdateReservedC(state);
}

}  // namespace orv
