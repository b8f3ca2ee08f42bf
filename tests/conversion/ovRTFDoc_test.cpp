/*
 * Drives TovRTFDoc through its writer calls and checks the RTF file that EndDoc leaves. Each test
 * uses the same scratch file and a FixedRandom(7) source, so the output can be compared byte for
 * byte. Finish ends the document, reads the file back and checks its structure. The calls follow
 * the writer's order: BeginDoc first, then paragraphs, lists, tables, sections and graphics, and
 * EndDoc last. The tests also cover what is dropped when that order is broken, and that the old
 * file is replaced only once the whole document is complete.
 */
#include "ovRTFDoc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iterator>

#include "Bitmap.h"
#include "Exception.h"
#include "FixedRandom.h"
#include "ovPngPicture.h"
#include "RtfStructureCheck.h"
#include "TestPaths.h"

namespace orv {
namespace {

// Records what would be opened, and whether the file was complete by then.
class RecordingOpener : public TShellOpener {
 public:
  // Reads the file at the moment of opening, so a test can compare it with the final file and see
  // it was complete by then.
  void Open(const std::string& fileName) override {
    opened.push_back(fileName);
    contentAtOpen = orvtest::ReadFile(fileName);
  }
  std::vector<std::string> opened;
  std::string contentAtOpen;
};

class RTFDocTest : public ::testing::Test {
 protected:
  std::filesystem::path file_ = orvtest::ScratchDir() / "out.rtf";
  TovRTFDoc doc_{nullptr, std::make_unique<orvtest::FixedRandom>(7)};

  void SetUp() override { doc_.SetFileName(file_.string()); }

  // A Letter page in points with one-inch margins, as the page loop sets it.
  void PointsPage() {
    doc_.SetMeasurementUnit(TovMeasurementUnit::muPoints);
    TovPageSettings& page = doc_.GetPageSettings();
    page.SetPaperSize(TovPaperSize::Custom);
    page.SetWidth(612);
    page.SetHeight(792);
    page.SetLeftMargin(72);
    page.SetRightMargin(72);
    page.SetTopMargin(72);
    page.SetBottomMargin(72);
  }

  void TimesFont() {
    TFont font;
    font.Name = "Times New Roman";
    font.Size = 12;
    font.Charset = 0;
    doc_.SetFont(font);
  }

