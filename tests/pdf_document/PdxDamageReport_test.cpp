/*
 * Checks the damage tally. It covers counts per kind, the fixed order and wording of the summary
 * text, counts held at limits::kMaxDamageCount with a flag that more came, and the difference
 * between a report and an earlier copy of it. It also checks that a document's structure records
 * into the document's own report, and that Reset clears that report without breaking the link.
 */
#include "PdxDamageReport.h"

#include <gtest/gtest.h>

#include "Limits.h"
#include "PdxDocument.h"

namespace orv::pdx {
namespace {

// JBIG2 is recorded first but printed last, so the text follows an order of its own rather than
// the order of recording. Kinds never recorded, such as FaxPicture here, are left out.
TEST(PdxDamageReport, TextNamesEachKindSeenWithItsCount) {
  TPDFDamageReport report;
  EXPECT_TRUE(report.Empty());
  EXPECT_EQ(report.Text(), "");
  report.Record(TPDFDamageKind::Jbig2Picture);
  report.Record(TPDFDamageKind::JpegPicture);
  report.Record(TPDFDamageKind::JpegPicture);
  EXPECT_FALSE(report.Empty());
  EXPECT_EQ(report.Count(TPDFDamageKind::JpegPicture), 2u);
  EXPECT_EQ(report.Count(TPDFDamageKind::FaxPicture), 0u);
  EXPECT_EQ(report.Text(), "Damaged data skipped: JPEG pictures left out 2, JBIG2 pictures cut short 1");
}

TEST(PdxDamageReport, CountsStopAtTheCapAndSayThereWasMore) {
  TPDFDamageReport report;
  // Records exactly limits::kMaxDamageCount times, so the count reaches the cap without passing
  // it.
  for (uint32_t n = 0; n < limits::kMaxDamageCount; ++n) report.Record(TPDFDamageKind::FaxPicture);
  EXPECT_EQ(report.Count(TPDFDamageKind::FaxPicture), limits::kMaxDamageCount);
  EXPECT_FALSE(report.Capped(TPDFDamageKind::FaxPicture)) << "exactly at the cap nothing went uncounted";
  // This copy is taken at the cap, before the two extra records, so Since can later be asked about
  // what came after it.
  const TPDFDamageReport atCap = report;
  report.Record(TPDFDamageKind::FaxPicture);
  report.Record(TPDFDamageKind::FaxPicture);
  EXPECT_EQ(report.Count(TPDFDamageKind::FaxPicture), limits::kMaxDamageCount);
  EXPECT_TRUE(report.Capped(TPDFDamageKind::FaxPicture));
  EXPECT_EQ(report.Text(), "Damaged data skipped: fax pictures cut short " +
                               std::to_string(limits::kMaxDamageCount) + " or more");
  // What came after the cap is damage all the same, of unknown count.
  const TPDFDamageReport since = report.Since(atCap);
  // Both counts stand at the cap, so the difference of counts alone would be zero; the cap flag
  // carries over instead, and the text reports at least one.
  EXPECT_TRUE(since.Capped(TPDFDamageKind::FaxPicture));
  EXPECT_EQ(since.Text(), "Damaged data skipped: fax pictures cut short 1 or more");
  // A report taken from itself is empty, even when it is capped.
  EXPECT_TRUE(report.Since(report).Empty());
}

TEST(PdxDamageReport, SinceCountsOnlyTheNewDamage) {
  TPDFDamageReport report;
  report.Record(TPDFDamageKind::PictureNotDrawn);
  // A copy, not a reference: later records change only `report`, so Since sees one new
  // PictureNotDrawn.
  const TPDFDamageReport earlier = report;
  report.Record(TPDFDamageKind::PictureNotDrawn);
  report.Record(TPDFDamageKind::InlineImageNumber);
  const TPDFDamageReport since = report.Since(earlier);
  EXPECT_EQ(since.Count(TPDFDamageKind::PictureNotDrawn), 1u);
  EXPECT_EQ(since.Count(TPDFDamageKind::InlineImageNumber), 1u);
  EXPECT_TRUE(report.Since(report).Empty());
}

TEST(PdxDamageReport, TheDocumentOwnsOneReportThatItsStructureFillsAndAReopenClears) {
  TPDFDocument document;
  // ASSERT stops the test here if the pointer is wrong, because the lines below write through it.
  ASSERT_EQ(document.Structure->Damage, &document.Damage);
  document.Structure->Damage->Record(TPDFDamageKind::JpegPicture);
  EXPECT_EQ(document.Damage.Count(TPDFDamageKind::JpegPicture), 1u);
  // Reset empties the report in place, so the structure's pointer checked below still aims at it.
  document.Reset();
  EXPECT_TRUE(document.Damage.Empty());
  EXPECT_EQ(document.Structure->Damage, &document.Damage);
}

}  // namespace
}  // namespace orv::pdx
