/*
 * Tests the base document writer through TPlainWriter, which overrides nothing, so each call shows
 * the base class's fixed answers and stored state. The pen, brush, font and text formatting
 * setters keep their own copies. SetDocInfo changes nothing, and table settings copy only their
 * values. Writers share one style manager and one bookmark manager, and neither can be replaced.
 */
#include "ovDocumentWriter.h"

#include <gtest/gtest.h>

#include <memory>

#include "Exception.h"

namespace orv {
namespace {

// Builds the base with nullptr and adds nothing, so every call reaches the base class.
class TPlainWriter : public TovDocumentWriter {
 public:
  TPlainWriter() : TovDocumentWriter(nullptr) {}
};

TEST(TovDocumentWriter, UnoverriddenOperationsAnswerTheirFixedValues) {
  TPlainWriter writer;
  writer.EndDoc();  // any order is accepted
  writer.BeginParagraph("x");
  writer.WriteCellText(3, u"text");
  writer.EndTable();
  writer.BeginDoc();
  TFont font;
  // Operations that add a style, a list, a row or a saved state answer -1; the others answer 0.
  EXPECT_EQ(writer.AddParagraphStyle(font, 0, "s"), -1);
  EXPECT_EQ(writer.AddNumberedList(0, 0, 0, 1), -1);
  EXPECT_EQ(writer.AddBulletedList(font, u'•', 0, 0, 1), -1);
  EXPECT_EQ(writer.SaveEngineState(), -1);
  EXPECT_EQ(writer.AddRow(10), -1);
  EXPECT_EQ(writer.AddAutoHeightRow(), -1);
  EXPECT_EQ(writer.NewPage(), 0);
  EXPECT_EQ(writer.BeginTable(2, 0, 100), 0);
  EXPECT_EQ(writer.WriteText(u"a", 0, 0), 0);
  EXPECT_EQ(writer.WriteBookmarkedText(u"a", u"b", 0, 0), 0);
}

TEST(TovDocumentWriter, StartsInPixelsWithA4PageAndKeepsAnyUnitCode) {
  TPlainWriter writer;
  EXPECT_EQ(writer.GetMeasurementUnit(), TovMeasurementUnit::muPixels);
  EXPECT_EQ(writer.FormattingMode(), TovFormattingMode::fmFormatted);
  EXPECT_FALSE(writer.GetOpenAfterCreate());
  EXPECT_EQ(writer.GetPageSettings().PaperSize(), TovPaperSize::A4);
  // 7 names no listed unit, yet it is kept and read back unchanged.
  writer.SetMeasurementUnit(static_cast<TovMeasurementUnit>(7));
  EXPECT_EQ(static_cast<int>(writer.GetMeasurementUnit()), 7);
}

TEST(TovDocumentWriter, SettersCopySoCallersObjectsStayTheirs) {
  TPlainWriter writer;
  {
    // These objects are destroyed when the block ends, so matching values afterwards show that the
    // writer holds copies.
    auto pen = std::make_unique<TPen>(TPen{clRed, 3, TPenStyle::psDash});
    auto brush = std::make_unique<TBrush>(TBrush{clBlue, TBrushStyle::bsCross});
    auto font = std::make_unique<TFont>();
    font->Name = "Courier New";
    writer.SetPen(*pen);
    writer.SetBrush(*brush);
    writer.SetFont(*font);
  }
  EXPECT_EQ(writer.GetPen(), (TPen{clRed, 3, TPenStyle::psDash}));
  EXPECT_EQ(writer.GetBrush().Color, clBlue);
  EXPECT_EQ(writer.GetFont().Name, "Courier New");
}

TEST(TovDocumentWriter, DocInfoIsOwnedAndSetDocInfoChangesNothing) {
  TPlainWriter writer;
  writer.GetDocInfo().Title = u"Kept";
  TovDocInfo other;
  other.Title = u"Ignored";
  // The title set on the owned object remains after SetDocInfo.
  writer.SetDocInfo(other);
  EXPECT_EQ(&writer.GetDocInfo(), &writer.GetDocInfo());
  EXPECT_EQ(writer.GetDocInfo().Title, u"Kept");
}

TEST(TovDocumentWriter, TextFormattingCopyKeepsTheWritersFactor) {
  TPlainWriter writer;
  writer.GetTextFormatting().SetNativeFactor(2);
  TovTextFormatting format;
  format.SetLeftIndent(10);
  writer.SetTextFormatting(format);
  EXPECT_EQ(writer.GetTextFormatting().NativeFactor(), 2);
  // The copied indent of 10 is read under the writer's factor of 2, not the source's, giving 10 /
  // 2 = 5.
  EXPECT_EQ(writer.GetTextFormatting().LeftIndent(), 5);
}

TEST(TovDocumentWriter, HooksAreStoredAndWritersShareRegistries) {
  TPlainWriter first;
  int pages = 0;
  first.SetOnEndPage([&](TovDocumentWriter* sender, int page) {
    EXPECT_EQ(sender, &first);
    pages += page;
  });
  // The stored hook is called directly, and page 4 is added to the tally.
  first.GetOnEndPage()(&first, 4);
  EXPECT_EQ(pages, 4);
  // A hook that was never set is empty.
  EXPECT_FALSE(first.GetOnBeginDoc());
  TPlainWriter second;
  EXPECT_EQ(&first.GetStyleManager(), &second.GetStyleManager());
  EXPECT_EQ(&first.GetBookmarkManager(), &second.GetBookmarkManager());
  // The shared registries cannot be swapped for a writer's own.
  EXPECT_THROW(first.SetStyleManager(second.GetStyleManager()), EConvertError);
  EXPECT_THROW(first.SetBookmarkManager(second.GetBookmarkManager()), EConvertError);
}

TEST(TovDocumentWriter, TableSettingsCopyTheValuesAndLeaveCellAlignmentsAndFactor) {
  TPlainWriter writer;
  writer.GetTableSettings().VAlignment = TovVAlignment::vaBottom;
  writer.GetTableSettings().HAlignment = 2;
  TovTableSettings source;
  source.Values = {1.5, 2.5, MakeRect(1, 2, 3, 4), true, true, 3.5};
  source.VAlignment = TovVAlignment::vaCenter;
  source.HAlignment = 1;
  source.NativeFactor = 4;
  // Values come across field by field. The writer keeps its own bottom alignment and horizontal
  // alignment 2, and the factor stays 1 instead of taking the source's 4.
  writer.SetTableSettings(source);
  const TovTableSettings& copy = writer.GetTableSettings();
  EXPECT_EQ(copy.Values.First, 1.5);
  EXPECT_EQ(copy.Values.Second, 2.5);
  EXPECT_EQ(copy.Values.Rect, MakeRect(1, 2, 3, 4));
  EXPECT_TRUE(copy.Values.FirstFlag);
  EXPECT_TRUE(copy.Values.SecondFlag);
  EXPECT_EQ(copy.Values.Third, 3.5);
  EXPECT_EQ(copy.VAlignment, TovVAlignment::vaBottom);
  EXPECT_EQ(copy.HAlignment, 2);
  EXPECT_EQ(copy.NativeFactor, 1);
}

}  // namespace
}  // namespace orv