  // Finishes the fixture's own writer.
  std::string Finish() { return Finish(doc_); }
  // EndDoc of a writer of the test's file; what it wrote, checked for soundness.
  std::string Finish(TovRTFDoc& doc) {
    doc.EndDoc();
    std::string rtf = orvtest::ReadFile(file_);
    EXPECT_RTF_SOUND(rtf);
    return rtf;
  }
};

// 612 × 792 points gives \paperw12240\paperh15840, and 72-point margins give 1440. Font size 12
// gives \fs24 in half-points. Line spacing 12 gives \sl-240, where the minus sign in RTF means
// exact spacing. \cf1 points at black, the one colour-table entry.
TEST_F(RTFDocTest, WorkedExampleIsWrittenExactly) {
  PointsPage();
  TimesFont();
  doc_.BeginDoc();
  TovTextFormatting& format = doc_.GetTextFormatting();
  format.SetLineSpacing(12);
  doc_.BeginParagraph("");
  doc_.WriteText(u"Hello", 0, 0);
  doc_.EndParagraph();
  EXPECT_EQ(Finish(),
            "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deftab0\r\n"
            "\r\n"
            "{\\fonttbl{\\f0\\fcharset0 Times New Roman;}}\r\n"
            "\r\n"
            "{\\colortbl;\\red0\\green0\\blue0;}\r\n"
            "\r\n"
            "\\paperw12240\\paperh15840\\margl1440\\margr1440\\margt1440\\margb1440\\headery0\\footery0\\nouicompat"
            "\\lnbrkrule\\paperw12240\\paperh15840\r\n"
            " \\sectd{\\dntblnsbdb\\pgwsxn12240\\pghsxn15840\\marglsxn1440\\margrsxn1440\\margtsxn1440\\margbsxn1440"
            "\\headery0\\footery0\\sectdefaultcl\r\n"
            "\r\n"
            "{\\pard\\ql\\fi0\\li0\\ri0\\sb0\\sl-240\\slmult0\\f0\\cf1\\fs24\\b0\\i0 \\expndtw0 Hello\\par}\r\n"
            "\\sect\r\n"
            "}}");
}

TEST_F(RTFDocTest, EmptyPageStillWritesAWholeDocument) {
  doc_.BeginDoc();
  // The page number is 1 while the document is open and falls back to 0 after EndDoc.
  EXPECT_EQ(doc_.PageNumber(), 1);
  std::string rtf = Finish();
  EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
  EXPECT_NE(rtf.find(" \\sectd{"), std::string::npos);
  // The last nine characters, "\sect", CR, LF and "}}", close the single section and the document.
  EXPECT_EQ(rtf.substr(rtf.size() - 9), "\\sect\r\n}}");
  EXPECT_EQ(doc_.PageNumber(), 0);
}

TEST_F(RTFDocTest, RunsGoToTheCurrentParagraphOnly) {
  TimesFont();
  doc_.BeginDoc();
  // Before any BeginParagraph the run has nowhere to go and is lost.
  doc_.WriteText(u"dropped", 0, 0);  // no paragraph yet
  doc_.BeginParagraph("");
  doc_.WriteText(u"first", 0, 0);
  doc_.EndParagraph();
  // A run after EndParagraph is appended to that paragraph, before its \par, with its own font
  // codes repeated.
  doc_.WriteText(u"-late", 0, 0);  // joins the paragraph just ended
  doc_.EndParagraph();              // nothing left to place
  doc_.BeginParagraph("");
  doc_.WriteText(u"never ended", 0, 0);
  // Beginning a new paragraph discards the one left open, together with its text.
  doc_.BeginParagraph("");
  doc_.WriteText(u"second", 0, 0);
  doc_.EndParagraph();
  std::string rtf = Finish();
  EXPECT_EQ(rtf.find("dropped"), std::string::npos);
  EXPECT_EQ(rtf.find("never ended"), std::string::npos);
  EXPECT_NE(rtf.find(" first\\f0\\cf1\\fs24\\b0\\i0 \\expndtw0 -late\\par}"), std::string::npos) << rtf;
  size_t paragraphs = 0;
  for (size_t at = rtf.find("{\\pard"); at != std::string::npos; at = rtf.find("{\\pard", at + 1)) ++paragraphs;
  EXPECT_EQ(paragraphs, 2u);
}

TEST_F(RTFDocTest, ContentBeforeBeginDocIsDropped) {
  // Before BeginDoc there is no state stack, so saving returns -1.
  EXPECT_EQ(doc_.SaveEngineState(), -1);
  doc_.BeginParagraph("");
  doc_.WriteText(u"early", 0, 0);
  doc_.BeginDoc();
  EXPECT_EQ(Finish().find("early"), std::string::npos);
}

TEST_F(RTFDocTest, EveryLaterPageOpensAPageSection) {
  PointsPage();
  doc_.BeginDoc();
  // The orientation is changed before the first NewPage, so only the later page sections are
  // landscape, with width and height swapped: \paperw15840\paperh12240 followed by \lndscpsxn.
  doc_.GetPageSettings().SetOrientation(TPrinterOrientation::poLandscape);
  // NewPage returns 0; after two calls the document has three pages and three " \sectd{" groups.
  EXPECT_EQ(doc_.NewPage(), 0);
  doc_.NewPage();
  EXPECT_EQ(doc_.PageCount(), 3);
  std::string rtf = Finish();
  size_t sections = 0;
  for (size_t at = rtf.find(" \\sectd{"); at != std::string::npos; at = rtf.find(" \\sectd{", at + 1)) ++sections;
  EXPECT_EQ(sections, 3u);
  EXPECT_NE(rtf.find("\\paperw15840\\paperh12240\r\n \\sectd{\\lndscpsxn"), std::string::npos);
}

TEST_F(RTFDocTest, ColumnSectionsAndBreaksScaleToPixels) {
  PointsPage();
  doc_.BeginDoc();
  std::vector<TovSectionColumn> columns = {{18, 225}, {0, 225}};
  doc_.BeginSection(2, 40, columns);
  doc_.NewColumn();
  std::string rtf = Finish();
  // Column values times twenty: an 18-point gap gives \colsr360 and a 225-point width gives
  // \colw4500. The margins repeat after the first column.
  EXPECT_NE(rtf.find("\\sectd\\sbknone{\\cols2\\colno1\\colsr360\\colw4500\\marglsxn1440\\margrsxn1440\\colno2"),
            std::string::npos)
      << rtf;
  // NewColumn writes \column, which comes just before the section is closed.
  EXPECT_NE(rtf.find("\\column \r\n\\sect"), std::string::npos);
}

TEST_F(RTFDocTest, RunsCarryFontColourAndScaledSpacingAndTab) {
  PointsPage();
  doc_.BeginDoc();
  TFont font;
  font.Name = "Arial";
  font.Size = 9;
  font.Color = clRed;
  font.Style = fsItalic;
  doc_.SetFont(font);
  doc_.BeginParagraph("");
  doc_.WriteText(u"a", 1.5, 36);
  doc_.EndParagraph();
  std::string rtf = Finish();
  // No charset was set on this font, so no \fcharset appears in its table entry.
  EXPECT_NE(rtf.find("{\\f0 Arial;}"), std::string::npos);
  EXPECT_NE(rtf.find("\\red255\\green0\\blue0;"), std::string::npos);
  // Size 9 gives \fs18, spacing 1.5 gives \expndtw30, and a 36-point tab gives \tx720 followed by
  // \tab. Italic is switched on with "\i " while bold stays \b0.
  EXPECT_NE(rtf.find("\\f0\\cf1\\fs18\\b0 \\i \\expndtw30 \\tx720\\tab a"), std::string::npos) << rtf;
}

TEST_F(RTFDocTest, ListsMarkTheirParagraphsUntilEndList) {
  doc_.BeginDoc();
  TFont symbol;
  symbol.Name = "Symbol";
  symbol.Charset = kSymbolCharset;
  // Each list added returns its index, and each becomes the current list; paragraphs are marked
  // \ls with that index plus one.
  EXPECT_EQ(doc_.AddBulletedList(symbol, u'\u2022', 0, 0, 1), 0);
  doc_.BeginParagraph("");
  doc_.WriteText(u"bullet", 0, 0);
  doc_.EndParagraph();
  EXPECT_EQ(doc_.AddNumberedList(0, 0, 0, 1), 1);
  doc_.BeginParagraph("");
  doc_.EndParagraph();
  doc_.EndList();
  doc_.BeginParagraph("");
  doc_.EndParagraph();
  // Selecting list 0 again marks later paragraphs \ls1, so \ls1 occurs twice: its first and last
  // positions differ.
  doc_.SetCurrentList(0);
  doc_.BeginParagraph("");
  doc_.EndParagraph();
  std::string rtf = Finish();
  EXPECT_NE(rtf.find("{\\pard\\ls1\\ql"), std::string::npos);
  EXPECT_NE(rtf.find("{\\pard\\ls2\\ql"), std::string::npos);
  EXPECT_NE(rtf.find("{\\pard\\ql"), std::string::npos) << "a paragraph after EndList";
  EXPECT_NE(rtf.rfind("{\\pard\\ls1\\ql"), rtf.find("{\\pard\\ls1\\ql"));
}

TEST_F(RTFDocTest, TablesThroughTheWriter) {
  PointsPage();
  doc_.BeginDoc();
  // Without a table, AddRow returns 1001 and adds nothing.
  EXPECT_EQ(doc_.AddRow(10), 1001) << "no table begun";
  EXPECT_EQ(doc_.BeginTable(2, 72, 200), 0);
  doc_.SetBrush(TBrush{clAqua, TBrushStyle::bsSolid});
  EXPECT_EQ(doc_.AddRow(20), 0);
  doc_.SetCellRight(0, 172);
  doc_.SetCellRight(1, 272);
  // The table has two cells, so index 2 is out of range and throws.
  EXPECT_THROW(doc_.SetCellRight(2, 300), EListError);
  doc_.GetTableSettings().VAlignment = TovVAlignment::vaCenter;
  doc_.GetTableSettings().HAlignment = 2;
  doc_.BeginCellParagraph(1, "");
  doc_.WriteText(u"cell", 0, 0);
  doc_.EndParagraph();
  // Gets \trrh-15, while the 20-point row gets \trrh-400; both rows start at \trleft1440, from the
  // table's left edge of 72.
  EXPECT_EQ(doc_.AddAutoHeightRow(), 0);
  doc_.EndTable();
  std::string rtf = Finish();
  EXPECT_NE(rtf.find("\\trrh-400\\trleft1440"), std::string::npos);
  EXPECT_NE(rtf.find("\\trrh-15\\trleft1440"), std::string::npos);
  // Alignment set after the row is still written with cell 1: vaCenter gives \clvertalc and
  // HAlignment 2 gives \qc, before its right edge 272, which becomes \cellx5440.
  EXPECT_NE(rtf.find("\\clvertalc\\qc\\cellx5440"), std::string::npos) << rtf;
  // A solid brush gives full shading (\clshdng10000) in the brush colour, which is also added to
  // the colour table.
  EXPECT_NE(rtf.find("\\clshdng10000\\clcfpat"), std::string::npos);
  EXPECT_NE(rtf.find("\\red0\\green255\\blue255;"), std::string::npos)
      << "the shading colour is in the colour table";
}

TEST_F(RTFDocTest, NewPageDropsAnOpenTable) {
  doc_.BeginDoc();
  doc_.BeginTable(1, 0, 100);
  doc_.AddRow(10);
  // NewPage drops the unfinished table, so no \trowd is written and SetCellRight has no table to
  // throw on.
  doc_.NewPage();
  doc_.SetCellRight(0, 50);  // no table any more: ignored
  doc_.BeginParagraph("");
  doc_.WriteText(u"after", 0, 0);
  doc_.EndParagraph();
  std::string rtf = Finish();
  EXPECT_EQ(rtf.find("\\trowd"), std::string::npos);
  EXPECT_NE(rtf.find("{\\pard\\ql"), std::string::npos);
}

TEST_F(RTFDocTest, HeaderAndFooterBands) {
  doc_.BeginDoc();
  doc_.BeginHeader();
  doc_.BeginParagraph("");
  doc_.EndParagraph();
  doc_.EndHeader();
  doc_.BeginFooter();
  doc_.NewColumn();
  doc_.EndFooter();
  std::string rtf = Finish();
  EXPECT_NE(rtf.find("{\\header\r\n{\\pard"), std::string::npos);
  // Any call made inside a band, even a column break, goes into that band's group.
  EXPECT_NE(rtf.find("{\\footer\\column \r\n}"), std::string::npos);
}

TEST_F(RTFDocTest, EngineStatesSaveAndRestore) {
  doc_.BeginDoc();
  doc_.GetFont().Name = "Saved";
  doc_.GetTextEffects().TextRise = TovTextRise::trSuperscript;
  // SaveEngineState returns the index of the saved state; -1 means the latest.
  EXPECT_EQ(doc_.SaveEngineState(), 0);
  doc_.GetFont().Name = "Changed";
  doc_.GetTextEffects().TextRise = TovTextRise::trNormal;
  EXPECT_THROW(doc_.RestoreEngineState(-2), EInvalidEngineState);
  // Neither -2 nor an index past the last saved state is accepted, and a failed restore changes
  // nothing.
  EXPECT_THROW(doc_.RestoreEngineState(1), EInvalidEngineState);
  EXPECT_EQ(doc_.GetFont().Name, "Changed") << "nothing restored";
  doc_.RestoreEngineState(-1);
  EXPECT_EQ(doc_.GetFont().Name, "Saved");
  EXPECT_EQ(doc_.GetTextEffects().TextRise, TovTextRise::trSuperscript);
  doc_.ClearEngineStates();
  // Once the states are cleared, even the latest is gone, and a different exception type is
  // raised.
  EXPECT_THROW(doc_.RestoreEngineState(-1), EListError);
  Finish();
}

TEST_F(RTFDocTest, OpensTheClosedFileOnlyWhenAsked) {
  auto opener = std::make_shared<RecordingOpener>();
  doc_.SetShellOpener(opener);
  doc_.BeginDoc();
  Finish();
  // A shell opener alone does nothing: the file is opened only with SetOpenAfterCreate(true).
  EXPECT_TRUE(opener->opened.empty());
  TovRTFDoc second(nullptr, std::make_unique<orvtest::FixedRandom>(7));
  second.SetShellOpener(opener);
  second.SetFileName(file_.string());
  second.SetOpenAfterCreate(true);
  second.BeginDoc();
  second.EndDoc();
  ASSERT_EQ(opener->opened, std::vector<std::string>{file_.string()});
  EXPECT_EQ(opener->contentAtOpen, orvtest::ReadFile(file_)) << "the file is complete when it is opened";
}

TEST_F(RTFDocTest, UnwritableFileFailsInBeginDoc) {
  const std::filesystem::path scratch = orvtest::ScratchDir();
  const std::filesystem::path folder = scratch / "empty-folder.rtf";
  std::filesystem::create_directories(folder);
  // A missing parent folder and a name taken by a folder both fail in BeginDoc with "Cannot create
  // file".
  const std::filesystem::path names[] = {scratch / "missing" / "out.rtf", folder};
  for (const std::filesystem::path& name : names) {
    doc_.SetFileName(name.string());
    try {
      doc_.BeginDoc();
      ADD_FAILURE() << "BeginDoc should raise for " << name;
    } catch (const TException& error) {
      EXPECT_NE(error.Message().find("Cannot create file"), std::string::npos) << name;
    }
  }
  EXPECT_TRUE(std::filesystem::is_directory(folder)) << "an empty folder of the name is kept";
}

// The file that was there stays whole until EndDoc has the new document,
// and a writer that never reaches EndDoc leaves it as it was.
TEST_F(RTFDocTest, ExistingFileIsReplacedOnlyByTheWholeDocument) {
  const std::string previous(100000, 'x');
  orvtest::WriteFile(file_, previous);
  {
    // Built without a random source; it goes out of scope after BeginDoc without EndDoc, and the
    // old file must stay as it was.
    TovRTFDoc abandoned(nullptr);
    abandoned.SetFileName(file_.string());
    abandoned.BeginDoc();
    abandoned.BeginParagraph("");
  }
  EXPECT_EQ(orvtest::ReadFile(file_), previous) << "a conversion that ends early";
  doc_.BeginDoc();
  EXPECT_EQ(orvtest::ReadFile(file_), previous) << "kept until EndDoc";
  EXPECT_EQ(Finish().find("xxxx"), std::string::npos);
  // Exactly one entry remains in the scratch folder, so nothing written on the way is left beside
  // the document.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file_.parent_path()),
                          std::filesystem::directory_iterator()),
            1)
      << "nothing but the document is left in its folder";
}

