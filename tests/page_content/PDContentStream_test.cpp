/*
 * Checks TovPDContentStream, the interpreter that reads content-stream operators and reports them
 * to an export device. Most tests run a content string through pctest::RunContent on a recording
 * device, which logs every device call as a line, and compare those lines. Calls and OptionalCalls
 * trim the log down to what the operators caused. Colours in the log are 16.16 fixed point where
 * 65536 is 1.0, and colour spaces appear as numbers such as 0 for DeviceGray, 2 for DeviceRGB and
 * 4 for DeviceCMYK. Devices derived here read the state or the data during a call, to check what
 * the interpreter holds at that moment.
 */
#include "PDContentStream.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "Limits.h"
#include "PDExportDevice.h"
#include "PDImage.h"
#include "PDState.h"
#include "PDStream.h"
#include "PageRunner.h"
#include "PdfFixture.h"
#include "Stream.h"

namespace {

using orv::TovPDContentStream;
using pctest::From;
using pctest::Only;
using pctest::RunContent;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

// The calls the operators caused: everything after the stream's UpdateAll.
std::vector<std::string> Calls(std::string_view content, std::string_view resources = "<< >>",
                               std::string_view extraObjects = "", bool singleChars = false) {
  // erase drops the UpdateReservedC line that From starts at; the log must hold that line and an
  // EndPage line for this trimming to work.
  std::vector<std::string> lines = From(RunContent(content, resources, extraObjects, singleChars), "UpdateReservedC");
  lines.erase(lines.begin());
  lines.pop_back();  // EndPage
  return lines;
}

// F1 shows one-byte codes, C1 shows groups of four hex digits, and T3 is a Type 3 font; the text
// tests rely on these three kinds.
constexpr const char* kFontResources = "<< /Font << /F1 << /Type /Font /Subtype /Type1 >> "
                                       "/C1 << /Type /Font /Subtype /Type0 >> /T3 << /Type /Font /Subtype /Type3 >> >> >>";

// Strictly ascending names, with FindOperator returning each entry's own address, show that the
// lookup is exact over all 73 entries.
TEST(PDContentStreamTest, OperatorTableIsSortedAndFindsExactlyItsNames) {
  const auto table = TovPDContentStream::GetOperatorTable();
  ASSERT_EQ(table.size(), 73u);
  for (size_t i = 0; i < table.size(); ++i) {
    if (i > 0) {
      EXPECT_LT(table[i - 1].name, table[i].name);
    }
    EXPECT_EQ(TovPDContentStream::FindOperator(table[i].name), &table[i]) << table[i].name;
  }
  // Case matters, and a name's prefix or extension is another name.
  for (const char* missing : {"", "bt", "TF", "Sc", "scnx", "W**", "BDc", "\xE2\x80\x99"})
    EXPECT_EQ(TovPDContentStream::FindOperator(missing), nullptr) << missing;
}

struct OperandCase {
  const char* content;
  std::vector<std::string> expected;
  const char* why;
};

TEST(PDContentStreamTest, OperandCountAndTypeRules) {
  // Traces: in "1 2 3 4 5 re", re takes x 1, y 2, width 3 and height 4, giving corners 1 2, 4 2, 4
  // 6 and 1 6. rg with a name among its operands is ignored, so only the 1.0 from g is logged. J
  // rejects 1.5, while j takes 2 and the second J takes 3.
  const OperandCase cases[] = {
      {"1 2 3 4 5 re f", {"Fill m 1 2 l 4 2 l 4 6 l 1 6 l 1 2 h"}, "the oldest operands are used, the newest dropped"},
      {"0 0 1 0.5 rg", {"UpdateFillColorSpace 2", "UpdateFillColor 2 0 0 65536"}, "an extra operand is dropped"},
      {"/N 0 0 rg 1 g", {"UpdateFillColorSpace 0", "UpdateFillColor 0 65536"}, "a name where a number belongs"},
      {"0.5 0.5 0 rg sc", {"UpdateFillColorSpace 2", "UpdateFillColor 2 32768 32768 0", "UpdateFillColor 2 0 0 0"},
       "sc without operands sets every component to 0"},
      {"1 2 3 4 5 sc", {}, "sc takes at most four operands"},
      {"1 2 3 4 foo re f 5 6 7 8 re f", {"Fill m 5 6 l 12 6 l 12 14 l 5 14 l 5 6 h"},
       "an unknown operator drops its operands"},
      {"1 2 re 0 0 m f", {}, "too few operands: re is ignored and f has no sub-path"},
      {"1.5 J 2 j 3 J", {"UpdateLineJoin 2", "UpdateLineCap 3"}, "J and j want integers"},
      {"[1 2] 3 d", {"UpdateLineDash [ 1 2 ] 3"}, "dash array and phase"},
      {"[1 /x] 0 d", {"UpdateLineDash [ 1 0 ] 0"}, "a dash item that is not a number counts 0"},
      {"/Tag << /K 1 >> BDC /Tag BMC EMC /P /Props DP /P MP BX EX /RI ri /Sh sh 1 2 d0 1 2 3 4 5 6 d1", {},
       "marked content, compatibility, intents, shadings and Type 3 metrics are dropped"},
  };
  for (const auto& c : cases) EXPECT_THAT(Calls(c.content), ElementsAreArray(c.expected)) << c.why;
}

// Forty numbers precede each operator: sc and scn reject 32 operands, and re takes the first four,
// 1 2 3 4, so only the rectangle is drawn.
TEST(PDContentStreamTest, KeepsTheFirst32Operands) {
  std::string content;
  for (int i = 1; i <= 40; ++i) content += std::to_string(i) + " ";
  // Only 32 are held: sc takes at most 4, scn in DeviceGray wants exactly 1.
  EXPECT_THAT(Calls(content + "sc " + content + "scn " + content + "re f"),
              ElementsAre("Fill m 1 2 l 4 2 l 4 6 l 1 6 l 1 2 h"));
}

TEST(PDContentStreamTest, PaintingAppliesThePendingClipAfterPainting) {
  // Each painting operator reports its paint first and the pending W or W* clip after it; a paint
  // with no path keeps the clip waiting for the next paint.
  const OperandCase cases[] = {
      {"0 0 m 10 0 l W f 0 0 m 1 1 l S",
       {"Fill m 0 0 l 10 0", "Clip m 0 0 l 10 0", "Stroke m 0 0 l 1 1"}, "fill, clip, then an empty path"},
      {"W f 0 0 m 5 5 l n", {"Clip m 0 0 l 5 5"}, "f without a path leaves W pending"},
      {"0 0 m 5 5 l W* n 0 0 m 5 0 l n", {"EOClip m 0 0 l 5 5"}, "n applies W* once"},
      {"0 0 m W n", {"Clip"}, "a start point alone is a path to clip with"},
      {"0 0 m 4 0 l 4 4 l b", {"Fill m 0 0 l 4 0 l 4 4 l 0 0 h", "Stroke m 0 0 l 4 0 l 4 4 l 0 0 h"},
       "b closes, fills, strokes"},
      {"0 0 m 4 0 l 4 4 l B*", {"EOFill m 0 0 l 4 0 l 4 4", "Stroke m 0 0 l 4 0 l 4 4"}, "B* does not close"},
      {"0 0 m 4 0 l s", {"Stroke m 0 0 l 4 0 l 0 0 h"}, "s closes"},
      {"1 1 m 2 2 3 3 v 4 4 5 5 y S", {"Stroke m 1 1 c 1 1 c 2 2 l 3 3 c 4 4 c 5 5 l 5 5"},
       "v and y repeat the current and the end point"},
      {"h 0 0 l S 1 1 m 2 2 l S", {"Stroke m 1 1 l 2 2"}, "l without a start point is dropped, the rest read"},
      {"1 2 3 4 5 6 c 3 4 5 6 v 1 2 5 6 y S 7 7 m 8 8 l S", {"Stroke m 7 7 l 8 8"},
       "c, v and y without a start point are dropped"},
      {"1 1 m 2 2 l S 3 3 l S 4 4 m 5 5 l S", {"Stroke m 1 1 l 2 2", "Stroke m 4 4 l 5 5"},
       "a path continued after its paint has no current point"},
  };
  for (const auto& c : cases) EXPECT_THAT(Calls(c.content), ElementsAreArray(c.expected)) << c.why;
}

TEST(PDContentStreamTest, PatternSpacesSkipFillAndStrokeButStillClip) {
  // Both spaces are patterns (10), so B paints neither a fill nor a stroke, yet W still clips with
  // the path.
  EXPECT_THAT(Calls("/Pattern cs /Pattern CS 0 0 m 1 1 l W B"),
              ElementsAre("UpdateFillColorSpace 10", "UpdateFillColor 10", "UpdateStrokeColorSpace 10",
                          "UpdateStrokeColor 10", "Clip m 0 0 l 1 1"));
}

TEST(PDContentStreamTest, SaveAndRestore) {
  // Q with nothing saved still logs a restore and keeps the identity matrix.
  EXPECT_THAT(Calls("Q"), ElementsAre("RestoreState ctm 1 0 0 1 0 0")) << "Q without q";
  EXPECT_THAT(Calls("q 2 0 0 2 0 0 cm 5 6 m Q 7 8 l S"),
              ElementsAre("SaveState", "UpdateCTM 2 0 0 2 0 0 ctm 2 0 0 2 0 0", "RestoreState ctm 1 0 0 1 0 0",
                          "Stroke m 5 6 l 7 8"))
      << "the path made inside q/Q carries out";
}

TEST(PDContentStreamTest, SavesPastTheDepthLimitAreDroppedWithTheirRestores) {
  std::string repeated;
  // There are ten saves past the limit. Only kMaxSaveDepth reach the device, and the ten extra Q
  // operators are dropped with them, so the last Q returns to the identity matrix.
  for (int i = 0; i < orv::limits::kMaxSaveDepth + 10; ++i) repeated += "q ";
  std::string content = repeated + "2 0 0 2 0 0 cm ";
  for (int i = 0; i < orv::limits::kMaxSaveDepth + 10; ++i) content += "Q ";
  const std::vector<std::string> calls = Calls(content + "5 6 m 7 8 l S");
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "SaveState"), orv::limits::kMaxSaveDepth);
  EXPECT_EQ(calls.back(), "Stroke m 5 6 l 7 8") << "every save is undone, the matrix included";
  EXPECT_THAT(calls[calls.size() - 2], HasSubstr("ctm 1 0 0 1 0 0"));

  // A million unbalanced saves end the page without exhausting the call stack.
  std::string deep;
  // Each q adds a save that the stream never undoes; the run must still reach the width set at the
  // end.
  for (int i = 0; i < 1'000'000; ++i) deep += "q ";
  EXPECT_THAT(Calls(deep + "1 w"), testing::Contains("UpdateLineWidth 1"));
}

