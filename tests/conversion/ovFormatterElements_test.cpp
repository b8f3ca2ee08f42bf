/*
 * Tests formatter rectangles and elements made on a TovFormatterPage, which creates each element
 * through Make and shares a TovFormatterContext. Unions grow outward but treat a zero left or top
 * as unset. Insertion by left or by X keeps ascending order, with equal values placed after. A
 * page without a writer sends events to no handler.
 */
#include "ovFormatterElements.h"

#include <gtest/gtest.h>

#include "Bitmap.h"

namespace {

using namespace orv;

TEST(FormatterRect, UnionTreatsZeroLeftAndTopAsUnset) {
  struct Case {
    TovFormatterRect start;
    TovFormatterRect other;
    TovFormatterRect unionRect;
    TovFormatterRect unionWith;
    const char* why;
  };
  // In the third case the other's zero left and top are taken as the smaller edges, giving 0, 0.
  // In the fourth, the start's unset left takes 50 although it is larger, top takes the smaller
  // 10, and right and bottom stay at 30 and 40.
  const Case cases[] = {
      {{0, 0, 0, 0}, {50, 60, 70, 80}, {50, 60, 70, 80}, {50, 60, 70, 80}, "empty takes the other"},
      {{10, 20, 30, 40}, {5, 25, 35, 35}, {5, 20, 35, 40}, {5, 20, 35, 40}, "grows outwards only"},
      {{10, 20, 30, 40}, {0, 0, 5, 5}, {0, 0, 30, 40}, {0, 0, 30, 40}, "a zero edge is the smaller one"},
      {{0, 20, 30, 40}, {50, 10, 5, 5}, {50, 10, 30, 40}, {50, 10, 30, 40}, "an unset left takes any value"},
  };
  for (const Case& c : cases) {
    TovFormatterRect a = c.start;
    UnionRect(a, c.other.Left, c.other.Top, c.other.Right, c.other.Bottom);
    EXPECT_EQ(a, c.unionRect) << c.why;
    TovFormatterRect b = c.start;
    UnionRectWith(b, c.other);
    EXPECT_EQ(b, c.unionWith) << c.why;
  }
}

TEST(FormatterRect, InsertByLeftKeepsAscendingOrderAndEqualsAfterwards) {
  std::vector<TovFormatterRect> list;
  // The returned index is where the rectangle went; an equal Left goes after the existing one.
  EXPECT_EQ(InsertByLeft(list, {50, 1, 0, 0}), 0);
  EXPECT_EQ(InsertByLeft(list, {10, 2, 0, 0}), 0);
  EXPECT_EQ(InsertByLeft(list, {50, 3, 0, 0}), 2) << "after an equal Left";
  EXPECT_EQ(InsertByLeft(list, {30, 4, 0, 0}), 1);
  std::vector<double> tops;
  for (const TovFormatterRect& r : list) tops.push_back(r.Top);
  // The tops show insertion order after sorting by left: 10, 30, 50, 50.
  EXPECT_EQ(tops, (std::vector<double>{2, 4, 1, 3}));
}

TEST(FormatterElements, LinesKeepRunsInOrderAndTheirDerivedValues) {
  TovFormatterContext context;
  TovFormatterPage page(context, nullptr);
  TovFormatterTextLine* line = page.Make<TovFormatterTextLine>();
  line->X = 10;
  // Right 60 from X 10 gives width 50, and height 12 sets the rect's bottom.
  line->SetRight(60);
  line->SetHeight(12);
  EXPECT_EQ(line->Width(), 50);
  EXPECT_EQ(line->Rect.Bottom, 12);
  auto run = [&](double x) {
    TovFormatterText* r = page.Make<TovFormatterText>();
    r->X = x;
    return r;
  };
  EXPECT_EQ(line->InsertRunByX(run(30)), 0);
  EXPECT_EQ(line->InsertRunByX(run(10)), 0);
  EXPECT_EQ(line->InsertRunByX(run(30)), 2) << "after an equal X";
  EXPECT_EQ(line->InsertRunByX(run(50)), 3);
  EXPECT_EQ(line->RunCount(), 4);
  // Indexes outside 0 to 3 give nullptr.
  EXPECT_EQ(line->GetRun(4), nullptr);
  EXPECT_EQ(line->GetRun(-1), nullptr);
  TFont big;
  big.Size = 14;
  line->SetAllRunSizes(big);
  for (const TovFormatterText* r : line->Runs) EXPECT_EQ(r->Font.Size, 14);
}

TEST(FormatterElements, EventsReachNoHandlerWithoutAFormatter) {
  TovFormatterContext context;
  TovFormatterPage page(context, nullptr);
  TovAction action = TovAction::acRetain;
  // The action passed in stays acRetain when no handler is reached.
  DoElementDetected(page, action, page);
  EXPECT_EQ(action, TovAction::acRetain);
  TovFontSubstitutionEventArgs args(&page, TFont{}, TFont{});
  EXPECT_FALSE(DoFontSubstituting(page, args));
  // The page writes its layout mode into the shared context.
  page.SetLayoutMode(1);
  EXPECT_EQ(context.LayoutMode, 1);
}

TEST(FormatterElements, APictureKeepsItsOwnCopy) {
  TovFormatterContext context;
  TovFormatterPage page(context, nullptr);
  TovFormatterImage* image = nullptr;
  {
    TBitmap bitmap(4, 3);
    // The bitmap is destroyed at the end of the block, so the image must keep its own graphic.
    image = page.Make<TovFormatterImage>(bitmap);
  }
  ASSERT_NE(image->Graphic, nullptr);
  EXPECT_EQ(image->Graphic->Width(), 4);
  EXPECT_EQ(image->ElementType, TovElementType::etImage);
}

}  // namespace