TEST_F(RTFDocTest, SameSeedGivesTheSameDocument) {
  auto write = [&](const std::filesystem::path& path) {
    // Both documents use seed 42 and two lists, so identical bytes show the list ids come only
    // from the seed.
    TovRTFDoc doc(nullptr, std::make_unique<TSeededRandom>(42));
    doc.SetFileName(path.string());
    doc.BeginDoc();
    doc.AddNumberedList(0, 0, 0, 1);
    doc.AddNumberedList(4, 0, 0, 1);
    doc.EndDoc();
    return orvtest::ReadFile(path);
  };
  std::string first = write(orvtest::ScratchDir() / "a.rtf");
  EXPECT_EQ(first, write(orvtest::ScratchDir() / "b.rtf"));
  EXPECT_RTF_SOUND(first);
}

TEST_F(RTFDocTest, BookmarkedRunsRegisterTheirNameAndKeepItWhole) {
  doc_.BeginDoc();
  doc_.BeginParagraph("");
  EXPECT_EQ(doc_.WriteBookmarkedText(u"target", u"sect\u0101on", 0, 0), 0);
  doc_.EndParagraph();
  EXPECT_GE(doc_.GetBookmarkManager().Count(), 1);
  std::string rtf = Finish();
  EXPECT_NE(rtf.find("{\\bkmkstart sect\\u257?on}target{\\bkmkend sect\\u257?on}"), std::string::npos) << rtf;
}