// What the save stack holds when a line width is set inside it: the
// sub-paths of every state and the dash arrays' distinct storage.
class SaveStackDevice : public orv::TovPDExportDevice {
 public:
  // Walks from the current state up through GetParent, adding each state's sub-path count and
  // recording its dash storage by data pointer, so shared storage lands in the map only once.
  void UpdateLineWidth(orv::TovPDState& state) override {
    for (const orv::TovPDState* s = &state; s; s = s->GetParent()) {
      subPaths_ += s->Path->GetSubPathCount();
      dashEntries_.emplace(s->GetDashArray().data(), s->GetDashArray().size());
    }
  }
  int64_t SubPaths() const { return subPaths_; }
  // Dash entries held in all, each storage counted once.
  size_t DashEntries() const {
    size_t entries = 0;
    for (const auto& [storage, size] : dashEntries_) entries += size;
    return entries;
  }

 private:
  int64_t subPaths_ = 0;
  std::map<const float*, size_t> dashEntries_;
};

// q copies neither the current path (no part of the graphics state; Q hands
// the inner path back) nor the dash array: what nested saves hold follows
// the page's size, where each copy made it grow with the square of it.
TEST(PDContentStreamTest, SavesHoldNoCopiesOfThePathOrTheDashArray) {
  // At 2 w the walk covers 501 states, but only the current one holds the 2000 rectangles. After
  // the Q operators, 1 w counts them again, for 2 × 2000 in all. The map keyed by storage keeps a
  // single entry of 1000 dashes.
  constexpr int kRectangles = 2000;
  constexpr int kDashes = 1000;
  constexpr int kSaves = 500;
  std::string content;
  for (int i = 0; i < kRectangles; ++i) content += "0 0 1 1 re ";
  content += "[";
  for (int i = 0; i < kDashes; ++i) content += "1 ";
  content += "] 0 d ";
  for (int i = 0; i < kSaves; ++i) content += "q ";
  content += "2 w ";
  for (int i = 0; i < kSaves; ++i) content += "Q ";
  content += "1 w S";
  pctest::LoadedPdf pdf(orvtest::MakeSimplePdf(content));
  SaveStackDevice device;
  pdf.Render(device);
  EXPECT_EQ(device.SubPaths(), 2 * kRectangles) << "the path once inside the saves, once after them";
  EXPECT_EQ(device.DashEntries(), size_t{kDashes}) << "one dash array shared by every saved state";
}

