/*
 * Tests TPDFStructure, the object table behind all parsed and built PDF objects. ParseAndWrite
 * parses one object and writes it back, and a row table pins the written text and the character
 * count for each syntax case. Further tests cover integer wrapping, the nesting limit, escaping on
 * output, layout, table growth, interned keys and the release rules. TReleaseModel checks those
 * rules with random edits against a scan of every live object's holdings. The rest cover
 * dictionaries, arrays, streams and the static string decoders.
 */
#include "PdxStructure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "Limits.h"

namespace orv::pdx {
namespace {

// The parsed object written back, and how far the read went.
struct TParsed {
  // The object's ToText output, written with LineBreaks off.
  std::string text;
  // Characters ParseObject consumed; 0 where nothing could be read.
  int32_t used;
};

// A fresh structure per call keeps rows independent. With LineBreaks off, one-entry dictionaries
// stay on one line, while two or more entries still go one per line, as the /A /B rows show.
TParsed ParseAndWrite(std::string_view text) {
  TPDFStructure structure;
  structure.LineBreaks = false;
  int32_t used = -1;
  // used starts at -1 so each row proves that ParseObject sets it. A failed parse still returns an
  // object, which is written as null.
  TPDFObject* object = structure.ParseObject(text, used);
  return {object->ToText(), used};
}

TEST(PdxObjectText, ParsesEveryKindAsThePdfTextSays) {
  struct Row {
    std::string text;
    std::string written;
    int32_t used;
    const char* why;
  };
  // Used counts leading white space and comments but not what follows the object. In "  %
  // comment\r\n 42 ", the 2 blanks, 9 comment characters, CR LF, one blank and 42 make 16, and the
  // final blank is left unread.
  const std::vector<Row> rows = {
      {"<< /Type /Page /Type /Pages >>", "<< /Type /Pages >>\n", 30, "a repeated key replaces the earlier pair"},
      {"[1 0 R 2 0 R 3 0 R]", "[ 1 0 R 2 0 R 3 0 R ]", 19, "three references"},
      {"1 0 obj", "1", 1, "no R after the second number"},
      {"12345678901", "12345678901", 11, "an 11-digit integer reads exactly"},
      {"-.5", "-0.5", 3, "leading point after the sign"},
      {"5.", "5", 2, "trailing point"},
      {"+5", "null", 0, "a plus sign starts no number"},
      {"/A#42C", "/ABC", 6, "#42 is B"},
      {"/A#4", "/A#234", 4, "#4 with one digit stays"},
      {"/Ab}", "/Ab", 3, "a name stops before a brace"},
      {"/", "/", 1, "the empty name"},
      {"(a\\101b)", "(aAb)", 8, "octal escape"},
      {"(a\\8b)", "(a8b)", 6, "8 is no octal digit: the backslash goes"},
      {"(a\\qb)", "(aqb)", 6, "unknown escape keeps the character"},
      {"(a\r\nb)", "(a\\nb)", 6, "CR LF in the body is one LF"},
      {"(a\\\r\nb)", "(ab)", 7, "escaped line end continues the string"},
      {"(a(b)c)", "(a\\(b\\)c)", 7, "balanced parentheses nest"},
      {"(a\\)b)", "(a\\)b)", 6, "an escaped parenthesis does not close"},
      {"(\\0053)", "(\x05" "3)", 7, "at most three octal digits"},
      {"(open", "null", 0, "an unterminated string is nothing"},
      {"<41 42 43 4>", "<41424340>", 12, "odd hex digits pad with 0"},
      {"<>", "<>", 2, "empty hex string"},
      {"<4142", "<4140>", 5, "no > : the body ends before the last character"},
      {"true]", "true", 4, "a keyword followed by a delimiter"},
      {"truex", "null", 0, "a keyword followed by a letter is not one"},
      {"null", "null", 4, ""},
      {"<< /A >>", "<< >>\n", 8, "a key without a value gives an empty dictionary"},
      {"  % comment\r\n 42 ", "42", 16, "leading white space and comments count as used"},
      {"[1 [2 (x)] /N]", "[ 1 [ 2 (x) ] /N ]", 14, "nested arrays"},
      {"<</D<</E 1>>>>", "<< /D << /E 1 >>\n >>\n", 14, "nested dictionaries without spaces"},
      {"[1 2", "[ 1 2 ]", 4, "an unterminated array keeps its items"},
      {"-", "0", 1, "a lone minus reads as 0"},
      {"", "null", 0, "empty text"},
      {"}", "null", 0, "a stray delimiter is nothing"},
      {"<</F /X+Arial,Unicode MS /D [6 0 R]>>", "<<\n/F /X+Arial,Unicode\n/D [ 6 0 R ]\n>>\n", 37,
       "the rest of a name with a bare blank, where a key is due: the next name goes on"},
      {"<</A 1 2 (s) [3] /B 4>>", "<<\n/A 1\n/B 4\n>>\n", 23, "objects where a key is due are passed over"},
      {"<</Length 5 stream\nabcde", "<< /Length 5 >>\n", 12, "stream ends a dictionary that lost its >>"},
      {"<</A 1 x) /B 2>>", "<< /A 1 >>\n", 8, "a stray delimiter still ends it"},
  };
  for (const Row& row : rows) {
    const TParsed parsed = ParseAndWrite(row.text);
    EXPECT_EQ(parsed.text, row.written) << row.why << " [" << row.text << "]";
    EXPECT_EQ(parsed.used, row.used) << row.why << " [" << row.text << "]";
  }
}

// Producers write unsigned 32-bit fields: /P 4294967292 is the permission
// word -4, and a reference's numbers wrap the same way instead of being
// undefined conversions.
TEST(PdxObjectText, IntegersWrapToThirtyTwoBits) {
  TPDFStructure structure;
  auto* dictionary = PdxCast<TPDFDictionary>(
      structure.StringToObject("<< /P 4294967292 /Q -3904 /R 2.5 /S 3.5 /T 1e400 /U 99999999999999999999 >>"));
  ASSERT_NE(dictionary, nullptr);
  // 4294967292 is 2^32 - 4, so its low 32 bits read as -4. Likewise 4294967297 is 2^32 + 1, which
  // gives reference number 1 below.
  EXPECT_EQ(dictionary->GetInteger("P", 0), -4);
  EXPECT_EQ(dictionary->GetInteger("Q", 0), -3904);
  EXPECT_EQ(dictionary->GetInteger("R", 0), 2) << "halves to even";
  EXPECT_EQ(dictionary->GetInteger("S", 0), 4);
  EXPECT_EQ(dictionary->GetInteger("Missing", 7), 7);
  dictionary->GetInteger("U", 0);  // must not be undefined
  auto* ref = PdxCast<TPDFIndRef>(structure.StringToObject("4294967297 0 R"));
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(ref->RefNumber, 1);
}

TEST(PdxObjectText, NestingBeyondTheLimitIsMalformed) {
  TPDFStructure structure;
  // limit levels of brackets parse whole. One more level makes the entire text Null with nothing
  // used, and limit + 1 open dictionaries fail the same way.
  const int limit = limits::kMaxObjectNesting;
  std::string ok = std::string(static_cast<size_t>(limit), '[') + std::string(static_cast<size_t>(limit), ']');
  int32_t used = 0;
  EXPECT_EQ(structure.ParseObject(ok, used)->TypeTag, TPDFObjectKind::Array);
  EXPECT_EQ(used, static_cast<int32_t>(ok.size()));
  std::string deep = "[" + ok + "]";
  EXPECT_EQ(structure.ParseObject(deep, used)->TypeTag, TPDFObjectKind::Null);
  EXPECT_EQ(used, 0);
  std::string dictionaries;
  for (int i = 0; i <= limit; ++i) dictionaries += "<</K ";
  EXPECT_EQ(structure.ParseObject(dictionaries + "1", used)->TypeTag, TPDFObjectKind::Null);
}

TEST(PdxObjectText, WritesNamesAndStringsEscaped) {
  TPDFStructure structure;
  // Names escape blanks, '#', delimiters and bytes outside printable ASCII as #XX in upper-case
  // hex.
  EXPECT_EQ(structure.NewName("A B")->ToText(), "/A#20B");
  EXPECT_EQ(structure.NewName("a#(\x7f\xff")->ToText(), "/a#23#28#7F#FF");
  EXPECT_EQ(structure.NewString("(x)", TPDFStringForm::Literal)->ToText(), "(\\(x\\))");
  EXPECT_EQ(structure.NewString("\b\t\n\f\r\\", TPDFStringForm::Literal)->ToText(), "(\\b\\t\\n\\f\\r\\\\)");
  EXPECT_EQ(structure.NewString("\x01\xab", TPDFStringForm::Hexadecimal)->ToText(), "<01AB>");
  // At the default precision, 0.00004 is written as 0; eight digits keep it.
  EXPECT_EQ(structure.NewNumeric(0.00004)->ToText(), "0");
  structure.PrecisionDigits = 8;
  EXPECT_EQ(structure.NewNumeric(0.00004)->ToText(), "0.00004");
}

TEST(PdxObjectText, DictionaryLayoutFollowsLineBreaks) {
  TPDFStructure structure;
  auto* one = PdxCast<TPDFDictionary>(structure.StringToObject("<</A 1>>"));
  auto* two = PdxCast<TPDFDictionary>(structure.StringToObject("<</A 1/B[1 2 3]>>"));
  EXPECT_EQ(one->ToText(), "<<\n/A 1\n>>\n") << "LineBreaks is on after Reset";
  EXPECT_EQ(two->ToText(), "<<\n/A 1\n/B [ 1 2 3 ]\n>>\n");
  structure.LineBreaks = false;
  EXPECT_EQ(one->ToText(), "<< /A 1 >>\n");
  EXPECT_EQ(two->ToText(), "<<\n/A 1\n/B [ 1 2 3 ]\n>>\n");
  auto* stream = structure.NewStream("abc", false);
  // A stream writes its dictionary, with /Length set from the data, before the stream and
  // endstream lines.
  EXPECT_EQ(stream->ToText(), "<< /Length 3 >>\nstream\nabc\nendstream");
}

TEST(PdxObjectText, LongArraysBreakLines) {
  TPDFStructure structure;
  std::string text = "[";
  // The 60 items of 6 or 7 characters would make one line of about 410 characters, so the writer
  // has to break it.
  for (int i = 0; i < 60; ++i) text += " 1000" + std::to_string(i);
  auto* array = PdxCast<TPDFArray>(structure.StringToObject(text + "]"));
  ASSERT_EQ(array->GetCount(), 60);
  const std::string written = array->ToText();
  size_t longest = 0;
  size_t start = 0;
  // Each line is measured up to its line feed; text after the last line feed is not counted.
  for (size_t nl = written.find('\n'); nl != std::string::npos; start = nl + 1, nl = written.find('\n', start))
    longest = std::max(longest, nl - start);
  EXPECT_LE(longest, 90u);
  EXPECT_NE(written.find('\n'), std::string::npos);
  EXPECT_EQ(structure.StringToObject(written)->ToText(), written) << "a broken array reads back the same";
}

TEST(PdxStructureTable, GrowsInStepsAndReleasesOnlyWhatNothingHolds) {
  TPDFStructure structure;
  EXPECT_EQ(structure.Objects.size(), 0u);
  TPDFNumeric* n = structure.NewNumeric(1);
  // The first object makes the table allocate 1000 slots at once, leaving 999 free.
  EXPECT_EQ(structure.Objects.size(), 1000u);
  EXPECT_EQ(structure.FreeSlots, 999);
  for (int i = 0; i < 900; ++i) structure.NewNull();
  EXPECT_EQ(structure.Objects.size(), 1000u) << "99 spare slots left";
  structure.NewNull();
  // The new size is the 901 objects held at that point plus 1000.
  EXPECT_EQ(structure.Objects.size(), 1901u) << "fewer than 100 spare slots: 1000 more";

  auto* array = structure.NewArrayOf({n});
  const int32_t live = structure.GetLiveCount();
  // ReleaseObject refuses while the array holds n, so the live count stays the same.
  structure.ReleaseObject(n);
  EXPECT_EQ(structure.GetLiveCount(), live) << "held by the array";
  array->Release();
  EXPECT_EQ(structure.GetLiveCount(), live - 1) << "the array goes, its item stays";
  EXPECT_EQ(structure.GetLiveObject(0), n);
  structure.ReleaseObject(n);
  EXPECT_EQ(structure.GetLiveCount(), live - 2);
  EXPECT_EQ(structure.GetLiveObject(0)->TypeTag, TPDFObjectKind::Null) << "creation order kept";
  // 901 is the 903 objects live once the array was made (n, 901 nulls and the array), less the two
  // released.
  EXPECT_EQ(structure.GetLiveCount(), 901);
  structure.Reset();
  EXPECT_EQ(structure.GetLiveCount(), 0);
  EXPECT_EQ(structure.Objects.size(), 0u);
}

TEST(PdxStructureTable, InternedCommonKeysAreShared) {
  TPDFStructure structure;
  TPDFName* type = structure.InternKeyName("Type");
  EXPECT_EQ(structure.InternKeyName("Type"), type);
  EXPECT_TRUE(type->Shared);
  TPDFName* odd = structure.InternKeyName("Odd");
  EXPECT_NE(structure.InternKeyName("Odd"), odd) << "uncommon keys are new each time";
  EXPECT_FALSE(structure.ReleaseObject(type)) << "shared names stay";

  auto* dictionary = PdxCast<TPDFDictionary>(structure.StringToObject("<< /A 1 /Type /X >>"));
  const int32_t live = structure.GetLiveCount();
  dictionary->DeleteKey("A");
  EXPECT_EQ(dictionary->GetCount(), 1);
  EXPECT_EQ(structure.GetLiveCount(), live) << "the key object stays in the table";
  EXPECT_NE(structure.FindName("A"), nullptr);
}

TEST(PdxStructureTable, ReleasingAHeldStreamKeepsItsDictionary) {
  TPDFStructure structure;
  TPDFStream* stream = structure.NewStream("data", false);
  structure.NewArrayOf({stream});
  // Released while an array holds it, the stream keeps its dictionary, and that dictionary cannot
  // be released apart from it.
  TPDFDictionary* dictionary = stream->Dictionary;
  stream->Release();
  EXPECT_EQ(stream->Dictionary, dictionary);
  EXPECT_EQ(dictionary->GetInteger("Length", 0), 4) << "still readable";
  EXPECT_FALSE(structure.ReleaseObject(dictionary)) << "the stream holds it";

  TPDFStream* loose = structure.NewStream("x", false);
  const int32_t live = structure.GetLiveCount();
  loose->Release();
  // Nothing holds this stream, so its release also frees its dictionary: two objects.
  EXPECT_EQ(structure.GetLiveCount(), live - 2) << "a free stream goes with its dictionary";
}

// Releasing answers from what each object knows of its holders; the rule it
// keeps is asking every live object whether it holds the one released.
class TReleaseModel {
 public:
  // A fixed seed makes each run replay the same sequence of edits.
  explicit TReleaseModel(uint32_t seed) : random_(seed) {}

