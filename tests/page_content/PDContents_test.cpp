/*
 * Tests how a page's /Contents, a single stream or an array of pieces, plays into a
 * RecordingDevice whose logged lines are then compared. PdfWithContents builds a one-page PDF with
 * a 200 by 100 media box and a font resource F1. It puts each piece in its own stream object from
 * number 4 up, and FillPdfTemplate completes the cross-reference part. Render loads that text,
 * plays it into a fresh device and returns the lines, which Only and WithoutStreamStarts narrow to
 * the calls a test checks. The last test builds TovPDContents directly, so it can render one
 * instance twice.
 */
#include "PDContents.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "PDContentStream.h"
#include "PDDictionary.h"
#include "PDPage.h"
#include "PageRunner.h"
#include "PdfFixture.h"

namespace {

using pctest::LoadedPdf;
using pctest::Only;
using pctest::RecordingDevice;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

// Wraps data as stream object number, with /Length set to the byte count of data alone; the
// newline written before endstream is outside that count.
std::string Stream(int number, const std::string& data) {
  return std::to_string(number) + " 0 obj\n<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
         "\nendstream\nendobj\n";
}

// A one-page PDF whose /Contents is contents; pieces become objects 4, 5, ...
std::string PdfWithContents(const std::string& contents, const std::vector<std::string>& pieces,
                            const std::string& pageExtra = "") {
  // The contents text is pasted into page object 3 as it stands, so the caller must write
  // references that match the pieces it passes, such as [4 0 R 5 0 R] for two; pageExtra adds
  // further page keys such as /Rotate or /CropBox.
  std::string text =
      "%PDF-1.4\n"
      "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
      "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
      "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Resources << /Font << /F1 << /Subtype "
      "/Type1 >> >> >> /Contents " +
      contents + " " + pageExtra + " >>\nendobj\n";
  // Piece i becomes object 4 + i, so the first piece is 4 0 R and the second 5 0 R.
  for (size_t i = 0; i < pieces.size(); ++i) text += Stream(static_cast<int>(4 + i), pieces[i]);
  // The {{xref}}, {{size}} and {{startxref}} placeholders are left for FillPdfTemplate to fill
  // once the object offsets are known.
  return orvtest::FillPdfTemplate(text + "{{xref}}trailer\n<< /Size {{size}} /Root 1 0 R >>\nstartxref\n"
                                         "{{startxref}}\n%%EOF\n");
}

// singleChars goes to the RecordingDevice; tests that pass true look for one DrawChar line per
// glyph, while the default gives DrawString lines.
std::vector<std::string> Render(const std::string& pdfText, bool singleChars = false) {
  LoadedPdf pdf(pdfText);
  RecordingDevice device(singleChars);
  pdf.Render(device);
  return device.Lines();
}

// The log without the calls that open every content stream (SetDefaultMatrix,
// UpdateAll and the updates it makes).
std::vector<std::string> WithoutStreamStarts(const std::vector<std::string>& lines) {
  std::vector<std::string> kept;
  // Dropping starts at an UpdateAll line and ends after UpdateReservedC, taken as the last update
  // UpdateAll logs; SetDefaultMatrix lines are dropped wherever they appear.
  bool inUpdateAll = false;
  for (const std::string& line : lines) {
    // The flag is raised before the test and lowered after it, so both the UpdateAll line and the
    // UpdateReservedC line are dropped as well.
    if (line == "UpdateAll") inUpdateAll = true;
    if (!inUpdateAll && !line.starts_with("SetDefaultMatrix")) kept.push_back(line);
    if (line == "UpdateReservedC") inUpdateAll = false;
  }
  return kept;
}

TEST(PDContentsTest, PiecesRunAsOneStream) {
  // The operands of cm start in the first piece; Q in the second restores
  // the q of the first; the font set in the first is used in the second.
  const auto lines = Render(PdfWithContents("[4 0 R 5 0 R]", {"q BT /F1 9 Tf 1 0 0 1", "5 5 cm (a) Tj ET Q"}));
  // The two SetDefaultMatrix lines mark the two pieces, and SaveState falls between them, so the
  // RestoreState in piece 5 undoes the q of piece 4 and the ctm returns to the identity.
  EXPECT_THAT(Only(lines, {"StartPage", "SetDefaultMatrix", "SaveState", "UpdateCTM", "UpdateFont", "DrawString",
                           "RestoreState", "EndPage"}),
              ElementsAre("StartPage 1 ctm 1 0 0 1 0 0 size 200 100", "SetDefaultMatrix 1 0 0 1 0 0", "SaveState",
                          "SetDefaultMatrix 1 0 0 1 0 0", "UpdateCTM 1 0 0 1 5 5 ctm 1 0 0 1 5 5",
                          "UpdateFont F1 9", "DrawString <61> 0 0", "RestoreState ctm 1 0 0 1 0 0", "EndPage"));
}

TEST(PDContentsTest, SplitPagesLogLikeTheWholeStream) {
  const std::string whole = "q 2 0 0 2 10 10 cm 0 0 m 5 5 l S BT /F1 12 Tf 3 4 Td (hi) Tj ET Q 1 0 0 rg 0 0 1 1 re f";
  const size_t cut = whole.find("10 10 cm");  // inside the operands of cm
  const std::vector<std::string> calls = {"SaveState", "RestoreState", "UpdateCTM", "UpdateFont", "UpdateTextMatrix",
                                          "UpdateTextPosition", "UpdateFillColor", "Stroke", "Fill", "BeginShowText",
                                          "DrawChar", "EndTextObject", "EndPage"};
  // The split falls between the first operands of cm (2 0 0 2) and the rest, so the logs match
  // only if operands carry over from one stream to the next.
  const auto one = Render(PdfWithContents("4 0 R", {whole}), true);
  const auto two = Render(PdfWithContents("[4 0 R 5 0 R]", {whole.substr(0, cut), whole.substr(cut)}), true);
  // Each piece starts with SetDefaultMatrix and UpdateAll; the rest is the same.
  EXPECT_EQ(Only(WithoutStreamStarts(one), calls), Only(WithoutStreamStarts(two), calls));
  // Only the second piece's stream start is extra, so one SetDefaultMatrix plus its UpdateAll
  // sequence accounts for exactly 19 logged lines.
  EXPECT_EQ(one.size() + 19, two.size());
  EXPECT_THAT(one, Contains("DrawChar 104 3 4 6 0 g104"));
}

TEST(PDContentsTest, ContentsThatHoldNoStream) {
  const auto lines = Render(PdfWithContents("[]", {}));
  EXPECT_THAT(lines, ElementsAre("AcceptPage 0 72 72", "StartPage 1 ctm 1 0 0 1 0 0 size 200 100", "EndPage"))
      << "no SetDefaultMatrix for an empty array";
  // In [5 4 0 R (x)] only 4 0 R is a stream; the single SetDefaultMatrix shows that one stream ran
  // and that the number and the string were skipped.
  EXPECT_THAT(Only(Render(PdfWithContents("[5 4 0 R (x)]", {"0 0 m 1 1 l S"})), {"Stroke", "SetDefaultMatrix"}),
              ElementsAre("SetDefaultMatrix 1 0 0 1 0 0", "Stroke m 0 0 l 1 1"))
      << "array items that are not streams contribute nothing";
  EXPECT_THAT(Render(PdfWithContents("null", {}, "/Annots []")),
              ElementsAre("AcceptPage 0 72 72", "StartPage 1 ctm 1 0 0 1 0 0 size 200 100", "EndPage"))
      << "a page without /Contents runs as an empty one, so that its annotations are shown";
}

TEST(PDContentsTest, RotationAndBoxShapeThePageState) {
  // /Rotate 450 acts as a quarter turn, 450 less 360. The crop box 10 20 110 70 is 100 wide and 50
  // tall, so the rotated size is 50 by 100. The ctm sends (10, 20) to (0, 100) and (110, 70) to
  // (50, 0): x' = y − 20, y' = −x + 110.
  const auto lines = Render(PdfWithContents("4 0 R", {""}, "/Rotate 450 /CropBox [10 20 110 70]"));
  EXPECT_THAT(Only(lines, {"StartPage", "Clip"}),
              ElementsAre("StartPage 1 ctm 0 -1 1 0 -20 110 size 50 100", "Clip m 10 20 l 110 20 l 110 70 l 10 70 l 10 20 h"));
}

TEST(PDContentsTest, SingularMatrixInALaterStreamKeepsTheInverse) {
  // The first piece sets an all-zero CTM, which the second piece then receives as its default
  // matrix; the stroke must still be logged.
  LoadedPdf pdf(PdfWithContents("[4 0 R 5 0 R]", {"0 0 0 0 0 0 cm", "0 0 m 1 1 l S"}));
  RecordingDevice device;
  pdf.Render(device);
  EXPECT_THAT(device.Lines(), Contains("SetDefaultMatrix 0 0 0 0 0 0"));
  EXPECT_THAT(device.Lines(), Contains("Stroke m 0 0 l 1 1"));
  double x = 0, y = 0;
  // Converts device point (3, 4) into user space, writing the result to x and y; getting 3 and 4
  // back shows the identity inverse from before the zero matrix is still in use.
  device.DeviceToUser(x, y, 3, 4);
  EXPECT_TRUE(std::isfinite(x) && std::isfinite(y));
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 4);
}