TEST(PDContentStreamTest, ColorOperators) {
  // N3 is a three-component DeviceN over RGB with object 5 as its tint function, Ix is an Indexed
  // RGB space with hival 1, and PR is a pattern over RGB.
  const char* resources =
      "<< /ColorSpace << /N3 [/DeviceN [/A /B /C] /DeviceRGB 5 0 R] /Ix [/Indexed /DeviceRGB 1 <000000FFFFFF>] "
      "/PR [/Pattern /DeviceRGB] >> >>";
  const char* function = "5 0 obj\n<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 1 1] /N 1 >>\nendobj\n";
  // The initial DeviceN colour is all 1.0. scn with four operands in a three-component space is
  // dropped, so only 0.5 1 0 is logged after it. DeviceCMYK starts at black, with K at 65536.
  const OperandCase cases[] = {
      {"/N3 cs 0.5 1 0 scn 1 1 1 1 scn", {"UpdateFillColorSpace 9", "UpdateFillColor 9 65536 65536 65536",
                                          "UpdateFillColor 9 32768 65536 0"},
       "scn wants the space's component count"},
      {"/Nope cs", {}, "an unknown space changes nothing"},
      {"/DeviceCMYK CS", {"UpdateStrokeColorSpace 4", "UpdateStrokeColor 4 0 0 0 65536"}, "initial CMYK is black"},
      {"/Ix cs 1 scn", {"UpdateFillColorSpace 7", "UpdateFillColor 7 0", "UpdateFillColor 7 65536"}, "Indexed"},
      {"/PR cs /P0 scn 1 0 0 /P0 scn 1 0 /P0 scn",
       {"UpdateFillColorSpace 10", "UpdateFillColor 10", "UpdateFillColor 10"},
       "a coloured pattern needs the underlying space's count plus the name"},
      {"0.25 G 0 0.5 1 RG 0 0 0 1 K", {"UpdateStrokeColorSpace 0", "UpdateStrokeColor 0 16384",
                                        "UpdateStrokeColorSpace 2", "UpdateStrokeColor 2 0 32768 65536",
                                        "UpdateStrokeColorSpace 4", "UpdateStrokeColor 4 0 0 0 65536"},
       "device colours"},
  };
  for (const auto& c : cases) EXPECT_THAT(Calls(c.content, resources, function), ElementsAreArray(c.expected)) << c.why;
}