  // Each step makes one edit chosen from nine, then forgets any object the table no longer holds,
  // so later picks only use live objects.
  void Step() {
    switch (Pick(9)) {
      case 0: Make(); break;
      case 1: if (auto* a = Some<TPDFArray>()) a->Add(Any()); break;
      // Indexes 0 to 3 may lie past the array's end, so out-of-range SetItem and Delete calls run
      // too.
      case 2: if (auto* a = Some<TPDFArray>()) a->SetItem(Pick(4), Any()); break;
      case 3: if (auto* a = Some<TPDFArray>()) a->Delete(Pick(4)); break;
      case 4: if (auto* d = Some<TPDFDictionary>()) d->SetValue(Key(), Any()); break;
      case 5: Unset(); break;
      // The stream may take a dictionary that another stream or container already holds.
      case 6: if (auto* s = Some<TPDFStream>()) if (auto* d = Some<TPDFDictionary>()) s->SetDictionary(d); break;
      case 7: if (TPDFObject* o = Any()) o->Release(); break;
      default: ReleaseOne(); break;
    }
    Prune();
  }

  TPDFStructure structure;

 private:
  size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random_); }
  // Type is a key InternKeyName shares, so shared and unshared key objects both get used.
  std::string Key() { return std::vector<std::string>{"Type", "Filter", "A", "B", "C"}[Pick(5)]; }