// Fails every Fill, as a device that runs out of memory might.
class FailingDevice : public RecordingDevice {
 public:
  // The Fill is logged before the throw, so the test can see the fill that failed.
  void Fill(orv::TovPDState& state) override {
    RecordingDevice::Fill(state);
    throw std::runtime_error("device failure");
  }
};

TEST(PDContentsTest, AnExceptionEndsOnlyItsStream) {
  LoadedPdf pdf(PdfWithContents("[4 0 R 5 0 R]", {"0 0 m 1 1 l f 0 0 m 2 2 l S", "0 0 m 3 3 l S"}));
  FailingDevice device;
  pdf.Render(device);
  // The stroke's path starts with the 1 1 segment that f left in place when it threw, followed by
  // piece 5's 3 3 segment; the 2 2 stroke later in piece 4 never runs.
  EXPECT_THAT(Only(device.Lines(), {"Fill", "Stroke", "EndPage"}),
              ElementsAre("Fill m 0 0 l 1 1", "Stroke m 0 0 l 1 1 m 0 0 l 3 3", "EndPage"))
      << "the next stream goes on with the state as the failure left it, path included";
}

TEST(PDContentsTest, RenderingAgainStartsFromAFreshState) {
  // The stream ends with two stray operands, 7 8, that no operator takes.
  LoadedPdf pdf(PdfWithContents("4 0 R", {"2 0 0 2 0 0 cm 7 8"}));
  orv::TovPDPage* page = pdf.Document().GetPage(1);
  // Built straight from the page's /Contents value, so the same instance can render twice.
  orv::TovPDContents contents(&pdf.Document(), page->GetDictionary()->GetValue("Contents"), page);
  ASSERT_EQ(contents.GetContentStreamCount(), 1);
  // Stream indexes start at 0: with one stream, index 1 gives null.
  EXPECT_EQ(contents.GetContentStream(1), nullptr);
  RecordingDevice device;
  contents.Render(&device, 1, 72, 72, 0, nullptr, nullptr, false);
  EXPECT_EQ(contents.GetContentStream(0)->GetOperandCount(), 2) << "operands left at the end are held";
  device.Clear();
  // The second run logs the scale once with ctm 2 0 0 2 0 0, not compounded to 4 0 0 4, so the CTM
  // from the first run does not carry over.
  contents.Render(&device, 1, 72, 72, 0, nullptr, nullptr, false);
  EXPECT_THAT(device.LinesOf("UpdateCTM"), ElementsAre("UpdateCTM 2 0 0 2 0 0 ctm 2 0 0 2 0 0"));
}

}  // namespace
