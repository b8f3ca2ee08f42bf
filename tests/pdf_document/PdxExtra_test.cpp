/*
 * Unit tests for the Pdx helper library. They cover string lists that can be sorted and
 * deduplicated, a sorted set of unique integers, file streams opened by wide path, and text,
 * number, date and path helpers. They also cover inserting bytes into streams and random tags.
 * Each test builds its own objects. Only the locale test changes process state, and it sets the
 * numeric locale back to "C" before it returns.
 */
#include "PdxExtra.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "CommaLocale.h"
#include "Exception.h"
#include "ScopedEnv.h"
#include "TestPaths.h"

namespace orv::pdx {
namespace {

// Copies a list into a vector so that a whole list can be compared in one expectation.
std::vector<std::string> Items(const TPdxStringList& list) {
  std::vector<std::string> items;
  for (int32_t i = 0; i < list.GetCount(); ++i) items.push_back(list.GetString(i));
  return items;
}

TEST(PdxStringList, SortedListDropsDuplicatesByItsCaseRule) {
  TPdxStringList folded;
  folded.SetSorted(true);
  EXPECT_EQ(folded.Add("b"), 0);
  EXPECT_EQ(folded.Add("a"), 0);
  // The folded list treats "B" as a duplicate of "b", so nothing is added and Add returns the
  // position of the existing item.
  EXPECT_EQ(folded.Add("B"), 1) << "the index of the b already there";
  EXPECT_EQ(Items(folded), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(folded.IndexOf("A"), 0);

  TPdxCaseSensitiveStringList exact;
  exact.SetSorted(true);
  for (const char* s : {"b", "a", "B"}) exact.Add(s);
  // The case-sensitive list uses ordinal order, so uppercase "B" sorts before lowercase "a" and
  // both forms of b stay.
  EXPECT_EQ(Items(exact), (std::vector<std::string>{"B", "a", "b"}));
  EXPECT_EQ(exact.IndexOf("A"), -1);
}

TEST(PdxStringList, SwitchingSortedOnSortsAndFindAgreesWithSort) {
  TPdxStringList list;
  const std::vector<std::string> words = {"pear", "Apple", "fig", "apple2", "kiwi", "Banana", "date", "cherry", "egg"};
  for (const std::string& w : words) list.Add(w);
  // Before sorting, IndexOf returns the insertion position: "fig" was added third, so the result
  // is 2.
  EXPECT_EQ(list.IndexOf("fig"), 2) << "unsorted lists search linearly";
  list.SetSorted(true);
  // Sorting ignores case: "Apple" and "apple2" come before "Banana".
  EXPECT_EQ(Items(list), (std::vector<std::string>{"Apple", "apple2", "Banana", "cherry", "date", "egg", "fig",
                                                    "kiwi", "pear"}));
  for (const std::string& w : words) {
    int32_t index = -1;
    ASSERT_TRUE(list.Find(w, index)) << w;
    EXPECT_EQ(list.GetString(index), w);
  }
  int32_t index = -1;
  EXPECT_FALSE(list.Find("grape", index));
  // On a miss, Find still writes the insertion index: "grape" comes after "fig" at 6 and before
  // "kiwi", so the index is 7.
  EXPECT_EQ(index, 7) << "where grape would be inserted";
}

// Sorting is not stable: strings equal by the list's rule keep the order the
// engine has always given them, which is not their order of arrival.
TEST(PdxStringList, SortingOrdersEqualStringsAsTheEngineAlwaysHas) {
  TPdxStringList list;
  for (const char* s : {"B", "a", "b", "A"}) list.Add(s);
  list.SetSorted(true);
  EXPECT_EQ(Items(list), (std::vector<std::string>{"A", "a", "B", "b"}));

  TPdxStringList same;
  for (const char* s : {"x", "X", "x", "X", "x"}) same.Add(s);
  same.SetSorted(true);
  int32_t index = -1;
  ASSERT_TRUE(same.Find("X", index));
  // All five items are equal ignoring case. The first probe of a halving search over indexes 0 to
  // 4 lands on 2.
  EXPECT_EQ(index, 2) << "the first equal item the search meets, not the first of the run";
}

TEST(PdxStringList, OutOfRangeIndexesDoNothing) {
  TPdxStringList list;
  int marker = 0;
  list.AddObject("x", &marker);
  list.Delete(5);
  list.Delete(-1);
  list.SetString(3, "y");
  list.SetObject(-2, &marker);
  list.Insert(3, "z");
  EXPECT_EQ(Items(list), (std::vector<std::string>{"x"}));
  // Reading an object past the end gives a null pointer, not an error.
  EXPECT_EQ(list.GetObject(1), nullptr);
  EXPECT_EQ(list.GetObject(0), &marker);
  EXPECT_EQ(list.IndexOfObject(&marker), 0);
  EXPECT_EQ(list.GetString(9), "");
  // Index 1 equals the count, so this Insert appends, while the earlier Insert at 3 was out of
  // range and was ignored.
  list.Insert(1, "end");
  list.Insert(0, "start");
  EXPECT_EQ(Items(list), (std::vector<std::string>{"start", "x", "end"}));
}

TEST(PdxStringList, NamesAndValues) {
  TPdxStringList list;
  list.Add("Size=12");
  list.Add("size=3");
  list.Add("NoValue");
  // "size=3" would also match, but the first matching name wins.
  EXPECT_EQ(list.IndexOfName("Size"), 0);
  EXPECT_EQ(list.GetValue("Size"), "12");
  // An item without "=" has no name, so it never matches.
  EXPECT_EQ(list.IndexOfName("NoValue"), -1);
  EXPECT_EQ(list.GetValue("Missing"), "");
}

TEST(PdxStringList, SetTextCutsAtEveryLineBreak) {
  struct Row {
    std::string text;
    std::vector<std::string> items;
    const char* why;
  };
  const Row rows[] = {
      {"x", {"x"}, "one character is one item"},
      {"a\r\nb\r\n", {"a", "b"}, "a final line break makes no empty item"},
      {"a\r\rb", {"a", "", "b"}, "CR CR is two breaks"},
      {"a\n\rb", {"a", "", "b"}, "LF CR is two breaks"},
      {"", {""}, "the empty text is one empty item"},
      {std::string("a\0b\nc", 5), {std::string("a\0b", 3), "c"}, "a NUL byte is kept inside its line"},
  };
  for (const Row& row : rows) {
    TPdxStringList list;
    list.SetText(row.text);
    EXPECT_EQ(Items(list), row.items) << row.why;
  }
  TPdxStringList list;
  list.SetText("b\na\nb");
  // GetText ends every item, including the last, with CR LF.
  EXPECT_EQ(list.GetText(), "b\r\na\r\nb\r\n");
  TMemoryStream saved;
  list.SaveToStream(saved);
  // SaveToStream writes exactly the bytes that GetText returns.
  EXPECT_EQ(saved.ToString(), list.GetText());
  TPdxStringList sorted;
  sorted.SetSorted(true);
  sorted.SetText("b\na\nb");
  // SetText goes through the sorted Add, so the repeated "b" is dropped.
  EXPECT_EQ(Items(sorted), (std::vector<std::string>{"a", "b"}));
}

TEST(PdxSortedUniqueIntegerList, AnswersWhetherAValueIsNew) {
  TPdxSortedUniqueIntegerList set;
  EXPECT_TRUE(set.Add(70000));
  EXPECT_FALSE(set.Add(70000));
  EXPECT_TRUE(set.Add(70001));
  // The largest 32-bit unsigned value is accepted as an ordinary member.
  EXPECT_TRUE(set.Add(4294967295u));
  EXPECT_FALSE(set.Add(4294967295u));
  EXPECT_TRUE(set.Add(0));
  set.Clear();
  // Clear empties the set, so a value seen before counts as new again.
  EXPECT_TRUE(set.Add(70000));
}

TEST(PdxWideFileStream, CreatesOpensAndRefusesBadModes) {
  // The non-ASCII character in the file name exercises opening files by wide path.
  const std::string path = (orvtest::ScratchDir() / "wide stream ä.bin").string();
  {
    TPdxWideFileStream created(path, kPdxCreateFile);
    EXPECT_EQ(created.Write("hello world", 11), 11);
    // SetSize cuts the 11 written bytes down to 5.
    created.SetSize(5);
    EXPECT_EQ(created.GetSize(), 5);
  }
  EXPECT_TRUE(PdxFileExistsW(path));
  {
    auto reader = PdxOpenWideFileStream(path, kPdxOpenRead | kPdxShareDenyWrite);
    char buffer[16] = {};
    // A read asking for 16 bytes returns only the 5 that exist.
    EXPECT_EQ(reader->Read(buffer, 16), 5);
    EXPECT_EQ(std::string(buffer), "hello");
    EXPECT_EQ(reader->Write("x", 1), 0) << "a read-only stream writes nothing";
    EXPECT_EQ(reader->Seek(1, TSeekOrigin::Beginning), 1);
  }
  // Invalid access or sharing bits are rejected with EFOpenError before any file is opened, just
  // as a missing file is.
  EXPECT_THROW(TPdxWideFileStream(path, 3), EFOpenError) << "access 3 does not exist";
  EXPECT_THROW(TPdxWideFileStream(path, 0x0050), EFOpenError) << "sharing above 4 does not exist";
  EXPECT_THROW(TPdxWideFileStream(path + ".missing", kPdxOpenRead), EFOpenError);
  EXPECT_TRUE(PdxDeleteFileW(path));
  EXPECT_FALSE(PdxFileExistsW(path));
  // PdxFileExistsW answers false for an existing directory.
  EXPECT_FALSE(PdxFileExistsW(orvtest::ScratchDir().string())) << "a folder is no file";
}

TEST(PdxText, SubstringsAreClamped) {
  struct Row {
    int64_t index;
    int64_t count;
    const char* expected;
  };
  // PdxCopy counts from 1. An index of 0 or below acts as 1, a negative count gives "", and
  // INT64_MAX as index or count does not overflow.
  const Row rows[] = {{1, 3, "abc"}, {4, 10, "def"}, {7, 1, ""}, {0, 2, "ab"}, {-5, 2, "ab"},
                      {2, -1, ""},   {3, INT64_MAX, "cdef"}, {INT64_MAX, 1, ""}};
  for (const Row& row : rows) EXPECT_EQ(PdxCopy("abcdef", row.index, row.count), row.expected) << row.index;
  // PdxPos returns a 1-based position and 0 when the text is absent.
  EXPECT_EQ(PdxPos("cd", "abcdef"), 3u);
  EXPECT_EQ(PdxPos("x", "abcdef"), 0u);
  // Trim strips tabs, spaces, newlines and NUL bytes from both ends, but keeps the inner space.
  EXPECT_EQ(PdxTrim(std::string("\t a b\0\n", 7)), "a b");
  // Only ASCII letters are raised; the byte above 0x7F is left as it is.
  EXPECT_EQ(PdxUpperCase("aZ\xe4"), "AZ\xe4");
}

TEST(PdxText, IntegerConversions) {
  EXPECT_EQ(PdxStrToIntDef(" -12", 7), -12);
  // A leading "$" makes the text hexadecimal: 1F is 31.
  EXPECT_EQ(PdxStrToIntDef("$1F", 7), 31);
  EXPECT_EQ(PdxStrToIntDef("12a", 7), 7);
  // 4294967292 does not fit in 32 bits, so the default 7 comes back instead of a wrapped value.
  EXPECT_EQ(PdxStrToIntDef("4294967292", 7), 7) << "beyond 32 bits is invalid text";
  EXPECT_EQ(PdxStrToInt64Def("4294967292", 7), 4294967292);
  EXPECT_EQ(PdxStrToInt64Def("-9223372036854775808", 7), INT64_MIN);
  // One above INT64_MAX is out of range and yields the default, while INT64_MIN itself parses.
  EXPECT_EQ(PdxStrToInt64Def("9223372036854775808", 7), 7);
  EXPECT_EQ(PdxStrToInt64Def("-", 7), 7);
  EXPECT_THROW(PdxStrToInt("x"), EConvertError);
  EXPECT_EQ(PdxIntToHex(255, 4), "00FF");
  // The digit count is a minimum: -1 as 32 bits needs eight F digits, not two.
  EXPECT_EQ(PdxIntToHex(-1, 2), "FFFFFFFF");
  EXPECT_EQ(IntToZeroPaddedStr(7, 3), "007");
  // A negative value gives all zeros of the requested width.
  EXPECT_EQ(IntToZeroPaddedStr(-7, 3), "000");
  EXPECT_EQ(IntToZeroPaddedStr(12345, 3), "12345");
  EXPECT_EQ(PdxIntToStr(-42), "-42");
}

TEST(PdxText, StringReplaceHonoursItsFlags) {
  // Without IgnoreCase only the lowercase "x" matches, so None and ReplaceAll give the same result
  // here.
  EXPECT_EQ(PdxStringReplace("aXaxa", "x", "-", TPdxReplaceFlags::None), "aXa-a");
  EXPECT_EQ(PdxStringReplace("aXaxa", "x", "-", TPdxReplaceFlags::ReplaceAll), "aXa-a");
  EXPECT_EQ(PdxStringReplace("aXaxa", "x", "-", TPdxReplaceFlags::IgnoreCase), "a-axa");
  EXPECT_EQ(PdxStringReplace("aXaxa", "x", "-", TPdxReplaceFlags::ReplaceAllIgnoreCase), "a-a-a");
  // An empty search pattern leaves the text unchanged instead of looping.
  EXPECT_EQ(PdxStringReplace("abc", "", "-", TPdxReplaceFlags::ReplaceAll), "abc");
}

TEST(PdxNumbers, FormatPDFNumberIgnoresTheLocale) {
  const auto folder = orvtest::ScratchDir();
  // The test is skipped when the comma-decimal locale cannot be built on this machine.
  if (auto problem = orvtest::CompileCommaLocale(folder); !problem.empty()) GTEST_SKIP() << problem;
  // LOCPATH makes setlocale look for the locale in the scratch folder.
  orvtest::TScopedEnv path("LOCPATH", folder.string());
  ASSERT_NE(std::setlocale(LC_NUMERIC, orvtest::kCommaLocale), nullptr);
  // FormatPDFNumber always writes a dot, as PDF syntax needs, while the two user-facing formatters
  // follow the comma locale.
  EXPECT_EQ(FormatPDFNumber(2.5, 4), "2.5");
  EXPECT_EQ(PdxFloatToStr(2.5), "2,5") << "the user-locale text";
  EXPECT_EQ(PdxFormatFloat("0.00", 2.5), "2,50");
  // EXPECT failures do not return early, so the locale is always set back. The ASSERT above
  // returns only when the locale was never changed.
  std::setlocale(LC_NUMERIC, "C");
}

TEST(PdxNumbers, FloatAndDatePictures) {
  EXPECT_EQ(PdxFloatToStr(0.1), "0.1");
  // At 1e15 the output switches to exponent form with no plus sign.
  EXPECT_EQ(PdxFloatToStr(1e15), "1E15");
  EXPECT_EQ(PdxFloatToStr(1.5e-7), "1.5E-7");
  EXPECT_EQ(PdxFormatFloat("00", 7), "07");
  EXPECT_EQ(PdxFormatFloat("0.0000", 1.23456), "1.2346");
  // "#" drops the leading zero, leaving ".5".
  EXPECT_EQ(PdxFormatFloat("#.##", 0.5), ".5");
  std::tm t{};
  t.tm_year = 2024 - 1900;
  // tm_mon counts from 0, so 1 is the second month and prints as "02".
  t.tm_mon = 1;
  t.tm_mday = 9;
  t.tm_hour = 7;
  t.tm_min = 5;
  t.tm_sec = 3;
  EXPECT_EQ(PdxFormatDateTime("yyyymmdd", t), "20240209");
  EXPECT_EQ(PdxFormatDateTime("hhmmss", t), "070503") << "mm after hh is minutes";
  // "nn" always means minutes, whatever comes before it.
  EXPECT_EQ(PdxFormatDateTime("yy-dd nn", t), "24-09 05");
}

TEST(PdxNumbers, NowAsPDFDateCarriesTheZone) {
  const std::string date = NowAsPDFDate();
  // "D:" plus 14 digits plus a zone of at least one character makes 17 characters.
  ASSERT_GE(date.size(), 17u);
  EXPECT_EQ(date.substr(0, 2), "D:");
  EXPECT_EQ(date.substr(2, 14).find_first_not_of("0123456789"), std::string::npos);
  const std::string zone = date.substr(16);
  // The zone is either "Z" or seven characters in the form +HH'MM'.
  EXPECT_TRUE(zone == "Z" || (zone.size() == 7 && (zone[0] == '+' || zone[0] == '-') && zone[3] == '\'' &&
                              zone[6] == '\''))
      << zone;
}

TEST(PdxPaths, FileNameAndFolderSplitAtTheLastSeparator) {
  // Both backslash and slash count as separators. The folder part keeps the trailing separator.
  EXPECT_EQ(PdxExtractFileNameW("C:\\dir\\file.pdf"), "file.pdf");
  EXPECT_EQ(PdxExtractFilePathW("C:\\dir\\file.pdf"), "C:\\dir\\");
  EXPECT_EQ(PdxExtractFileNameW("/home/u/a.pdf"), "a.pdf");
  EXPECT_EQ(PdxExtractFilePathW("/home/u/a.pdf"), "/home/u/");
  EXPECT_EQ(PdxExtractFileNameW("plain"), "plain");
  // A name without a separator has an empty folder.
  EXPECT_EQ(PdxExtractFilePathW("plain"), "");
}

TEST(PdxWideText, UnwrapRemovesALengthMarker) {
  // A leading marker pair limits the result to a prefix of the text that follows, and the marker
  // itself is removed.
  EXPECT_EQ(UnwrapWideString(u"\xE703\xF800" u"abcdef"), u"abc");
  EXPECT_EQ(UnwrapWideString(u"\xE7FF\xF8FF" u"ab"), u"ab") << "the length is capped at what follows";
  EXPECT_EQ(UnwrapWideString(u"plain"), u"plain");
  // A single marker unit with nothing after it is not treated as a marker and is returned
  // unchanged.
  EXPECT_EQ(UnwrapWideString(u"\xE703"), u"\xE703");
}

TEST(PdxStreams, InsertStringMovesTheTailUp) {
  // A pattern of 100000 bytes, repeating every 251, makes any shifted or lost block show up in the
  // comparison.
  std::string original(100000, '\0');
  for (size_t i = 0; i < original.size(); ++i) original[i] = static_cast<char>(i % 251);
  TMemoryStream stream(original);
  stream.SetPosition(10);
  InsertStringIntoStream(stream, "xyz", 0);
  EXPECT_EQ(stream.GetSize(), 100003);
  EXPECT_EQ(stream.ToString(), "xyz" + original);
  // The old position 10 lies after the insertion point, so it moves up by the 3 inserted bytes.
  EXPECT_EQ(stream.GetPosition(), 13);

  TMemoryStream tail(std::string("abcdef"));
  tail.SetPosition(2);
  InsertStringIntoStream(tail, "--", 4);
  EXPECT_EQ(tail.ToString(), "abcd--ef");
  EXPECT_EQ(tail.GetPosition(), 2) << "a position before the insertion stays";
  InsertStringIntoStream(tail, "!", 1000);
  EXPECT_EQ(tail.ToString(), "abcd--ef!") << "a position past the end is clamped to the end";
  // Inserting an empty string leaves the content unchanged.
  InsertStringIntoStream(tail, "", 0);
  EXPECT_EQ(tail.ToString(), "abcd--ef!");
}

TEST(PdxRandomTag, EightHexDigitsThatDiffer) {
  const std::string a = NewRandomTag();
  const std::string b = NewRandomTag();
  EXPECT_EQ(a.size(), 8u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos) << a;
  // Two tags from back-to-back calls are expected to differ.
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace orv::pdx
