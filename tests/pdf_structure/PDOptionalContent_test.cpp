#include "PDOptionalContent.h"

#include <gtest/gtest.h>

#include <string>

#include "DocumentFixture.h"
#include "PDBaseDoc.h"
#include "PDCatalog.h"
#include "PDDictionary.h"
#include "PDDocument.h"

using namespace orv;

namespace {

std::string Obj(int number, const std::string& body) {
  return std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
}

// An /OC dictionary written inline is freed after its operator, and the
// next one may take its address: each is judged for what it holds, never
// from an answer kept for the address. Rewriting one dictionary in place,
// alternately naming the hidden group and the shown one, is that case
// whatever the allocator does.
TEST(PDOptionalContent, AnInlineEntryIsJudgedForWhatItHolds) {
  auto document = docfix::LoadDocument(docfix::PdfFromObjects(
      Obj(1, "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [5 0 R 6 0 R] /D << /OFF [5 0 R] >> >> >>") +
      Obj(2, "<< /Type /Pages /Kids [] /Count 0 >>") + Obj(5, "<< /Type /OCG /Name (Hidden) >>") +
      Obj(6, "<< /Type /OCG /Name (Shown) >>") + Obj(7, "<< /Type /OCMD /OCGs [5 0 R] >>") +
      Obj(8, "<< /Type /OCMD /OCGs [6 0 R] >>")));
  ASSERT_NE(document, nullptr);
  auto* hides = static_cast<TovPDDictionary*>(document->GetBaseDoc()->FetchObject(7));
  auto* shows = static_cast<TovPDDictionary*>(document->GetBaseDoc()->FetchObject(8));
  ASSERT_TRUE(hides && hides->IsDictionary() && shows && shows->IsDictionary());
  const TovPDOptionalContent& content = document->GetCatalog()->GetOptionalContent();
  TovPDDictionary marked(document->GetBaseDoc());
  marked.SetValue("Type", hides->GetValueCopy("Type"));
  for (int i = 0; i < 4; ++i) {
    const bool hidden = i % 2 == 0;
    marked.SetValue("OCGs", (hidden ? hides : shows)->GetValueCopy("OCGs"));
    EXPECT_EQ(content.IsHidden(&marked, TovOCEntryOwner::Operator), hidden) << "dictionary " << i;
  }
  EXPECT_TRUE(content.IsHidden(hides));
  EXPECT_FALSE(content.IsHidden(shows));
}

}  // namespace
