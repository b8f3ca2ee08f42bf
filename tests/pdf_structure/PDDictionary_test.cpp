/*
 * Tests the dictionary and array objects of the PDF object model: key order and lookup, resolving
 * indirect references through a document, replacing and removing values, cloning and assignment,
 * and serialisation. Dictionaries come from a shared helper. References resolve through
 * objtest::TableDocument, which holds objects under their numbers, and results are printed with
 * Show or written with Serialise. The second group checks the written bytes, the numbers a
 * RecordingXRef hands out and the offsets it records, with Serialise's flag choosing whether
 * unmodified containers are skipped.
 */
#include "PDDictionary.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ObjectTestSupport.h"
#include "PDArray.h"
#include "PDIndirectRef.h"
#include "PDInteger.h"
#include "PDName.h"
#include "PDNull.h"
#include "PDString.h"

namespace orv {
namespace {

using objtest::Show;

// Builds three pairs in the order Type, Subtype, Length; Length is the reference 8 0 R, so it
// resolves only when a document is passed.
std::unique_ptr<TovPDDictionary> TypeSubtypeLength(TovPDDocumentIntf* document = nullptr) {
  auto dictionary = std::make_unique<TovPDDictionary>(document);
  dictionary->AddValue("Type", std::make_unique<TovPDName>("XObject"));
  dictionary->AddValue("Subtype", std::make_unique<TovPDName>("Image"));
  dictionary->AddValue("Length", std::make_unique<TovPDIndirectRef>(8, 0));
  return dictionary;
}

// Keys come back in insertion order only until the first lookup, after which they are sorted;
// later additions are appended unsorted until the next lookup.
TEST(PDDictionary, KeysKeepInsertionOrderUntilTheFirstLookup) {
  auto dictionary = TypeSubtypeLength();
  EXPECT_EQ(dictionary->GetKey(0), "Type");
  EXPECT_EQ(dictionary->GetKey(2), "Length");
  // After this lookup the order is Length, Subtype, Type, which is byte order of the key strings.
  dictionary->GetValue("Type");
  EXPECT_EQ(dictionary->GetKey(0), "Length");
  EXPECT_EQ(dictionary->GetKey(1), "Subtype");
  EXPECT_EQ(dictionary->GetKey(2), "Type");
  // A sorts before every other key but still lands at index 3, because no lookup has happened
  // since it was added.
  dictionary->AddValue("A", std::make_unique<TovPDNull>());
  EXPECT_EQ(dictionary->GetKey(3), "A") << "appended until the next lookup";
  EXPECT_EQ(dictionary->GetKey(4), "") << "outside the range";
  EXPECT_EQ(dictionary->GetValueAt(4), nullptr);
}

// Both the key and the /Type value are compared byte for byte, so differing case misses.
TEST(PDDictionary, LookupsAreCaseSensitive) {
  auto dictionary = TypeSubtypeLength();
  EXPECT_EQ(dictionary->GetValue("type"), nullptr);
  EXPECT_TRUE(dictionary->HasType("XObject"));
  EXPECT_FALSE(dictionary->HasType("xobject"));
}

// Object 8 is put in the table as the integer 99, so the Length reference resolves to it.
TEST(PDDictionary, ReferencesResolveThroughTheDocument) {
  objtest::TableDocument document;
  document.Put(8, std::make_unique<TovPDInteger>(99));
  auto dictionary = TypeSubtypeLength(&document);
  EXPECT_EQ(Show(dictionary->GetValue("Length")), "99");
  EXPECT_EQ(Show(dictionary->GetRawValue("Length")), "8 0 R");
  // The copy holds the resolved integer, not the reference.
  std::unique_ptr<TovPDBaseObject> copy = dictionary->GetValueCopy("Length");
  EXPECT_EQ(Show(copy.get()), "99");
  // A missing key gives a null object rather than nullptr, so IsNull can be called on the result.
  EXPECT_TRUE(dictionary->GetValueCopy("Missing")->IsNull());

  // With no document, GetValue returns the reference object itself.
  auto withoutDocument = TypeSubtypeLength();
  EXPECT_EQ(Show(withoutDocument->GetValue("Length")), "8 0 R");
}

TEST(PDDictionary, SetAndRemoveReplaceValues) {
  auto dictionary = TypeSubtypeLength();
  dictionary->SetValue("Type", std::make_unique<TovPDName>("Page"));
  EXPECT_TRUE(dictionary->HasType("Page"));
  // SetValue on an existing key replaces it in place, so the count stays 3.
  EXPECT_EQ(dictionary->GetCount(), 3);
  dictionary->RemoveValue("Subtype");
  EXPECT_EQ(dictionary->GetValue("Subtype"), nullptr);

  // Clearing the flag first lets the next check see whether RemoveValue sets it again.
  dictionary->SetModified(false);
  dictionary->RemoveValue("Missing");
  EXPECT_FALSE(dictionary->GetModified()) << "removing a missing key changes nothing";
}

TEST(PDDictionary, ClonesAreDeepCopies) {
  auto dictionary = TypeSubtypeLength();
  auto array = std::make_unique<TovPDArray>(nullptr);
  array->Add(std::make_unique<TovPDInteger>(1));
  dictionary->AddValue("Kids", std::move(array));
  {
    // The clone is destroyed at the end of this block, so the checks below also show that the
    // original's nested array outlives it.
    std::unique_ptr<TovPDBaseObject> clone = dictionary->Clone();
    static_cast<TovPDDictionary&>(*clone).SetValue("Type", std::make_unique<TovPDName>("Other"));
  }
  EXPECT_TRUE(dictionary->HasType("XObject"));
  EXPECT_EQ(Show(dictionary->GetValue("Kids")), "[1]");
}

// Assign appends after the existing Kept pair, keeping the source's order S, R, D, and the string
// with its hex flag set prints as <4142>.
TEST(PDDictionary, AssignAppendsFreshCopiesOfEveryPair) {
  auto source = std::make_unique<TovPDDictionary>(nullptr);
  source->AddValue("S", std::make_unique<TovPDString>("4142", true));
  source->AddValue("R", std::make_unique<TovPDIndirectRef>(5, 0));
  auto inner = std::make_unique<TovPDDictionary>(nullptr);
  inner->AddValue("N", std::make_unique<TovPDNull>());
  source->AddValue("D", std::move(inner));
  TovPDDictionary target(nullptr);
  target.AddValue("Kept", std::make_unique<TovPDInteger>(1));
  target.Assign(*source);
  EXPECT_EQ(Show(&target), "<</Kept 1 /S <4142> /R 5 0 R /D <</N null>>>>");
  // Freeing the source shows the nested dictionary in the target is its own copy.
  source.reset();
  EXPECT_EQ(Show(target.GetValue("D")), "<</N null>>") << "the copies are the target's own";
}

// Unlike a dictionary clone, an array clone shares its item list: an Add on the clone shows up in
// the original, and destroying the clone leaves the items in place.
TEST(PDArray, ClonesShareTheirItems) {
  TovPDArray array(nullptr);
  array.Add(std::make_unique<TovPDInteger>(1));
  std::unique_ptr<TovPDBaseObject> clone = array.Clone();
  static_cast<TovPDArray&>(*clone).Add(std::make_unique<TovPDInteger>(2));
  EXPECT_EQ(Show(&array), "[1 2]");
  clone.reset();
  EXPECT_EQ(Show(&array), "[1 2]") << "freeing the clone leaves the items";
}

// Object 3 is in the table but object 4 is not, so the two arrays differ only in whether they have
// a document.
TEST(PDArray, ItemsResolveOnlyWithADocument) {
  objtest::TableDocument document;
  document.Put(3, std::make_unique<TovPDName>("Target"));
  TovPDArray resolving(&document);
  TovPDArray plain(nullptr);
  for (TovPDArray* array : {&resolving, &plain}) {
    array->Add(std::make_unique<TovPDIndirectRef>(3, 0));
    array->Add(std::make_unique<TovPDIndirectRef>(4, 0));
  }
  EXPECT_EQ(Show(resolving.GetItem(0)), "/Target");
  EXPECT_EQ(resolving.GetItem(1), nullptr) << "an unresolvable reference answers nothing";
  EXPECT_EQ(Show(resolving.GetRawItem(0)), "3 0 R");
  EXPECT_EQ(Show(plain.GetItem(0)), "3 0 R");
  // Index 2 is one past the end and -1 is negative; both give nullptr.
  EXPECT_EQ(plain.GetItem(2), nullptr);
  EXPECT_EQ(plain.GetItem(-1), nullptr);
  // An out-of-range copy gives a null object, not nullptr.
  EXPECT_TRUE(plain.GetItemCopy(9)->IsNull());
  EXPECT_EQ(Show(resolving.GetItemCopy(0).get()), "/Target");
}

TEST(PDArray, AssignCopiesItemsOfEveryKind) {
  TovPDArray source(nullptr);
  source.Add(std::make_unique<TovPDInteger>(4));
  source.Add(std::make_unique<TovPDNull>());
  auto nested = std::make_unique<TovPDArray>(nullptr);
  nested->Add(std::make_unique<TovPDName>("N"));
  source.Add(std::move(nested));
  TovPDArray target(nullptr);
  target.Assign(source);
  EXPECT_EQ(Show(&target), "[4 null [/N]]");
  // Changing the source's nested array after Assign leaves the target's nested array as it was.
  static_cast<TovPDArray*>(source.GetRawItem(2))->Add(std::make_unique<TovPDInteger>(1));
  EXPECT_EQ(Show(&target), "[4 null [/N]]") << "assigned items are copies, not shared";
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

using objtest::RecordingXRef;
using objtest::Serialise;

// A direct array is written inline. The space in the key A B is escaped as #20, and the reference
// 7 2 is written with generation 0, as the expected text shows.
TEST(PDDictionary, DirectContainersSerialiseInline) {
  auto dictionary = std::make_unique<TovPDDictionary>(nullptr);
  dictionary->AddValue("Type", std::make_unique<TovPDName>("Page"));
  auto array = std::make_unique<TovPDArray>(nullptr);
  array->Add(std::make_unique<TovPDInteger>(0));
  array->Add(std::make_unique<TovPDString>("a b", false));
  dictionary->AddValue("Box", std::move(array));
  dictionary->AddValue("A B", std::make_unique<TovPDIndirectRef>(7, 2));
  RecordingXRef xref;
  EXPECT_EQ(Serialise(*dictionary, false, xref), "<</Type /Page /Box [ 0 (a b) ] /A#20B 7 0 R >>");
  // xref.last still reads 10, so writing these direct containers took no new object number.
  EXPECT_EQ(xref.last, 10) << "direct containers take no number";
}

// Parent 1 lists child 2 as a kid and child 2 points back to parent 1, forming a cycle.
// Serialising the parent numbers it 11, then numbers and writes the child as 12 before finishing
// the parent's own body. The child's Parent entry becomes 11 0 R without the parent being written
// a second time.
TEST(PDDictionary, ReferencedObjectsAreWrittenFirstAndCyclesEnd) {
  objtest::TableDocument document;
  auto kids = std::make_unique<TovPDArray>(&document);
  kids->Add(std::make_unique<TovPDIndirectRef>(2, 0));
  auto parent = std::make_unique<TovPDDictionary>(1, 0, &document);
  parent->AddValue("Kids", std::move(kids));
  auto child = std::make_unique<TovPDDictionary>(2, 0, &document);
  child->AddValue("Parent", std::make_unique<TovPDIndirectRef>(1, 0));
  TovPDDictionary* root = parent.get();
  document.Put(1, std::move(parent));
  document.Put(2, std::move(child));

  RecordingXRef xref;
  const std::string child12 = "12 0 obj\r\n<</Parent 11 0 R >>\r\nendobj\r\n";
  EXPECT_EQ(Serialise(*root, false, xref), child12 + "11 0 obj\r\n<</Kids [ 12 0 R ] >>\r\nendobj\r\n");
  EXPECT_EQ(xref.last, 12);
  // The recorded offsets show the child written at 2 and the parent directly after the child's
  // bytes.
  EXPECT_EQ(xref.offsets[12], 2);
  EXPECT_EQ(xref.offsets[11], 2 + static_cast<int32_t>(child12.size()));
}

// With the flag set, an unmodified container writes nothing, keeps its number 5 and leaves
// xref.last at 10, so the number it took is returned.
TEST(PDDictionary, OnlyModifiedSkipsAnUnchangedContainerAndGivesItsNumberBack) {
  TovPDDictionary dictionary(5, 0, nullptr);
  dictionary.AddValue("N", std::make_unique<TovPDInteger>(1));
  dictionary.SetModified(false);
  RecordingXRef xref;
  EXPECT_EQ(Serialise(dictionary, true, xref), "");
  EXPECT_EQ(dictionary.GetObjectNumber(), 5);
  EXPECT_EQ(xref.last, 10);
  EXPECT_FALSE(dictionary.GetWritten());

  // Once marked modified, the dictionary is written under number 11, the number given back before.
  dictionary.SetModified(true);
  EXPECT_EQ(Serialise(dictionary, true, xref), "11 0 obj\r\n<</N 1 >>\r\nendobj\r\n")
      << "a modified container writes its values even when they are unchanged";
}

}  // namespace
}  // namespace orv