TEST(PDContentStreamTest, GraphicsStateParametersSetOnlyTheOpacitiesGiven) {
  // G0 sets the stroke opacity and also names a line width, yet no width is logged. Each gs that
  // finds its dictionary logs both opacities, and G1 keeps the stroke 0.5 set by G0. A missing
  // name logs nothing.
  const char* resources = "<< /ExtGState << /G0 << /CA 0.5 /LW 9 >> /G1 << /ca 0.25 >> >> >>";
  EXPECT_THAT(Calls("/G0 gs /G1 gs /Missing gs", resources),
              ElementsAre("UpdateStrokeOpacity 0.5", "UpdateFillOpacity 1", "UpdateStrokeOpacity 0.5",
                          "UpdateFillOpacity 0.25"));
}

TEST(PDContentStreamTest, TextStateAndPositioning) {
  // Tz 50 is logged as 0.5. Td adds 1 2 to the line start, TD 3 4 then gives 4 6, and Tm resets
  // the position to 0 0.
  EXPECT_THAT(Calls("BT 2 Tc 3 Tw 4 Tr 5 Ts 50 Tz 10 TL 1 2 Td 3 4 TD T* 1 0 0 1 7 8 Tm ET"),
              ElementsAre("UpdateTextMatrix 1 0 0 1 0 0", "UpdateTextPosition 0 0", "UpdateCharSpacing 2",
                          "UpdateWordSpacing 3", "UpdateRenderMode 4", "UpdateRise 5",
                          "UpdateHorizontalScaling 0.5", "UpdateTextPosition 1 2", "UpdateTextPosition 4 6",
                          "UpdateTextPosition 4 10", "UpdateTextMatrix 1 0 0 1 7 8", "UpdateTextPosition 0 0",
                          "EndTextObject"))
      << "TD sets the leading to -ty, so T* moves up by 4";
}

TEST(PDContentStreamTest, ShownBytesReachTheDeviceUnchanged) {
  // 0x80..0x9F have no place in some 8-bit code pages; they must survive.
  EXPECT_THAT(Calls("BT /F1 10 Tf (\\200\\237A) Tj <809f> Tj ET", kFontResources),
              ElementsAre("UpdateTextMatrix 1 0 0 1 0 0", "UpdateTextPosition 0 0", "UpdateFont F1 10",
                          "BeginString", "DrawString <809F41> 0 0", "EndString", "BeginString",
                          "DrawString <80> 0 0", "DrawString <9F> 0 0", "EndString", "EndTextObject"));
  // With single-character calls, each code gets its own DrawChar with an advance of 5 at size 10,
  // so 128 sits at 0 and 159 at 5.
  EXPECT_THAT(From(Calls("BT /F1 10 Tf (\\200\\237) Tj ET", kFontResources, "", true), "BeginShowText"),
              ElementsAre("BeginShowText <809F>", "DrawChar 128 0 0 5 0 g128", "DrawChar 159 5 0 5 0 g159",
                          "EndShowText", "EndString", "EndTextObject"));
}

