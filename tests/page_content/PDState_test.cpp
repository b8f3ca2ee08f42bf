/*
 * Tests the page graphics state and the export device's matrices. The base CTM must map the page
 * rectangle into the rotated page, with the page width and height swapped for 90 and 270. Other
 * checks cover the defaults when no rectangle is given, the clamping of huge matrix entries,
 * Save/Restore that keeps the current point and text position but undoes the font size, saved
 * copies that borrow colour spaces, and the device keeping its last good inverse when given a
 * singular matrix.
 */
#include "PDState.h"

#include <gtest/gtest.h>

#include "PDExportDevice.h"

namespace orv {
namespace {

struct BaseMatrixCase {
  int32_t rotation;
  double x, y;
  double expectedX, expectedY;
  double pageWidth, pageHeight;
};

TEST(PDState, BaseMatrixFollowsRotation) {
  // Each row maps a user point through the CTM. For example, at 90 the point (0,792) goes to
  // (792,612), and the page becomes 792 wide and 612 high.
  const BaseMatrixCase cases[] = {
      {0, 0, 792, 0, 792, 612, 792},
      {45, 0, 792, 0, 792, 612, 792},  // unknown rotations read as 0
      {90, 0, 792, 792, 612, 792, 612},
      {180, 0, 0, 612, 792, 612, 792},
      {270, 0, 0, 792, 0, 792, 612},
  };
  for (const auto& c : cases) {
    // At 72 by 72 the resolution adds no scaling, so the expected coordinates stay in page units.
    TovPDState state(c.rotation, 72, 72, TovPDPageRect{0, 0, 612, 792});
    const TovPDMatrix& m = state.CTM;
    EXPECT_DOUBLE_EQ(m.a * c.x + m.c * c.y + m.e, c.expectedX) << c.rotation;
    EXPECT_DOUBLE_EQ(m.b * c.x + m.d * c.y + m.f, c.expectedY) << c.rotation;
    EXPECT_DOUBLE_EQ(state.PageWidth, c.pageWidth) << c.rotation;
    EXPECT_DOUBLE_EQ(state.PageHeight, c.pageHeight) << c.rotation;
  }
}

TEST(PDState, DefaultsWithoutARectangle) {
  TovPDState state(0, 72, 72, std::nullopt);
  EXPECT_EQ(state.PageWidth, 850);
  EXPECT_EQ(state.PageHeight, 1191);
  EXPECT_EQ(state.CTM.a, 1);
  EXPECT_EQ(state.GetFillColorSpace()->GetKind(), TovPDColorSpaceKind::DeviceGray);
}

TEST(PDState, ConcatMatrixLimitsHugeValues) {
  TovPDState state(0, 72, 72, std::nullopt);
  // Matrix entries are clamped to ±1e10, so a 1e12 scale yields exactly 1e10 and -1e12 yields
  // exactly -1e10.
  state.ConcatMatrix(TovPDMatrix(1e12, 0, 0, 1, 0, 0));
  EXPECT_EQ(state.CTM.a, 1e10);
  state.ConcatMatrix(TovPDMatrix(-1e12, 0, 0, 1, 0, 0));
  EXPECT_EQ(state.CTM.a, -1e10);
}

TEST(PDState, RestoreKeepsPositionAndUndoesFont) {
  auto state = std::make_unique<TovPDState>(0, 72, 72, std::nullopt);
  state->FontSize = 12;
  state = TovPDState::Save(std::move(state));
  state->SetTextPosition(40, 50);
  state->FontSize = 30;
  state->MoveTo(1, 2);
  // After Restore the current point (1,2), the text line start (40) and the path all persist,
  // while FontSize returns to the saved 12.
  state = TovPDState::Restore(std::move(state));
  EXPECT_EQ(state->CurrentX, 1);
  EXPECT_EQ(state->LineX, 40);
  EXPECT_EQ(state->FontSize, 12);
  EXPECT_TRUE(state->HasPath());
  // Nothing saved: Q leaves the state as it is.
  TovPDState* before = state.get();
  // Restore with nothing saved returns the same object rather than a new one.
  state = TovPDState::Restore(std::move(state));
  EXPECT_EQ(state.get(), before);
}

TEST(PDState, SavedCopyBorrowsColourSpaces) {
  auto state = std::make_unique<TovPDState>(0, 72, 72, std::nullopt);
  TovPDColorSpace* gray = state->GetFillColorSpace();
  state = TovPDState::Save(std::move(state));
  // The saved state uses the same colour space pointer but does not own it, so it is released only
  // once.
  EXPECT_EQ(state->GetFillColorSpace(), gray);
  EXPECT_FALSE(state->OwnsFillColorSpace());
}

TEST(PDExportDevice, SingularMatrixKeepsPreviousInverse) {
  TovPDExportDevice device;
  device.SetDefaultMatrix(TovPDMatrix(2, 0, 0, 2, 0, 0));
  device.SetDefaultMatrix(TovPDMatrix(0, 0, 0, 0, 0, 0));
  double x = 0, y = 0;
  // The zero matrix has no inverse, so the inverse of the 2× scale stays in use and (4,6) maps
  // back to (2,3).
  device.DeviceToUser(x, y, 4, 6);
  EXPECT_EQ(x, 2);
  EXPECT_EQ(y, 3);
  device.SetDefaultMatrix(TovPDMatrix());
  device.UserToDevice(x, y, 0, 0);
  // After a default TovPDMatrix is set, UserToDevice of (0,0) gives (0.5,0.5).
  EXPECT_EQ(x, 0.5);
  EXPECT_EQ(y, 0.5);
}

}  // namespace
}  // namespace orv