TEST_F(RTFDocTest, EndDocWithoutBeginDocRaises) { EXPECT_THROW(doc_.EndDoc(), TException); }

TEST_F(RTFDocTest, WriterDefaults) {
  EXPECT_EQ(doc_.DefaultExtension(), "rtf");
  EXPECT_EQ(doc_.GetImageSettings().OutputImageFormat, TovOutputImageFormat::ifPNG);
  EXPECT_TRUE(doc_.GetImageSettings().NativeSize);
  EXPECT_FALSE(doc_.GetImageSettings().KeepAspect);
  EXPECT_EQ(doc_.PageNumber(), 0);
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// Pictures, shapes and text boxes handed to the writer interface.
class RTFDocGraphicsTest : public RTFDocTest {
 protected:
  // A blank 8 × 8 bitmap at 24 bits per pixel.
  static TBitmap Square() {
    TBitmap bitmap(8, 8, TPixelFormat::pf24bit);
    return bitmap;
  }
  static void WriteParagraph(TovRTFDoc& doc, const std::u16string& text) {
    doc.BeginParagraph("");
    doc.WriteText(text, 0, 0);
    doc.EndParagraph();
  }
  static size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
  }
};

TEST_F(RTFDocGraphicsTest, OnePicturePerRectangleAndPage) {
  // Before BeginDoc the image is not kept, and -1 stands for no index.
  EXPECT_EQ(doc_.AddImage(Square()), -1) << "nothing is kept before the document begins";
  doc_.BeginDoc();
  doc_.StretchDrawImage({10, 10, 50, 50}, Square());
  // Drawing twice into the same rectangle on the same page leaves one picture. The new page and
  // the drawing of stored image 0 into another rectangle each add one, so three in all.
  doc_.StretchDrawImage({10, 10, 50, 50}, Square());
  doc_.NewPage();
  doc_.StretchDrawImage({10, 10, 50, 50}, Square());
  doc_.StretchDrawImageIndex({60, 60, 90, 90}, 0);
  std::string rtf = Finish();
  EXPECT_EQ(Count(rtf, "\\pict"), 3u);
}

