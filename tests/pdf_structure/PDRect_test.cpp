/*
 * Tests TovPDRect over parsed arrays. Each getter returns the array's item in the order left,
 * bottom, right, top. The setters write back into the bound array, while a copy from Unbound
 * writes nowhere.
 */
#include "PDRect.h"

#include <gtest/gtest.h>

#include "ObjectTestSupport.h"
#include "PDArray.h"
#include "PDParser.h"

using namespace orv;

namespace {

// Parses the first object of the text and takes ownership of it as an array without checking its
// type, so callers pass array texts only.
std::unique_ptr<TovPDArray> ArrayOf(const char* text) {
  std::unique_ptr<TovPDBaseObject> object = objtest::MakeParser(text)->GetObject("", 0, 0);
  return std::unique_ptr<TovPDArray>(static_cast<TovPDArray*>(object.release()));
}

}  // namespace

TEST(PDRect, ValuesAsTheArrayGivesThem) {
  const struct {
    const char* array;
    double left, bottom, right, top;
  } cases[] = {
      {"[0 0 612 792]", 0, 0, 612, 792},
      {"[612 792 0 0]", 612, 792, 0, 0},
      {"[1.5 -2 3.25 4]", 1.5, -2, 3.25, 4},
      {"[1 /x]", 1, 0, 0, 0},
  };
  for (const auto& c : cases) {
    auto array = ArrayOf(c.array);
    TovPDRect rect(array.get());
    EXPECT_EQ(rect.GetLeft(), c.left) << c.array;
    EXPECT_EQ(rect.GetBottom(), c.bottom) << c.array;
    EXPECT_EQ(rect.GetRight(), c.right) << c.array;
    EXPECT_EQ(rect.GetTop(), c.top) << c.array;
  }
  // A default-constructed rectangle reports -1 and no change.
  TovPDRect unset;
  EXPECT_EQ(unset.GetLeft(), -1.0);
  EXPECT_FALSE(unset.GetChanged());
}

TEST(PDRect, SettersWriteThroughIntoTheBoundArray) {
  auto array = ArrayOf("[0 0 10.5 20]");
  TovPDRect rect(array.get());
  // Integer slots keep their type and round halves to even: 2.5 becomes 2, 3.5 becomes 4 and 20.5
  // becomes 20. The real slot 10.5 takes 7.25 exactly.
  rect.SetRect(2.5, 3.5, 7.25, 20.5);
  EXPECT_TRUE(rect.GetChanged());
  EXPECT_EQ(objtest::Show(array.get()), "[2 4 7.25 20]") << "integers round halves to even, reals take the value";
  TovPDRect copy = rect.Unbound();
  copy.SetLeft(100);
  EXPECT_EQ(objtest::Show(array.get()), "[2 4 7.25 20]") << "an unbound copy writes nowhere";
}
