/*
 * Checks TStringList, a list of strings each paired with an object of its template type. The tests
 * cover sorting and lookup under a switchable case comparison, stable sorting, move-only objects,
 * and index checks that raise EListError. They also cover comma text with quoting, insertion and
 * replacement, name=value lookup, and CRLF text written at a stream's position. SplitLines is
 * checked on every kind of line break.
 */
#include "StringList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Streams.h"

namespace orv {
namespace {

TEST(TStringList, SortsAndFindsWithTheListsComparison) {
  TStringList<int> list;
  list.SetCaseSensitive(true);
  // Each string's object is its insertion index: Type 0, b 1, Length 2, B 3, a 4.
  for (const char* s : {"Type", "b", "Length", "B", "a"}) list.Add(s, static_cast<int>(list.GetCount()));
  list.Sort();
  std::string order;
  for (int32_t i = 0; i < list.GetCount(); ++i) order += list.Strings(i) + ",";
  // Case-sensitive order puts the capitals before the lowercase letters.
  EXPECT_EQ(order, "B,Length,Type,a,b,");
  int32_t index = -1;
  ASSERT_TRUE(list.Find("b", index));
  EXPECT_EQ(list.Objects(index), 1) << "objects travel with their strings";
  EXPECT_FALSE(list.Find("C", index));
  // C is absent, so Find returns false and sets index to 1, between B and Length.
  EXPECT_EQ(index, 1) << "where C would go";

  // The list is sorted again under the case-folding comparison before the lookups.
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
  // Sorted, the list is a, k, k; the k added first (object 1) must stay ahead of the one added
  // later (object 3).
  list.Sort();
  EXPECT_EQ(list.Objects(1), 1);
  EXPECT_EQ(list.Objects(2), 3);
}

TEST(TStringList, OwnsUniqueObjects) {
  TStringList<std::unique_ptr<std::string>> list;
  list.Add("x", std::make_unique<std::string>("value"));
  // Deleting the only entry must work with a move-only object type and leave the list empty.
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
    // The message carries the rejected index in parentheses.
    EXPECT_EQ(e.Message(), "List index out of bounds (3)");
  }
  EXPECT_THROW(list.Delete(-1), EListError);
}

TEST(TStringList, CommaTextQuotesWhereNeeded) {
  // A blank outside quotes splits like a comma, and doubled quotes inside quotes stand for one
  // quote. A trailing comma adds an empty string, and empty text gives no strings. The round trip
  // quotes only strings that need it.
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

TEST(TStringList, InsertsReplacesAndFindsObjects) {
  TStringList<> list;
  int first = 0;
  int second = 0;
  // After the two inserts at 0, the list is a, b with objects &first and &second.
  list.Insert(0, "b", &second);
  list.Insert(0, "a", &first);
  // Index 2 equals the count, so "end" is appended with no object; SetString then replaces its
  // text with "c" and leaves that object alone.
  list.Insert(2, "end");
  list.SetString(2, "c");
  EXPECT_EQ(list.GetText(), "a\r\nb\r\nc\r\n");
  EXPECT_EQ(list.IndexOfObject(&second), 1);
  // The entry added without an object holds nullptr, so IndexOfObject finds it at 2.
  EXPECT_EQ(list.IndexOfObject(nullptr), 2);
  const int absent = 0;
  EXPECT_EQ(list.IndexOfObject(&absent), -1);
  // With three entries, 3 is the last valid insert index, so 4 raises.
  EXPECT_THROW(list.Insert(4, "x"), EListError) << "one past the end is the last place";
  EXPECT_THROW(list.Insert(-1, "x"), EListError);
  EXPECT_THROW(list.SetString(3, "x"), EListError);

  // z goes to the front and y replaces a, giving z, y, b, c before the sort.
  list.Insert(0, "z");
  list.SetString(1, "y");
  list.Sort();
  EXPECT_EQ(list.GetText(), "b\r\nc\r\ny\r\nz\r\n") << "inserted and replaced strings are sorted again";
}

TEST(TStringList, NamesAndValuesFollowTheListsComparison) {
  struct Row {
    bool caseSensitive;
    const char* name;
    int32_t index;
    const char* value;
    const char* why;
  };
  // GetValue gives an empty string both for "Empty=" and for a name that is absent, so only
  // IndexOfName tells them apart.
  const Row rows[] = {
      {false, "Size", 0, "12", "the first match wins"},
      {false, "SIZE", 0, "12", "names fold case like the list"},
      {true, "size", 1, "3", "a case-sensitive list skips Size"},
      {false, "Key", 2, "a=b", "the value runs from the first ="},
      {false, "Empty", 3, "", "an empty value"},
      {false, "NoValue", -1, "", "an item without = has no name"},
      {false, "Siz", -1, "", "a prefix of a name is no name"},
  };
  for (const Row& row : rows) {
    TStringList<> list;
    list.SetCaseSensitive(row.caseSensitive);
    for (const char* item : {"Size=12", "size=3", "Key=a=b", "Empty=", "NoValue"}) list.Add(item);
    EXPECT_EQ(list.IndexOfName(row.name), row.index) << row.why;
    EXPECT_EQ(list.GetValue(row.name), row.value) << row.why;
  }
}

TEST(TStringList, TextEndsEveryStringWithCrLf) {
  TStringList<> list;
  EXPECT_EQ(list.GetText(), "");
  for (const std::string& s : {std::string("one"), std::string(), std::string("t\0o", 3)}) list.Add(s);
  // Each string gets CRLF, the empty one becomes a bare CRLF and the embedded NUL is kept, so 5 +
  // 2 + 5 bytes make 12.
  const std::string text("one\r\n\r\nt\0o\r\n", 12);
  EXPECT_EQ(list.GetText(), text);
  TMemoryStream saved;
  saved.Write("old", 3);
  // After writing "old", the stream's position is 3, so the text follows those bytes instead of
  // replacing them.
  list.SaveToStream(saved);
  EXPECT_EQ(saved.ToString(), "old" + text) << "saved at the stream's position";
}

TEST(SplitLines, CutsAtEveryLineBreak) {
  struct Row {
    std::string text;
    std::vector<std::string_view> lines;
    const char* why;
  };
  // Only CR followed by LF counts as a single break; every other CR or LF ends a line on its own.
  const Row rows[] = {
      {"x", {"x"}, "one character is one line"},
      {"a\r\nb\r\n", {"a", "b"}, "a final break makes no empty line"},
      {"a\nb", {"a", "b"}, "a lone LF breaks"},
      {"a\rb\r", {"a", "b"}, "a lone CR breaks"},
      {"a\r\rb", {"a", "", "b"}, "CR CR is two breaks"},
      {"a\n\rb", {"a", "", "b"}, "LF CR is two breaks"},
      {"\r\n", {""}, "a lone break is one empty line"},
      {"", {""}, "the empty text is one empty line"},
      {std::string("a\0b\nc", 5), {std::string_view("a\0b", 3), "c"}, "a NUL byte stays inside its line"},
  };
  for (const Row& row : rows) EXPECT_EQ(SplitLines(row.text), row.lines) << row.why;
}

}  // namespace
}  // namespace orv