// Pictures handed over are packed as their PNG where the document writes
// them as one; what it writes is the same.
TEST_F(RTFDocGraphicsTest, PackedPicturesWriteAsTheirBitmaps) {
  TBitmap square = Square();
  square.FillRect(2, 2, 6, 6, 0x00336699);
  std::string written[2];
  for (bool packed : {false, true}) {
    TovRTFDoc doc(nullptr, std::make_unique<orvtest::FixedRandom>(7));
    doc.SetFileName(file_.string());
    doc.BeginDoc();
    std::unique_ptr<TGraphic> picture = square.Clone();
    if (packed) {
      picture = doc.PackPicture(std::move(picture));
      EXPECT_NE(dynamic_cast<TovPngPicture*>(picture.get()), nullptr);
    }
    doc.StretchDrawPicture({10, 10, 50, 50}, std::move(picture), TovPictureCover::Opaque);
    doc.EndDoc();
    // Indexed by the bool: 0 for the bitmap as given, 1 for the packed one.
    written[packed] = orvtest::ReadFile(file_);
  }
  EXPECT_EQ(written[1], written[0]);

  const TBitmap wide(4, 4, TPixelFormat::pf32bit);
  std::unique_ptr<TGraphic> kept = doc_.PackPicture(wide.Clone());
  // A 32-bit bitmap is not packed and comes back as the bitmap.
  EXPECT_NE(dynamic_cast<TBitmap*>(kept.get()), nullptr) << "a PNG would lose the fourth byte";
  EXPECT_EQ(doc_.PackPicture(nullptr), nullptr);
  doc_.GetImageSettings().OutputImageFormat = TovOutputImageFormat::ifJPEG;
  kept = doc_.PackPicture(square.Clone());
  // With JPEG output the 24-bit square also stays a bitmap.
  EXPECT_NE(dynamic_cast<TBitmap*>(kept.get()), nullptr) << "written as JPEG: kept as pixels";
}