TEST(PDContentStreamTest, HexStringsSplitIntoCodesByFontKind) {
  // <414> splits into 41 and a lone 4 read as 04; for C1 the trailing three digits 004 become
  // 0004.
  const OperandCase cases[] = {
      {"BT /F1 10 Tf <414> Tj ET", {"BeginShowText <41>", "BeginShowText <04>"}, "pairs; a lone digit is 0d"},
      {"BT /C1 10 Tf <0041004> Tj ET", {"BeginShowText <0041>", "BeginShowText <0004>"},
       "groups of four, a short group padded on the left"},
      {"BT /F1 10 Tf <4G1x> Tj ET", {"BeginShowText <41>"}, "a non-hex digit is skipped, not an error"},
      {"BT /F1 10 Tf <zz> Tj (a) Tj ET", {"BeginShowText <61>"}, "a string of no digits shows nothing"},
  };
  for (const auto& c : cases)
    EXPECT_THAT(Only(Calls(c.content, kFontResources, "", true), {"BeginShowText"}), ElementsAreArray(c.expected))
        << c.why;
}

// Traced: code 32 advances (5 + 1 + 2) × 0.5 = 4, and code 65, starting at 4, advances (5 + 1) ×
// 0.5 = 3.
TEST(PDContentStreamTest, AdvancesUseWidthSpacingAndScaling) {
  // w·size = 5; a character whose value is 32 also gets the word spacing,
  // whatever its code.
  EXPECT_THAT(From(Calls("BT /C1 10 Tf 1 Tc 2 Tw 50 Tz <00200041> Tj ET", kFontResources, "", true), "DrawChar"),
              ElementsAre("DrawChar 32 0 0 4 0 g32", "EndShowText", "BeginShowText <0041>",
                          "DrawChar 65 4 0 3 0 g65", "EndShowText", "EndString", "EndTextObject"));
  // TJ numbers move against the advance by thousandths of the font size,
  // scaled as the advance is: 250 at -12 is 3 to the right, back over the
  // leftwards glyph; 250 at 10 and 50 Tz is 1.25 to the left.
  EXPECT_THAT(From(Calls("BT /F1 -12 Tf [(a) 250 (b)] TJ ET", kFontResources, "", true), "DrawChar"),
              ElementsAre("DrawChar 97 0 0 -6 0 g97", "EndShowText", "TextAdjust 250 at -3", "BeginShowText <62>",
                          "DrawChar 98 -3 0 -6 0 g98", "EndShowText", "EndString", "EndTextObject"));
  // At size 10 and 50 Tz, the glyph a advances 5 × 0.5 = 2.5.
  EXPECT_THAT(From(Calls("BT /F1 10 Tf 50 Tz [(a) 250 (b)] TJ ET", kFontResources, "", true), "DrawChar"),
              ElementsAre("DrawChar 97 0 0 2.5 0 g97", "EndShowText", "TextAdjust 250 at 1.25", "BeginShowText <62>",
                          "DrawChar 98 1.25 0 2.5 0 g98", "EndShowText", "EndString", "EndTextObject"));
}

TEST(PDContentStreamTest, ShowOperatorsCallOrder) {
  // ' moves down by the leading of 5 before showing. " sets word spacing 1 and character spacing
  // 2, then moves down again to 0 -10 and shows.
  EXPECT_THAT(Calls("BT /F1 10 Tf 5 TL (a) ' 1 2 (b) \" ET", kFontResources),
              ElementsAre("UpdateTextMatrix 1 0 0 1 0 0", "UpdateTextPosition 0 0", "UpdateFont F1 10",
                          "UpdateTextPosition 0 -5", "BeginString", "DrawString <61> 0 -5", "EndString",
                          "UpdateWordSpacing 1", "UpdateCharSpacing 2", "UpdateTextPosition 0 -10", "BeginString",
                          "DrawString <62> 0 -10", "EndString", "EndTextObject"));
}