  void Make() {
    switch (Pick(5)) {
      case 0: known_.push_back(structure.NewNumeric(1)); break;
      case 1: known_.push_back(structure.NewName("N")); break;
      case 2: known_.push_back(structure.NewArray()); break;
      case 3: known_.push_back(structure.NewDictionary()); break;
      default: known_.push_back(structure.NewStream("s", false)); break;
    }
  }

  TPDFObject* Any() { return known_.empty() ? nullptr : known_[Pick(known_.size())]; }

  template <typename T>
  T* Some() {
    // Up to eight random picks are tried for an object of type T; failing that, the step does
    // nothing.
    for (int tries = 0; tries < 8; ++tries)
      if (auto* object = PdxCast<T>(Any())) return object;
    return nullptr;
  }

  void Unset() {
    auto* d = Some<TPDFDictionary>();
    auto* other = Some<TPDFDictionary>();
    if (!d) return;
    switch (Pick(4)) {
      case 0: d->RemoveKey(Key()); break;
      case 1: d->DeleteKey(Key()); break;
      case 2: d->Clear(); break;
      default: if (other) d->Assign(*other); break;
    }
  }

  void ReleaseOne() {
    TPDFObject* object = Any();
    if (!object) return;
    bool held = false;
    // The expected answer comes from asking every live object through References, independent of
    // what the released object records about its holders.
    for (int32_t i = 0; i < structure.GetLiveCount(); ++i) held = held || structure.GetLiveObject(i)->References(object);
    auto* name = PdxCast<TPDFName>(object);
    // Shared names never release, even when nothing holds them.
    const bool expected = !held && !(name && name->Shared);
    ASSERT_EQ(structure.ReleaseObject(object), expected) << "object " << object->ToText();
  }

