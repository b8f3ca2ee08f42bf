/*
 * Unit tests of the PDF object classes on their own. Every class reports its kind and keeps it
 * through Clone, and direct objects carry -1 numbers while tokens carry 0. Strings and booleans
 * are copied through Assign, and WriteTo renders scalars as PDF syntax. Serialisation goes through
 * objtest::Serialise with a fresh RecordingXRef, so the tests also see an indirect object
 * renumbered from the xref's last number and the offset recorded for it.
 */
#include "PDBaseObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ObjectTestSupport.h"
#include "PDArray.h"
#include "PDBaseExceptions.h"
#include "PDBoolean.h"
#include "PDCommand.h"
#include "PDDictionary.h"
#include "PDEOF.h"
#include "PDError.h"
#include "PDIndirectRef.h"
#include "PDInteger.h"
#include "PDName.h"
#include "PDNull.h"
#include "PDReal.h"
#include "PDStream.h"
#include "PDString.h"

namespace orv {
namespace {

TEST(PDBaseObject, KindFollowsTheTypeTests) {
  struct Case {
    std::unique_ptr<TovPDBaseObject> object;
    TovPDObjectKind kind;
  };
  std::vector<Case> cases;
  cases.push_back({std::make_unique<TovPDBoolean>(true), TovPDObjectKind::Boolean});
  cases.push_back({std::make_unique<TovPDInteger>(1), TovPDObjectKind::Integer});
  cases.push_back({std::make_unique<TovPDReal>(1.5L), TovPDObjectKind::Real});
  cases.push_back({std::make_unique<TovPDString>("s", false), TovPDObjectKind::String});
  cases.push_back({std::make_unique<TovPDName>("n"), TovPDObjectKind::Name});
  cases.push_back({std::make_unique<TovPDCommand>("cm"), TovPDObjectKind::Command});
  cases.push_back({std::make_unique<TovPDNull>(), TovPDObjectKind::Null});
  cases.push_back({std::make_unique<TovPDEOF>(), TovPDObjectKind::EndOfInput});
  cases.push_back({std::make_unique<TovPDError>(), TovPDObjectKind::Error});
  cases.push_back({std::make_unique<TovPDArray>(nullptr), TovPDObjectKind::Array});
  cases.push_back({std::make_unique<TovPDDictionary>(nullptr), TovPDObjectKind::Dictionary});
  cases.push_back({std::make_unique<TovPDIndirectRef>(3, 0), TovPDObjectKind::IndirectRef});
  cases.push_back({std::make_unique<TovPDStream>(nullptr), TovPDObjectKind::Stream});
  for (const Case& c : cases) {
    EXPECT_EQ(c.object->GetObjectKind(), c.kind);
    // The clone is a temporary, destroyed right after its kind is checked.
    EXPECT_EQ(c.object->Clone()->GetObjectKind(), c.kind) << "a clone keeps its class";
  }
  // These pin the numeric values of two enumerators: reordering TovPDObjectKind breaks this test.
  EXPECT_EQ(static_cast<int>(TovPDObjectKind::Null), 6);
  EXPECT_EQ(static_cast<int>(TovPDObjectKind::IndirectRef), 11);
}

TEST(PDBaseObject, DirectObjectsAreNumberedMinusOneAndTokensZero) {
  // Objects built without numbers are direct and report -1 for both numbers.
  EXPECT_EQ(TovPDInteger(5).GetObjectNumber(), -1);
  EXPECT_EQ(TovPDName("x").GetGenerationNumber(), -1);
  // Commands and errors are lexer tokens rather than document objects, and report 0.
  EXPECT_EQ(TovPDCommand("x").GetObjectNumber(), 0);
  EXPECT_EQ(TovPDError().GetObjectNumber(), 0);
  EXPECT_FALSE(TovPDInteger(5).GetModified());
  // A new dictionary counts as modified, while a new scalar does not.
  EXPECT_TRUE(TovPDDictionary(nullptr).GetModified()) << "dictionaries start modified";
}

TEST(PDString, CloneAndAssignCarryTheHexFlag) {
  // A hex string numbered as object 7, generation 0.
  TovPDString hex("4142", true, 7, 0);
  EXPECT_TRUE(static_cast<TovPDString&>(*hex.Clone()).IsHex());
  TovPDString literal("x", false);
  // Assign on a string takes the value, the hex flag and the object number (7). Booleans below
  // keep their own numbers instead.
  literal.Assign(hex);
  EXPECT_TRUE(literal.IsHex());
  EXPECT_EQ(literal.GetValue(), "4142");
  EXPECT_EQ(literal.GetObjectNumber(), 7);
}

TEST(PDString, SetTextOfAHexStringStoresUTF16) {
  TovPDString hex("", true);
  hex.SetText("Hi");
  // "Hi" becomes the byte-order mark FEFF followed by 0048 and 0069: UTF-16BE, kept as hex digits.
  EXPECT_EQ(hex.GetValue(), "FEFF00480069");
  TovPDString literal("", false);
  literal.SetText("Hi");
  EXPECT_EQ(literal.GetValue(), "Hi");
}

TEST(PDBoolean, AssignCopiesTheValueButNotTheNumbers) {
  TovPDBoolean target(false, 4, 1);
  target.Assign(TovPDBoolean(true, 9, 9));
  EXPECT_TRUE(target.GetValue());
  EXPECT_EQ(target.GetObjectNumber(), 4);
}

using objtest::RecordingXRef;
using objtest::Serialise;

TEST(PDBaseObject, ScalarsSerialiseAsPDFSyntax) {
  struct Case {
    std::unique_ptr<TovPDBaseObject> object;
    std::string text;
  };
  std::vector<Case> cases;
  cases.push_back({std::make_unique<TovPDBoolean>(false), "false"});
  cases.push_back({std::make_unique<TovPDInteger>(-42), "-42"});
  cases.push_back({std::make_unique<TovPDReal>(0.5L), "0.5"});
  // Large and small reals are written in full decimal, never with an exponent. 1e20 gets a
  // trailing ".0" and 1e-7 gets seven decimals.
  cases.push_back({std::make_unique<TovPDReal>(1e20L), "100000000000000000000.0"});
  cases.push_back({std::make_unique<TovPDReal>(1e-7L), "0.0000001"});
  // The space (0x20) inside a name is escaped as #20.
  cases.push_back({std::make_unique<TovPDName>("A B"), "/A#20B"});
  // Parentheses and the backslash get a backslash before them, and the newline becomes the two
  // characters \n.
  cases.push_back({std::make_unique<TovPDString>("a(b)\\\n", false), "(a\\(b\\)\\\\\\n)"});
  cases.push_back({std::make_unique<TovPDString>("4142", true), "<4142>"});
  cases.push_back({std::make_unique<TovPDNull>(), "null"});
  // The generation 3 is written as 0.
  cases.push_back({std::make_unique<TovPDIndirectRef>(12, 3), "12 0 R"});
  // A command is a token, not an object, so it writes nothing.
  cases.push_back({std::make_unique<TovPDCommand>("BT"), ""});
  for (Case& c : cases) {
    // A fresh xref per case, so every case starts from last = 10.
    RecordingXRef xref;
    EXPECT_EQ(Serialise(*c.object, false, xref), c.text);
  }
}

TEST(PDBaseObject, SerialisingLeavesTheStringItself) {
  RecordingXRef xref;
  TovPDString string("a(b)", false);
  Serialise(string, false, xref);
  EXPECT_EQ(string.GetValue(), "a(b)");
  // The escaping goes only to the output; the string keeps its value and is marked written.
  EXPECT_TRUE(string.GetWritten());
}

TEST(PDBaseObject, IndirectScalarsAreRenumberedAndFramed) {
  RecordingXRef xref;
  TovPDInteger integer(7, 3, 2);
  // Object 3, generation 2 is renumbered to the xref's last number plus one (10 + 1 = 11) with
  // generation 0, and framed by "obj" and "endobj" lines ending in CRLF.
  EXPECT_EQ(Serialise(integer, false, xref), "11 0 obj\r\n7\r\nendobj\r\n");
  EXPECT_EQ(integer.GetObjectNumber(), 11);
  EXPECT_EQ(integer.GetGenerationNumber(), 0);
  EXPECT_EQ(xref.last, 11);
  // The offset is 2 because Serialise puts "%%" before the object.
  EXPECT_EQ(xref.offsets[11], 2) << "the entry records where the object starts";
}

TEST(PDBaseObject, OnlyModifiedSkipsUnchangedObjects) {
  RecordingXRef xref;
  TovPDInteger integer(7);
  // With onlyModified set, an unmodified direct integer writes nothing. Once marked modified it is
  // written bare as "7", since it has no object number.
  EXPECT_EQ(Serialise(integer, true, xref), "");
  integer.SetModified(true);
  EXPECT_EQ(Serialise(integer, true, xref), "7");
}

TEST(PDBaseObject, SerialisingWithoutAnOutputStreamRaises) {
  RecordingXRef xref;
  TovPDBoolean boolean(true);
  // A null output stream raises ExInvalidStream instead of writing.
  EXPECT_THROW(boolean.WriteTo(nullptr, false, xref), PDBaseExceptions::ExInvalidStream);
}

}  // namespace
}  // namespace orv
