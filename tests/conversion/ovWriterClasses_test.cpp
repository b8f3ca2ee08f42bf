/*
 * Tests the writer's settings classes. TovPageSettings stores lengths in pixels and reads and
 * writes them through a per-object native factor, and TovTextFormatting does the same for its
 * indents. TovImageSettings has plain defaults, and two exception types carry fixed messages.
 * Assign copies the stored values but keeps the receiver's own factor, so the same stored pixels
 * can read differently in each object.
 */
#include "ovWriterClasses.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(TovPageSettings, NewSettingsAreA4PortraitInPixels) {
  TovPageSettings page;
  EXPECT_EQ(page.PaperSize(), TovPaperSize::A4);
  // A4 at 96 pixels per inch: 210 mm is about 8.2677 inches, or 793.70 pixels, and 297 mm gives
  // 1122.52.
  EXPECT_NEAR(page.Width(), 793.6992, 1e-9);
  EXPECT_NEAR(page.Height(), 1122.5184, 1e-9);
  EXPECT_EQ(page.LeftMargin(), 0);
  EXPECT_EQ(page.BinNumber(), 0);
}

TEST(TovPageSettings, LandscapeSwapsOnceAndPaperSizeFollowsOrientation) {
  TovPageSettings page;
  page.SetOrientation(TPrinterOrientation::poLandscape);
  EXPECT_NEAR(page.Width(), 1122.5184, 1e-9);
  page.SetOrientation(TPrinterOrientation::poLandscape);
  EXPECT_NEAR(page.Width(), 1122.5184, 1e-9) << "setting the same orientation again changes nothing";
  page.SetPaperSize(TovPaperSize::Letter);
  // Landscape stays in force across the paper change. Letter is 8.5 by 11 inches, so the width is
  // 11 × 96 = 1056 and the height is 8.5 × 96 = 816.
  EXPECT_DOUBLE_EQ(page.Width(), 11 * 96);
  EXPECT_DOUBLE_EQ(page.Height(), 8.5 * 96);
}

TEST(TovPageSettings, CustomKeepsSizeAndLengthsGoThroughNativeFactor) {
  TovPageSettings page;
  page.SetPaperSize(TovPaperSize::Custom);
  EXPECT_NEAR(page.Width(), 793.6992, 1e-9);
  page.SetNativeFactor(4.0 / 3);
  // Under factor 4/3, a width of 612 is stored as 816 pixels. Factor 1 reads that back as 816, and
  // factor 4/3 turns it back into 612.
  page.SetWidth(612);
  page.SetNativeFactor(1);
  EXPECT_DOUBLE_EQ(page.Width(), 816);
  page.SetNativeFactor(4.0 / 3);
  EXPECT_DOUBLE_EQ(page.Width(), 612);
}

TEST(TovPageSettings, AssignCopiesStoredValuesButNotTheFactor) {
  TovPageSettings source;
  source.SetLeftMargin(96);
  source.SetBinNumber(3);
  source.SetOrientation(TPrinterOrientation::poLandscape);
  TovPageSettings copy;
  copy.SetNativeFactor(2);
  copy.Assign(source);
  EXPECT_EQ(copy.NativeFactor(), 2);
  // The 96 stored pixels, divided by the copy's factor of 2, read as 48.
  EXPECT_EQ(copy.LeftMargin(), 48) << "the copy reads the stored pixels through its own factor";
  EXPECT_EQ(copy.BinNumber(), 3);
  EXPECT_EQ(copy.Orientation(), TPrinterOrientation::poLandscape);
}

TEST(TovTextFormatting, DefaultsAndAssignKeepsOwnFactor) {
  TovTextFormatting format;
  EXPECT_DOUBLE_EQ(format.LineSpacing(), 0.1);
  EXPECT_TRUE(format.LineSpacingSet());
  EXPECT_FALSE(format.AtLeast());
  TovTextFormatting source;
  source.SetLeftIndent(30);
  source.SetAlignment(3);
  source.Border().DrawTop = true;
  source.Border().Spacing = 4;
  format.SetNativeFactor(3);
  format.Assign(source);
  EXPECT_EQ(format.NativeFactor(), 3);
  // Likewise, 30 stored pixels read through factor 3 give 10.
  EXPECT_DOUBLE_EQ(format.LeftIndent(), 10);
  EXPECT_EQ(format.Alignment(), 3);
  EXPECT_TRUE(format.Border().DrawTop);
  EXPECT_EQ(format.Border().Spacing, 4);
}

TEST(TovImageSettings, NewSettingsHaveClearFlagsAndScreenDpi) {
  TovImageSettings images;
  EXPECT_EQ(images.OutputImageFormat, TovOutputImageFormat::ifBMP);
  EXPECT_EQ(images.SourceDPI, 96);
  EXPECT_EQ(images.JPEGQuality, 100);
  EXPECT_FALSE(images.NativeSize || images.KeepAspect || images.Center || images.BehindText);
}

TEST(WriterExceptions, CarryTheirTexts) {
  EXPECT_EQ(EUnsupportedGraphics().Message(), "Unknown Graphics format");
  EXPECT_EQ(EInvalidEngineState().Message(), "Not a valid Engine State identifier");
}

}  // namespace
}  // namespace orv