  // Only what the table still holds stays known.
  void Prune() {
    std::unordered_set<const TPDFObject*> live;
    for (int32_t i = 0; i < structure.GetLiveCount(); ++i) live.insert(structure.GetLiveObject(i));
    std::erase_if(known_, [&live](const TPDFObject* o) { return !live.count(o); });
  }

  std::mt19937 random_;
  // Objects the model can pick from; after Prune, only ones still live.
  std::vector<TPDFObject*> known_;
};

TEST(PdxStructureTable, ReleasesExactlyWhatNoLiveObjectHolds) {
  // Four seeds of 3000 steps each, and every run must end with objects still live.
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    TReleaseModel model(seed);
    for (int step = 0; step < 3000; ++step) {
      model.Step();
      // An ASSERT failing inside ReleaseOne returns only from that helper, so the loop stops here
      // instead of stepping on.
      if (::testing::Test::HasFatalFailure()) return;
    }
    EXPECT_GT(model.structure.GetLiveCount(), 0);
  }
}

TEST(PdxStructureTable, CyclicContainersWriteAndReleaseWithoutEnd) {
  TPDFStructure structure;
  TPDFArray* a = structure.NewArray();
  // a and b hold each other, and so do d and e, while d's entry for itself is refused.
  TPDFArray* b = structure.NewArrayOf({a});
  a->Add(b);
  TPDFDictionary* d = structure.NewDictionary();
  d->SetValue("Self", d);
  EXPECT_EQ(d->GetCount(), 0) << "a dictionary never holds itself directly";
  TPDFDictionary* e = structure.NewDictionary();
  d->SetValue("E", e);
  e->SetValue("D", d);
  // Writing the cycle must end, and the writer puts null somewhere in the output instead of
  // looping.
  EXPECT_NE(a->ToText().find("null"), std::string::npos);
  EXPECT_FALSE(d->ToText().empty());
  d->Release();
  // Renumber after the release walks the cycles too, and it must end.
  a->Renumber(5);
  d->Renumber(5);
}