TEST_F(RTFDocGraphicsTest, ShapesAndTextBoxesReachTheDocument) {
  doc_.BeginDoc();
  doc_.SetBrush(TBrush{clYellow, TBrushStyle::bsSolid});
  doc_.DrawRectangle(true, 10, 10, 100, 60);
  doc_.DrawLine(10, 80, 200, 80);
  doc_.BeginTextBox({10, 100, 200, 150}, 0, 0);
  doc_.BeginParagraph("");
  doc_.WriteText(u"Boxed text", 0, 0);
  doc_.EndParagraph();
  doc_.EndTextBox();
  doc_.BeginParagraph("");
  doc_.WriteText(u"Body text", 0, 0);
  doc_.EndParagraph();
  std::string rtf = Finish();
  // One \shpinst for each of the rectangle, the line and the text box.
  EXPECT_EQ(Count(rtf, "\\shpinst"), 3u);
  size_t box = rtf.find("Boxed text");
  size_t body = rtf.find("Body text");
  ASSERT_NE(box, std::string::npos);
  ASSERT_NE(body, std::string::npos);
  EXPECT_LT(box, body) << "the box's paragraph stays inside the box, before the body text";
}

// A paragraph ended into a table or text box that is then dropped unplaced
// (a new page, or a second one begun over it) goes with it: later runs have
// no paragraph until the next BeginParagraph.
TEST_F(RTFDocGraphicsTest, RunsAfterADroppedHolderOfTheirParagraphAreDropped) {
  struct Case {
    std::function<void(TovRTFDoc&)> endInHolder;
    std::function<void(TovRTFDoc&)> drop;
    const char* why;
  };
  auto inCell = [](TovRTFDoc& doc) {
    doc.BeginTable(1, 0, 100);
    doc.AddRow(10);
    doc.BeginCellParagraph(0, "");
    doc.WriteText(u"held", 0, 0);
    doc.EndParagraph();
  };
  auto inBox = [](TovRTFDoc& doc) {
    doc.BeginTextBox({10, 10, 100, 50}, 0, 0);
    doc.BeginParagraph("");
    doc.WriteText(u"held", 0, 0);
    doc.EndParagraph();
  };
  // Each case ends a paragraph inside a holder and then drops the holder, either with a new page
  // or by beginning a second one over it.
  const Case cases[] = {
      {inCell, [](TovRTFDoc& doc) { doc.NewPage(); }, "table cell, then a new page"},
      {inBox, [](TovRTFDoc& doc) { doc.NewPage(); }, "text box, then a new page"},
      {inCell,
       [](TovRTFDoc& doc) {
         doc.BeginTable(1, 0, 100);
         doc.EndTable();
       },
       "table cell, then another table"},
      {inBox,
       [](TovRTFDoc& doc) {
         doc.BeginTextBox({0, 0, 10, 10}, 0, 0);
         doc.EndTextBox();
       },
       "text box, then another box"},
  };
  for (const Case& c : cases) {
    TovRTFDoc doc(nullptr, std::make_unique<orvtest::FixedRandom>(7));
    doc.SetFileName(file_.string());
    doc.BeginDoc();
    c.endInHolder(doc);
    c.drop(doc);
    // Written after the drop, with no paragraph begun, so it must vanish; the paragraph that
    // follows must still be written.
    doc.WriteText(u"late", 0, 0);
    WriteParagraph(doc, u"after");
    const std::string rtf = Finish(doc);
    EXPECT_EQ(rtf.find("held"), std::string::npos) << c.why;
    EXPECT_EQ(rtf.find("late"), std::string::npos) << c.why;
    EXPECT_NE(rtf.find(" after\\par}"), std::string::npos) << c.why << "\n" << rtf;
  }
}