// The font update is logged at the first show that has a font, after the CTM change that comes
// later in the stream.
TEST(PDContentStreamTest, FontUpdateWaitsForAShowOperatorWithAFont) {
  // Without a font nothing is shown and the update stays pending; a missing
  // font name keeps the previous font.
  EXPECT_THAT(Calls("BT (x) Tj /F1 8 Tf /Missing 20 Tf 2 0 0 2 0 0 cm (a) Tj (b) Tj ET", kFontResources),
              ElementsAre("UpdateTextMatrix 1 0 0 1 0 0", "UpdateTextPosition 0 0",
                          "UpdateCTM 2 0 0 2 0 0 ctm 2 0 0 2 0 0", "UpdateFont F1 8", "BeginString",
                          "DrawString <61> 0 0", "EndString", "BeginString", "DrawString <62> 0 0", "EndString",
                          "EndTextObject"));
}

TEST(PDContentStreamTest, Type3TextCanBeSkipped) {
  // With both device flags set, the Type 3 string's show calls come with no DrawChar between them.
  pctest::LoadedPdf pdf(orvtest::MakeSimplePdf("BT /T3 10 Tf (ab) Tj ET", kFontResources));
  pctest::RecordingDevice device(true, true);
  pdf.Render(device);
  EXPECT_THAT(From(device.Lines(), "BeginString"),
              ElementsAre("BeginString", "BeginShowText <6162>", "EndShowText", "EndString", "EndTextObject",
                          "EndPage"));
}

TEST(PDContentStreamTest, BadHexDigitDoesNotEndTheStream) {
  // Other readers keep the text after it; it once ended the whole stream.
  const auto calls = Calls("BT /F1 10 Tf (Before) Tj <4G> Tj 0 -20 Td (After) Tj ET 0 0 m 1 1 l S", kFontResources);
  // The string shown after Td is drawn at 0 -20, so the text after the bad hex string is still
  // read.
  EXPECT_THAT(calls, testing::Contains("DrawString <4166746572> 0 -20"));
  EXPECT_THAT(calls, testing::Contains(HasSubstr("Stroke")));
}

// Ps and PS are streams whose subtypes are neither Image nor Form, and None is not in the
// resources, so Do draws only Im and Fm.
constexpr const char* kXObjects =
    "<< /XObject << /Im 5 0 R /Fm 6 0 R /Ps 7 0 R /PS 8 0 R >> >>";
constexpr const char* kXObjectBodies =
    "5 0 obj\n<< /Subtype /Image /Width 3 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray /Length 6 >>\n"
    "stream\nabcdef\nendstream\nendobj\n"
    "6 0 obj\n<< /Subtype /Form /BBox [0 0 1 1] /Length 0 >>\nstream\n\nendstream\nendobj\n"
    "7 0 obj\n<< /Subtype /Ps /Length 0 >>\nstream\n\nendstream\nendobj\n"
    "8 0 obj\n<< /Subtype /PS /Length 0 >>\nstream\n\nendstream\nendobj\n";

TEST(PDContentStreamTest, DoHandsImagesAndFormsToTheDevice) {
  EXPECT_THAT(Calls("/Im Do /Fm Do /Ps Do /PS Do /None Do", kXObjects, kXObjectBodies),
              ElementsAre("DrawImage Im 3x2 ctm 1 0 0 1 0 0", "DrawForm Fm ctm 1 0 0 1 0 0"));
}

// Reads the whole inline image before the interpreter skips to EI.
class ImageReadingDevice : public pctest::RecordingDevice {
 public:
  // Pulls width × height bytes, one per pixel for 8-bit gray, through the image's stream and keeps
  // them. This moves the stream past the data before the interpreter looks for EI.
  void DrawImage(orv::TovPDState& state, orv::TovPDImage& image) override {
    RecordingDevice::DrawImage(state, image);
    auto& stream = static_cast<orv::TovPDStream&>(*image.GetObject());
    std::string data;
    for (int i = 0; i < image.GetWidth() * image.GetHeight(); ++i) data += static_cast<char>(stream.GetChar());
    read = data;
  }
  std::string read;
};