TEST(PdxDictionary, EntriesByKey) {
  TPDFStructure structure;
  auto* d = PdxCast<TPDFDictionary>(structure.StringToObject("<< /Type /Page /N 3 /R 7 0 R >>"));
  EXPECT_EQ(d->GetTypeName(), "Page");
  EXPECT_EQ(d->IndexOfKey("N"), 1);
  EXPECT_EQ(d->IndexOfKey("n"), -1) << "keys are case-sensitive";
  // The true argument resolves references through OnResolveReference; with no resolver set, the
  // reference gives nullptr.
  EXPECT_EQ(d->GetValue("R", true), nullptr) << "no resolver: nil";
  TPDFObject* target = structure.NewNumeric(42);
  structure.OnResolveReference = [&](TPDFIndRef&, int32_t number, int32_t) { return number == 7 ? target : nullptr; };
  EXPECT_EQ(d->GetValue("R", true), target);
  // GetInteger resolves as well, while GetValue without the flag returns the reference itself.
  EXPECT_EQ(d->GetInteger("R", 0), 42);
  EXPECT_EQ(d->GetValue("R")->TypeTag, TPDFObjectKind::IndRef);
  // An index past the end yields an entry with no key.
  EXPECT_EQ(d->GetEntry(9).Key, nullptr);
  d->RemoveKey("N");
  EXPECT_EQ(d->GetCount(), 2);

  TPDFStructure other;
  auto* copy = other.NewDictionary();
  // Across structures, Assign copies through text; within one structure, the same value objects
  // are reused.
  copy->Assign(*d);
  EXPECT_EQ(copy->GetTypeName(), "Page") << "assigned across structures through text";
  EXPECT_EQ(copy->GetValue("R")->ToText(), "7 0 R");
  auto* shared = structure.NewDictionary();
  shared->Assign(*d);
  EXPECT_EQ(shared->GetValue("Type"), d->GetValue("Type")) << "same owner: the same objects";
  d->Clear();
  EXPECT_EQ(d->GetCount(), 0);
}