// Each BeginDoc starts an empty document: what an earlier one drew, its
// pictures included, is not written again, and the pictures it kept live as
// long as the elements that show them.
TEST_F(RTFDocGraphicsTest, EachBeginDocStartsAnEmptyDocument) {
  struct Case {
    bool endFirst;
    const char* why;
  };
  const Case cases[] = {
      {true, "BeginDoc ... EndDoc twice"},
      {false, "a second BeginDoc before the first EndDoc"},
  };
  // The first document is either finished or simply followed by a second BeginDoc. Either way the
  // second file must hold one document, one picture and only the second text.
  for (const Case& c : cases) {
    TovRTFDoc doc(nullptr, std::make_unique<orvtest::FixedRandom>(7));
    doc.SetFileName(file_.string());
    doc.BeginDoc();
    doc.StretchDrawImage({10, 10, 50, 50}, Square());
    WriteParagraph(doc, u"first");
    if (c.endFirst) {
      EXPECT_EQ(Count(Finish(doc), "\\pict"), 1u) << c.why;
    }
    doc.BeginDoc();
    doc.StretchDrawImage({20, 20, 60, 60}, Square());
    WriteParagraph(doc, u"second");
    const std::string rtf = Finish(doc);
    EXPECT_EQ(rtf.find("first"), std::string::npos) << c.why;
    EXPECT_NE(rtf.find("second"), std::string::npos) << c.why;
    EXPECT_EQ(Count(rtf, "\\pict"), 1u) << c.why;
    EXPECT_EQ(Count(rtf, "{\\rtf1"), 1u) << c.why;
  }
}

}  // namespace
}  // namespace orv