TEST(PDContentStreamTest, InlineImages) {
  // The run-length case copies the three bytes after \x02 literally and stops at \x80, so the EI
  // inside them does not end the data. In the unknown-length case, the EI followed by ( is passed
  // over and the one followed by a space ends the data.
  const OperandCase cases[] = {
      {"BI /W 4 /H 1 /BPC 8 /CS /G ID abcd EI 0 0 m 1 1 l S",
       {"DrawImage inline 4x1 ctm 1 0 0 1 0 0", "Stroke m 0 0 l 1 1"}, "parsing goes on after EI"},
      {"BI /W 2 /H 1 /F /AHx ID 4142> EI", {"DrawImage inline 2x1 ctm 1 0 0 1 0 0"}, "abbreviated filter"},
      {"BI /W 2 /H 1 ID ab EI /X 5 m", {"DrawImage inline 2x1 ctm 1 0 0 1 0 0"}, "a name key after EI"},
      {"BI /W 2 /H 1 0 0 m 1 1 l S", {}, "no ID up to the end: nothing drawn"},
      {"BI /W 2 /H 1 /F 5 ID ab EI 0 0 m 2 2 l S", {"Stroke m 0 0 l 2 2"},
       "an unusable filter draws nothing but still skips the data"},
      {"BI /W 2 /H 1 /F 5 ID aEI(bEI 0 0 m 2 2 l S", {"Stroke m 0 0 l 2 2"},
       "data of unknown length ends at an EI that white space and a token follow"},
      {"BI /W 3 /H 1 /BPC 8 /CS /G /F /RL ID \x02" "EI(\x80 EI 0 0 m 3 3 l S",
       {"DrawImage inline 3x1 ctm 1 0 0 1 0 0", "Stroke m 0 0 l 3 3"}, "filtered data ends where its filter says"},
  };
  for (const auto& c : cases) EXPECT_THAT(Calls(c.content), ElementsAreArray(c.expected)) << c.why;

  // Data that holds "EI": a device that read the data moves the skip past it.
  const std::string content = "BI /W 15 /H 1 /BPC 8 /CS /G ID EI0 0 m 9 9 l S EI 0 0 m 1 1 l S";
  pctest::LoadedPdf pdf(orvtest::MakeSimplePdf(content));
  ImageReadingDevice reader;
  pdf.Render(reader);
  EXPECT_EQ(reader.read, "EI0 0 m 9 9 l S");
  EXPECT_THAT(reader.LinesOf("Stroke"), ElementsAre("Stroke m 0 0 l 1 1"));
  // Here the recording device reads nothing, yet the 15 bytes are still skipped, so the stroke
  // inside the data is not parsed.
  EXPECT_THAT(Only(Calls(content), {"Stroke"}), ElementsAre("Stroke m 0 0 l 1 1"))
      << "data a device does not read is skipped by its size";
}

}  // namespace

// Optional content: group 9 is on and group 10 off in the configurations
// below; 11 and 12 are membership dictionaries over both (all on: hidden;
// any on: shown), 13 one whose expression is "not 10" (shown). Image 7 and
// form 8 carry their own /OC.
constexpr const char* kOptionalResources =
    "<< /Font << /F1 << /Type /Font /Subtype /Type1 >> >> /XObject << /Im 5 0 R /Fm 6 0 R /OffIm 7 0 R /OffFm 8 0 R >> "
    "/Properties << /On 9 0 R /Off 10 0 R /AllOn 11 0 R /AnyOn 12 0 R /NotOff 13 0 R >> >>";
constexpr const char* kOptionalObjects =
    "5 0 obj\n<< /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /Length 1 >>\n"
    "stream\na\nendstream\nendobj\n"
    "6 0 obj\n<< /Subtype /Form /BBox [0 0 1 1] /Length 0 >>\nstream\n\nendstream\nendobj\n"
    "7 0 obj\n<< /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /OC 10 0 R "
    "/Length 1 >>\nstream\na\nendstream\nendobj\n"
    "8 0 obj\n<< /Subtype /Form /BBox [0 0 1 1] /OC 11 0 R /Length 0 >>\nstream\n\nendstream\nendobj\n"
    "9 0 obj\n<< /Type /OCG /Name (on) >>\nendobj\n"
    "10 0 obj\n<< /Type /OCG /Name (off) >>\nendobj\n"
    "11 0 obj\n<< /Type /OCMD /OCGs [9 0 R 10 0 R] /P /AllOn >>\nendobj\n"
    "12 0 obj\n<< /Type /OCMD /OCGs [9 0 R 10 0 R] /P /AnyOn >>\nendobj\n"
    "13 0 obj\n<< /Type /OCMD /VE [/Not 10 0 R] >>\nendobj\n";