TEST(PdxArray, SlotsAndIndexes) {
  TPDFStructure structure;
  auto* array = PdxCast<TPDFArray>(structure.StringToObject("[1 0 R 2 0 R 3 0 R]"));
  EXPECT_EQ(array->GetCount(), 3);
  // The parser reserved exactly three slots, and all of them were filled.
  EXPECT_EQ(array->Items.size(), 3u) << "the reserved slots were all filled";
  EXPECT_EQ(array->GetItem(3), nullptr);
  EXPECT_EQ(array->GetItem(-1), nullptr);
  array->Delete(0);
  EXPECT_EQ(array->GetCount(), 2);
  // Delete keeps the emptied slot as a spare, which the next Add fills.
  EXPECT_EQ(array->SpareSlots, 1);
  EXPECT_EQ(array->ToText(), "[ 2 0 R 3 0 R ]");
  array->Add(structure.NewNumeric(9));
  EXPECT_EQ(array->SpareSlots, 0);
  // SetItem and Delete at index 7, past the end, leave the array as it was, as the written text
  // below shows.
  array->SetItem(7, nullptr);
  array->Delete(7);
  EXPECT_FALSE(array->IsAllNumeric());
  array->Renumber(10);
  // Renumber adds 10 to each reference number, turning 2 and 3 into 12 and 13, and leaves the
  // numeric 9 alone.
  EXPECT_EQ(array->ToText(), "[ 12 0 R 13 0 R 9 ]");
  // References make IsAllNumeric false, while integers and the empty array count as numeric.
  EXPECT_TRUE(structure.NewIntegerArray({1, 2})->IsAllNumeric());
  EXPECT_TRUE(structure.NewArray()->IsAllNumeric());
}

TEST(PdxStream, SetDataCompressesAndTracksLength) {
  TPDFStructure structure;
  TPDFStream* stream = structure.NewStream(std::string(1000, 'a'), true);
  // 1000 repeated bytes compress to under 100, and /Length follows the stored, compressed size.
  EXPECT_LT(stream->Data.size(), 100u);
  EXPECT_EQ(stream->Dictionary->GetInteger("Length", 0), static_cast<int32_t>(stream->Data.size()));
  EXPECT_EQ(stream->Dictionary->GetTypeName(), "");
  EXPECT_EQ(PdxCast<TPDFName>(stream->Dictionary->GetValue("Filter"))->Value, "FlateDecode");
  EXPECT_EQ(stream->DecodeStreamData(), std::string(1000, 'a'));
  stream->SetData("plain", false);
  // Storing uncompressed removes /Filter and sets /Length to the plain size, 5.
  EXPECT_EQ(stream->Dictionary->GetValue("Filter"), nullptr);
  EXPECT_EQ(stream->Dictionary->GetInteger("Length", 0), 5);
  EXPECT_EQ(stream->DecodeStreamData(), "plain");
}

TEST(PdxStructureStatics, LiteralAndHexDecoding) {
  EXPECT_EQ(TPDFStructure::DecodeLiteralString("(a\\101\\\\b)"), "aA\\b");
  EXPECT_EQ(TPDFStructure::DecodeLiteralString("xa\\nbx"), "a\nb") << "first and last characters go whatever they are";
  EXPECT_EQ(TPDFStructure::DecodeLiteralString("("), "");
  EXPECT_EQ(TPDFStructure::DecodeLiteralString("(end\\)"), "end") << "a backslash at the very end is dropped";
  EXPECT_EQ(TPDFStructure::DecodeHexString("<4a 4G>"), std::string("J\0", 2)) << "a pair beyond F reads as 0";
  EXPECT_EQ(TPDFStructure::DecodeHexString("4142"), "");
}

}  // namespace
}  // namespace orv::pdx
