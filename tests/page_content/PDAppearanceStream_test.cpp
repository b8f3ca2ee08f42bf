/*
 * Tests TovPDAppearanceStream, which picks an annotation's normal appearance form and binds its
 * /Rect. It also renders pages into a recording device to check how annotations are drawn after
 * the content. Hidden ones, and those whose optional content group is off, are left out. Each
 * shown one is drawn in a saved state with its form box mapped onto its rectangle. Form nesting
 * through resources stops at limits::kMaxXObjectDepth.
 */
#include "PDAppearanceStream.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Limits.h"
#include "PDBaseDoc.h"
#include "PDForm.h"
#include "PDPage.h"
#include "PDResource.h"
#include "PageRunner.h"
#include "PdfFixture.h"

namespace {

using pctest::LoadedPdf;
using pctest::RecordingDevice;
using testing::ElementsAre;

// A page (object 3) with the given /Annots, page resources and extra objects
// from 5, and catalog entries.
std::string PdfWithAnnotations(const std::string& annots, const std::string& objects,
                               const std::string& content = "0 0 m 1 1 l S", const std::string& catalog = "") {
  // The page's /F1 font is there for the font-fallback test; {{xref}}, {{size}} and {{startxref}}
  // are left as placeholders for FillPdfTemplate, so objects can be added without counting bytes.
  const std::string text =
      "%PDF-1.4\n"
      "1 0 obj\n<< /Type /Catalog /Pages 2 0 R " + catalog + ">>\nendobj\n"
      "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
      "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Resources << /Font << /F1 << /Subtype "
      "/Type1 >> >> >> /Contents 4 0 R /Annots " + annots + " >>\nendobj\n"
      "4 0 obj\n<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream\nendobj\n" +
      objects + "{{xref}}trailer\n<< /Size {{size}} /Root 1 0 R >>\nstartxref\n{{startxref}}\n%%EOF\n";
  return orvtest::FillPdfTemplate(text);
}

// Every form has the box [0 0 1 1] and an empty stream, so the CTM recorded for it is exactly the
// mapping onto its rectangle. An empty extra gives a stream with no /Subtype.
std::string Form(int number, const std::string& extra = "/Subtype /Form") {
  return std::to_string(number) + " 0 obj\n<< " + extra + " /BBox [0 0 1 1] /Length 0 >>\nstream\n\nendstream\nendobj\n";
}

struct ChoiceCase {
  const char* annotation;
  const char* stateName;
  int expectedObject;  // 0: no form
  const char* why;
};

TEST(PDAppearanceStreamTest, ChoosesTheNormalAppearance) {
  // The state is chosen first by a given state name, then by /AS, then by falling back to /Off.
  const ChoiceCase cases[] = {
      {"<< /AP << /N << /On 5 0 R /Off 6 0 R >> >> /AS /Yes >>", "", 6, "an unknown state falls back to Off"},
      {"<< /AP << /N << /On 5 0 R /Off 6 0 R >> >> /AS /On >>", "", 5, "/AS picks the state"},
      {"<< /AP << /N << /On 5 0 R /Off 6 0 R >> >> /AS /Off >>", "On", 5, "a given state name wins over /AS"},
      {"<< /AP << /N << /On 5 0 R >> >> >>", "", 0, "no state and no Off"},
      {"<< /AP << /N 7 0 R >> >>", "", 7, "a stream without /Subtype is a form"},
      {"<< /AP << /D 5 0 R >> >>", "", 0, "no normal appearance"},
      {"<< /AP 5 0 R >>", "", 0, "/AP that is not a dictionary"},
  };
  // Objects 5, 6 and 7 are shared by every case; each case parses its own annotation dictionary.
  LoadedPdf pdf(PdfWithAnnotations("[]", Form(5) + Form(6) + Form(7, "")));
  for (const auto& c : cases) {
    auto annotation = pctest::ParseObjectIn(pdf.Document(), c.annotation);
    orv::TovPDAppearanceStream appearance(&pdf.Document(), c.stateName, annotation.get());
    orv::TovPDXObject* form = appearance.GetAppearanceForm();
    if (c.expectedObject == 0) {
      EXPECT_EQ(form, nullptr) << c.why;
      continue;
    }
    ASSERT_NE(form, nullptr) << c.why;
    EXPECT_EQ(form->GetKind(), orv::TovPDXObjectKind::Form) << c.why;
    EXPECT_EQ(form->GetObject(), pdf.Document().GetBaseDoc()->FetchObject(c.expectedObject)) << c.why;
    // A second call returns the same pointer, so the form is built once and kept.
    EXPECT_EQ(appearance.GetAppearanceForm(), form) << "made once";
  }
}

TEST(PDAppearanceStreamTest, RectIsBoundToTheArray) {
  LoadedPdf pdf(PdfWithAnnotations("[]", ""));
  // The second y, 50, exceeds the fourth, 20, so a normalised rectangle would have top 50; GetTop
  // giving 20 shows the array's order is kept.
  auto annotation = pctest::ParseObjectIn(pdf.Document(), "<< /Rect [10 50 30 20] >>");
  orv::TovPDAppearanceStream appearance(&pdf.Document(), "", annotation.get());
  ASSERT_NE(appearance.GetRect(), nullptr);
  EXPECT_EQ(appearance.GetRect()->GetTop(), 20) << "not normalised";
  auto noRect = pctest::ParseObjectIn(pdf.Document(), "<< /Rect 5 >>");
  // A /Rect that is not an array gives no rectangle.
  EXPECT_EQ(orv::TovPDAppearanceStream(&pdf.Document(), "", noRect.get()).GetRect(), nullptr);
}

// Records whether the appearance's resources could find the page's font.
class FontCheckingDevice : public RecordingDevice {
 public:
  void DrawForm(orv::TovPDState& state, orv::TovPDForm& form) override {
    RecordingDevice::DrawForm(state, form);
    orv::TovPDResource* resources = form.GetResources();
    // F1 exists only in the page's /Resources; the form's own /Resources is empty, so finding F1
    // shows the fallback to the page.
    fontFound = resources && resources->GetFont("F1") != nullptr;
  }
  bool fontFound = false;
};

TEST(PDAppearanceStreamTest, ShownAnnotationsAreDrawnAfterTheContentFittedToTheirRectangles) {
  // The first widget is shown. The second has /F 2, the Hidden flag. The third has no /AP, and the
  // last is a Text note with its own appearance.
  const std::string annots =
      "[<< /Subtype /Widget /Rect [10 50 30 20] /AP << /N 5 0 R >> >>"
      " << /Subtype /Widget /F 2 /Rect [0 0 5 5] /AP << /N 5 0 R >> >>"
      " << /Subtype /Widget /Rect [1 2 3 4] >>"
      " << /Subtype /Text /Rect [0 0 5 5] /AP << /N 5 0 R >> >>]";
  LoadedPdf pdf(PdfWithAnnotations(annots, Form(5, "/Subtype /Form /Resources << >>")));
  FontCheckingDevice device;
  pdf.Render(device);
  // Each in the page's own state, its box [0 0 1 1] scaled onto its rectangle.
  EXPECT_THAT(pctest::From(device.Lines(), "Stroke"),
              ElementsAre("Stroke m 0 0 l 1 1", "BeginAnnotation 1 box 0 0 200 100", "SaveState",
                          "UpdateCTM 20 0 0 30 10 20 ctm 20 0 0 30 10 20", "DrawForm ctm 20 0 0 30 10 20",
                          "RestoreState ctm 20 0 0 30 10 20", "BeginAnnotation 1 box 0 0 200 100", "SaveState",
                          "UpdateCTM 1 0 0 1 1 2 ctm 1 0 0 1 1 2", "RestoreState ctm 1 0 0 1 1 2",
                          "BeginAnnotation 1 box 0 0 200 100", "SaveState", "UpdateCTM 5 0 0 5 0 0 ctm 5 0 0 5 0 0",
                          "DrawForm ctm 5 0 0 5 0 0", "RestoreState ctm 5 0 0 5 0 0", "EndPage"))
      << "a hidden widget is left out; a widget without appearance draws no form; a note draws its own";
  EXPECT_TRUE(device.fontFound) << "an appearance without fonts uses the page's";
}

// Group 6 is off and group 7 on in the default configuration.
TEST(PDAppearanceStreamTest, AnnotationsTheOptionalContentConfigurationHidesAreLeftOut) {
  // Only the third annotation draws a form, at 3 0 0 3 2 2 for [2 2 5 5]. The first and fourth are
  // off through group 6. The second and fifth begin but draw nothing because form 8 carries group
  // 6.
  const std::string annots =
      "[<< /Subtype /Widget /Rect [0 0 5 5] /OC 6 0 R /AP << /N 5 0 R >> >>"
      " << /Subtype /Widget /Rect [1 1 5 5] /AP << /N 8 0 R >> >>"
      " << /Subtype /Widget /Rect [2 2 5 5] /OC 7 0 R /AP << /N 5 0 R >> >>"
      " << /Subtype /FreeText /Rect [0 0 5 5] /OC 6 0 R /AP << /N 5 0 R >> >>"
      " << /Subtype /FreeText /Rect [3 3 5 5] /AP << /N 8 0 R >> >>]";
  LoadedPdf pdf(PdfWithAnnotations(annots,
                                   Form(5) + "6 0 obj\n<< /Type /OCG /Name (off) >>\nendobj\n"
                                             "7 0 obj\n<< /Type /OCG /Name (on) >>\nendobj\n" +
                                       Form(8, "/Subtype /Form /OC 6 0 R"),
                                   "0 0 m 1 1 l S", "/OCProperties << /OCGs [6 0 R 7 0 R] /D << /OFF [6 0 R] >> >> "));
  RecordingDevice device;
  pdf.Render(device);
  EXPECT_THAT(pctest::Only(device.Lines(), {"BeginAnnotation", "DrawForm"}),
              ElementsAre("BeginAnnotation 1 box 0 0 200 100", "BeginAnnotation 1 box 0 0 200 100",
                          "DrawForm ctm 3 0 0 3 2 2", "BeginAnnotation 1 box 0 0 200 100"))
      << "an annotation whose group is off is left out, one whose appearance's group is off draws no form";
}

TEST(PDAppearanceStreamTest, FormNestingStopsAtTheDepthLimit) {
  // A form whose resources name the form itself.
  LoadedPdf pdf(PdfWithAnnotations(
      "[]", "5 0 obj\n<< /Subtype /Form /Resources << /XObject << /X 5 0 R >> >> /Length 0 >>\nstream\n\n"
            "endstream\nendobj\n",
      "/X Do"));
  // A standalone resource dictionary, with no parent, naming form 5 as X.
  auto dictionary = pctest::ParseObjectIn(pdf.Document(), "<< /XObject << /X 5 0 R >> >>");
  orv::TovPDResource page(&pdf.Document(), dictionary.get(), nullptr);
  int levels = 0;
  orv::TovPDResource* resources = &page;
  // Each pass follows X through the resources of the form just found, which name form 5 again. The
  // loop ends only when GetXObject refuses at the depth limit.
  while (auto* form = resources->GetXObject<orv::TovPDForm>("X")) {
    ++levels;
    resources = form->GetResources();
    ASSERT_NE(resources, nullptr);
  }
  EXPECT_EQ(levels, orv::limits::kMaxXObjectDepth + 1);
}

}  // namespace
