#include "StringList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace orv {
namespace {

TEST(TStringList, SortsAndFindsWithTheListsComparison) {
  TStringList<int> list;
  list.SetCaseSensitive(true);
  for (const char* s : {"Type", "b", "Length", "B", "a"}) list.Add(s, static_cast<int>(list.GetCount()));
  list.Sort();
  std::string order;
  for (int32_t i = 0; i < list.GetCount(); ++i) order += list.Strings(i) + ",";
  EXPECT_EQ(order, "B,Length,Type,a,b,");
  int32_t index = -1;
  ASSERT_TRUE(list.Find("b", index));
  EXPECT_EQ(list.Objects(index), 1) << "objects travel with their strings";
  EXPECT_FALSE(list.Find("C", index));
  EXPECT_EQ(index, 1) << "where C would go";

  list.SetCaseSensitive(false);
  list.Sort();
  EXPECT_TRUE(list.Find("TYPE", index));
  EXPECT_EQ(list.IndexOf("length"), list.IndexOf("Length"));
}

TEST(TStringList, EqualStringsKeepTheirOrderWhenSorted) {
  TStringList<int> list;
  list.Add("k", 1);
  list.Add("a", 2);
  list.Add("k", 3);
  list.Sort();
  EXPECT_EQ(list.Objects(1), 1);
  EXPECT_EQ(list.Objects(2), 3);
}

TEST(TStringList, OwnsUniqueObjects) {
  TStringList<std::unique_ptr<std::string>> list;
  list.Add("x", std::make_unique<std::string>("value"));
  list.Delete(0);
  EXPECT_EQ(list.GetCount(), 0);
}

TEST(TStringList, IndexOutsideTheListRaises) {
  TStringList<> list;
  list.Add("one");
  try {
    list.Strings(3);
    ADD_FAILURE() << "no error";
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), "List index out of bounds (3)");
  }
  EXPECT_THROW(list.Delete(-1), EListError);
}

TEST(TStringList, CommaTextQuotesWhereNeeded) {
  struct Case {
    const char* text;
    int count;
    const char* roundTrip;
  } cases[] = {{"a,b,c", 3, "a,b,c"},
               {"\"x y\",z", 2, "\"x y\",z"},
               {"a b", 2, "a,b"},
               {"\"say \"\"hi\"\"\"", 1, "\"say \"\"hi\"\"\""},
               {"a,", 2, "a,"},
               {"", 0, ""}};
  for (const Case& c : cases) {
    TStringList<> list;
    list.SetCommaText(c.text);
    EXPECT_EQ(list.GetCount(), c.count) << c.text;
    EXPECT_EQ(list.GetCommaText(), c.roundTrip) << c.text;
  }
}

}  // namespace
}  // namespace orv