// Builds a PDF whose page content is an array of pieces, stored as objects 14 onward, and returns
// only the drawing and clipping calls they caused. The page's single /Contents reference is
// replaced by the array. Everything from xref on is then rebuilt from a template with xref, size
// and startxref placeholders, since the replacement shifts the offsets after it.
std::vector<std::string> OptionalCalls(const std::string& catalog, const std::vector<std::string>& pieces) {
  std::string contents = "[";
  std::string objects = kOptionalObjects;
  for (size_t i = 0; i < pieces.size(); ++i) {
    contents += std::to_string(14 + i) + " 0 R ";
    objects += orvtest::StreamObject(static_cast<int>(14 + i), "", pieces[i]);
  }
  // The page's own content stream (object 4) is empty; the pieces follow it.
  std::string pdf = orvtest::MakeSimplePdf("", kOptionalResources, objects, "", catalog);
  // The generated PDF must contain this exact text; 15 is its length.
  const size_t at = pdf.find("/Contents 4 0 R");
  pdf.replace(at, 15, "/Contents " + contents + "]");
  pctest::LoadedPdf loaded(orvtest::FillPdfTemplate(pdf.substr(0, pdf.find("xref")) +
                                                    "{{xref}}trailer\n<< /Size {{size}} /Root 1 0 R >>\n"
                                                    "startxref\n{{startxref}}\n%%EOF\n"));
  // The device flag is set so that text appears as DrawChar lines, which the hidden-text case
  // expects.
  pctest::RecordingDevice device(true);
  loaded.Render(device);
  // What the operators caused, after the page's own set-up.
  return Only(From(device.Lines(), "UpdateReservedC"),
              {"DrawChar", "DrawString", "DrawImage", "DrawForm", "Clip", "Fill", "Stroke"});
}

TEST(PDContentStreamTest, OptionalContentTheDefaultConfigurationHidesDrawsNothing) {
  // Two ways to leave 9 on and 10 off: an OFF list naming 10, and a base state of OFF with 9
  // listed as ON.
  const std::string offList = "/OCProperties << /OCGs [9 0 R 10 0 R] /D << /OFF [10 0 R] >> >> ";
  const std::string baseOff = "/OCProperties << /OCGs [9 0 R 10 0 R] /D << /BaseState /OFF /ON [9 0 R] >> >> ";
  const std::string image = "DrawImage Im 1x1 ctm 1 0 0 1 0 0";
  const std::string form = "DrawForm Fm ctm 1 0 0 1 0 0";
  // In the text case, (ab) at size 10 moves the position 2 × 5 = 10 while hidden, so c is drawn at
  // x 10.
  const struct {
    std::vector<std::string> pieces;
    std::vector<std::string> expected;
    const char* why;
  } cases[] = {
      {{"/OC /On BDC /Im Do EMC"}, {image}, "a group that is on shows"},
      {{"/OC /Off BDC /Im Do /Fm Do EMC /Im Do"}, {image}, "a group that is off hides up to its EMC"},
      {{"/OC /AllOn BDC /Im Do EMC /OC /AnyOn BDC /Fm Do EMC"}, {form}, "membership policies over both groups"},
      {{"/OC /NotOff BDC /Im Do EMC"}, {image}, "a visibility expression"},
      {{"/OffIm Do /OffFm Do /Im Do"}, {image}, "an image's and a form's own /OC"},
      {{"/OC /Off BDC /Span << >> BDC /OC /On BDC /Im Do EMC EMC /X BMC EMC /Fm Do EMC /Im Do"},
       {image},
       "sections inside a hidden one stay hidden, whatever their own groups, until its own EMC"},
      {{"EMC EMC /OC /Off BDC EMC EMC /Im Do"}, {image}, "EMC with no section open is dropped"},
      {{"/Artifact /Off BDC /Im Do EMC"}, {image}, "only the /OC tag names optional content"},
      {{"/OC /Off BDC 0 0 9 9 re W n 0 0 5 5 re f 0 0 m 1 1 l S EMC"},
       {"Clip m 0 0 l 9 0 l 9 9 l 0 9 l 0 0 h"},
       "hidden paths paint nothing, but their clip holds"},
      {{"/OC /Off BDC BI /W 2 /H 1 /BPC 8 /CS /G ID ab EI EMC 0 0 m 1 1 l S"},
       {"Stroke m 0 0 l 1 1"},
       "a hidden inline image is skipped"},
      {{"BT /F1 10 Tf /OC /Off BDC (ab) Tj EMC (c) Tj ET"},
       {"DrawChar 99 10 0 5 0 g99"},
       "hidden text draws nothing but still moves the text position"},
      {{"/OC /Off BDC /Im Do", "/Fm Do EMC /Im Do"}, {image}, "a section stays open into the page's next piece"},
  };
  // Every case must give the same calls under both configurations.
  for (const auto& c : cases) {
    EXPECT_THAT(OptionalCalls(offList, c.pieces), ElementsAreArray(c.expected)) << c.why;
    EXPECT_THAT(OptionalCalls(baseOff, c.pieces), ElementsAreArray(c.expected)) << c.why << ", base state off";
  }
  // Without /OCProperties nothing is optional.
  EXPECT_THAT(OptionalCalls("", {"/OC /Off BDC /Im Do EMC /OffIm Do"}),
              ElementsAre(image, "DrawImage OffIm 1x1 ctm 1 0 0 1 0 0"));
}
