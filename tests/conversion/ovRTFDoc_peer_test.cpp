// Documents written through the writer interface, read back by LibreOffice.
#include "ovRTFDoc.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "CodePage1252.h"
#include "LibreOffice.h"
#include "RtfStructureCheck.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// Builds a font by value so each SetFont call below gets its own name, size, style and colour;
// style defaults to none and colour to black.
TFont MakeFont(const char* name, int size, TFontStyles style = 0, TColor color = clBlack) {
  TFont font;
  font.Name = name;
  font.Size = size;
  font.Style = style;
  font.Color = color;
  return font;
}

// One whole paragraph, with no extra spacing and no tab before the text.
void Paragraph(TovRTFDoc& doc, const std::u16string& text) {
  doc.BeginParagraph("");
  doc.WriteText(text, 0, 0);
  doc.EndParagraph();
}

// Page 1: mixed runs, lists, non-ASCII text. Page 2: two columns.
// Page 3: a bordered, shaded 2 × 2 table.
void WriteSample(const fs::path& file) {
  // A seeded random source, so the list ids written are the same on every run.
  TovRTFDoc doc(nullptr, std::make_unique<TSeededRandom>(1));
  doc.SetFileName(file.string());
  doc.SetMeasurementUnit(TovMeasurementUnit::muPoints);
  auto setPage = [&] {
    TovPageSettings& page = doc.GetPageSettings();
    // Custom size in points: 612 × 792 comes back from LibreOffice as the 12240 × 15840 page, and
    // each margin is read back at twenty times its value (72 becomes 1440, 54 becomes 1080, 36
    // becomes 720, 45 becomes 900).
    page.SetPaperSize(TovPaperSize::Custom);
    page.SetWidth(612);
    page.SetHeight(792);
    page.SetLeftMargin(72);
    page.SetRightMargin(54);
    page.SetTopMargin(36);
    page.SetBottomMargin(45);
  };
  setPage();
  doc.GetTextFormatting().SetLineSpacingSet(false);
  doc.BeginDoc();

  doc.BeginParagraph("");
  doc.SetFont(MakeFont("Times New Roman", 12));
  doc.WriteText(u"Plain ", 0, 0);
  doc.SetFont(MakeFont("Arial", 14, fsBold, clRed));
  doc.WriteText(u"BoldRed ", 0, 0);
  doc.SetFont(MakeFont("Courier New", 10, fsItalic | fsUnderline, clBlue));
  doc.WriteText(u"ItalicUnder", 0, 0);
  doc.EndParagraph();
  doc.SetFont(MakeFont("Times New Roman", 12));
  Paragraph(doc, u"caf\u00e9 \u20ac5 {a}\\b");

  doc.AddBulletedList(MakeFont("Symbol", 12), u'\u00b7', 0, 0, 1);
  Paragraph(doc, u"BulletOne");
  Paragraph(doc, u"BulletTwo");
  doc.EndList();
  doc.AddNumberedList(0, 0, 0, 1);
  Paragraph(doc, u"NumberOne");
  Paragraph(doc, u"NumberTwo");
  doc.EndList();
  Paragraph(doc, u"Between");
  // A second numbered list of the same kind, checked to start again at 1 rather than carry on to
  // 3.
  doc.AddNumberedList(0, 0, 0, 1);
  Paragraph(doc, u"SecondListOne");
  doc.EndList();
  // Kind 4 is read back as a lettered list (a., b.).
  doc.AddNumberedList(4, 0, 0, 1);
  Paragraph(doc, u"LetterOne");
  Paragraph(doc, u"LetterTwo");
  doc.EndList();

  doc.NewPage();
  // Two columns of 225 points, the first with an 18-point gap after it; this section is expected
  // to appear as <w:cols w:num="2">.
  std::vector<TovSectionColumn> columns = {{18, 225}, {0, 225}};
  doc.BeginSection(2, 40, columns);
  Paragraph(doc, u"LeftColumn");
  doc.NewColumn();
  Paragraph(doc, u"RightColumn");

  doc.NewPage();
  // The pen gives the cell borders that come back as w:val="single".
  doc.SetPen(TPen{clBlack, 1, TPenStyle::psSolid});
  doc.BeginTable(2, 72, 300);
  const char16_t* cells[2][2] = {{u"R1C1", u"R1C2"}, {u"R2C1", u"R2C2"}};
  for (int row = 0; row < 2; ++row) {
    // Row 1 is solid 0x00CCFFFF, which comes back as fill FFFFCC, so its bytes are read
    // blue-green-red. Row 2 is clear white, which must not be painted black.
    doc.SetBrush(TBrush{row == 0 ? TColor(0x00CCFFFF) : clWhite, row == 0 ? TBrushStyle::bsSolid : TBrushStyle::bsClear});
    doc.AddRow(24);
    // Right edges of the two cells are set for every row, since each AddRow starts a new row.
    doc.SetCellRight(0, 222);
    doc.SetCellRight(1, 372);
    for (int cell = 0; cell < 2; ++cell) {
      doc.BeginCellParagraph(cell, "");
      doc.WriteText(cells[row][cell], 0, 0);
      doc.EndParagraph();
    }
  }
  doc.EndTable();
  doc.EndDoc();
}

class RTFDocLibreOffice : public ::testing::Test {
 protected:
  // Runs once for the whole suite: it writes the sample, converts it twice and keeps the results
  // in statics. If a tool is missing it returns early with rtf_ still null, and SetUp then skips
  // every test.
  static void SetUpTestSuite() {
    if (!orvtest::HaveTool("soffice") || !orvtest::HaveTool("unzip")) return;
    dir_ = new fs::path(orvtest::ScratchDir());
    fs::path rtf = *dir_ / "sample.rtf";
    WriteSample(rtf);
    rtf_ = new std::string(orvtest::ReadFile(rtf));
    // Each conversion is given one input, so front() is its only output.
    const fs::path docx = orvtest::ConvertWithOffice({rtf}, "docx").front();
    const fs::path text = orvtest::ConvertWithOffice({rtf}, "txt:Text (encoded):UTF8").front();
    document_ = new std::string(orvtest::Run({"unzip", "-p", docx.string(), "word/document.xml"}).output);
    // text_ is set only when the conversion left a file, so SetUp can tell a failed conversion
    // from a skipped one.
    if (fs::exists(text)) text_ = new std::string(orvtest::ReadFile(text));
  }

  void SetUp() override {
    if (rtf_ == nullptr) GTEST_SKIP() << "LibreOffice or unzip missing";
    // Reaching here means the tools exist, so a missing text export is a failure, not a skip.
    ASSERT_NE(text_, nullptr) << "LibreOffice did not convert the document";
    ASSERT_FALSE(document_->empty());
  }

  static size_t Count(const std::string& haystack, const std::string& needle) {
    size_t count = 0;
    // Searching again from at + 1 counts overlapping matches too.
    for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++count;
    return count;
  }

  // The text of the runs of each table cell, in document order.
  static std::vector<std::string> CellTexts(const std::string& xml) {
    std::vector<std::string> cells;
    // For each <w:tc>, joins the text of every <w:t> element before its closing tag. A find that
    // runs off the end returns npos, which is above end and stops the inner loop.
    for (size_t cell = xml.find("<w:tc>"); cell != std::string::npos; cell = xml.find("<w:tc>", cell + 1)) {
      size_t end = xml.find("</w:tc>", cell);
      std::string text;
      for (size_t run = xml.find("<w:t", cell); run < end; run = xml.find("<w:t", run + 1)) {
        size_t open = xml.find('>', run);
        // "<w:t" also matches <w:tc>, <w:tr>, <w:tcPr> and the like; only <w:t> or <w:t followed
        // by attributes holds text.
        bool isText = xml.compare(run, 5, "<w:t>") == 0 || xml.compare(run, 5, "<w:t ") == 0;
        if (isText) text += xml.substr(open + 1, xml.find('<', open) - open - 1);
      }
      cells.push_back(text);
    }
    return cells;
  }

  // Allocated once in SetUpTestSuite, never freed, and shared by every test in the suite.
  static fs::path* dir_;
  static std::string* rtf_;
  static std::string* document_;
  static std::string* text_;
};

fs::path* RTFDocLibreOffice::dir_ = nullptr;
std::string* RTFDocLibreOffice::rtf_ = nullptr;
std::string* RTFDocLibreOffice::document_ = nullptr;
std::string* RTFDocLibreOffice::text_ = nullptr;

TEST_F(RTFDocLibreOffice, WrittenDocumentIsStructurallySound) { EXPECT_RTF_SOUND(*rtf_); }

TEST_F(RTFDocLibreOffice, TextReadsBackInOrder) {
  const char* expected[] = {"Plain BoldRed ItalicUnder", "café €5 {a}\\b", "BulletOne", "BulletTwo", "NumberOne",
                            "NumberTwo", "Between", "SecondListOne", "LetterOne", "LetterTwo", "LeftColumn",
                            "RightColumn", "R1C1", "R1C2", "R2C1", "R2C2"};
  // Each piece is searched for after the previous match, so the order is checked as well as the
  // presence.
  size_t at = 0;
  for (const char* piece : expected) {
    size_t found = text_->find(piece, at);
    ASSERT_NE(found, std::string::npos) << piece << " missing or out of order in:\n" << *text_;
    at = found + 1;
  }
}

TEST_F(RTFDocLibreOffice, ListLabelsNumberEachListOnItsOwn) {
  struct Case {
    const char* line;
    const char* why;
  } cases[] = {
      {"\u2022 BulletOne", "bullet label"},
      {"1. NumberOne", "first list starts at 1"},
      {"2. NumberTwo", "and counts on"},
      {"1. SecondListOne", "a second list restarts: its own \\listid"},
      {"a. LetterOne", "lettered list"},
      {"b. LetterTwo", "lettered list counts on"},
  };
  for (const Case& c : cases) EXPECT_NE(text_->find(c.line), std::string::npos) << c.why << "\n" << *text_;
  // The DOCX must carry list numbering properties, not only label text typed into the paragraph.
  EXPECT_NE(document_->find("w:numPr"), std::string::npos) << "bullets are real list items";
}

TEST_F(RTFDocLibreOffice, PageSizeMarginsAndPageSections) {
  EXPECT_NE(document_->find("<w:pgSz w:w=\"12240\" w:h=\"15840\""), std::string::npos) << *document_;
  EXPECT_NE(document_->find("w:top=\"720\""), std::string::npos);
  EXPECT_NE(document_->find("w:right=\"1080\""), std::string::npos);
  EXPECT_NE(document_->find("w:bottom=\"900\""), std::string::npos);
  EXPECT_NE(document_->find("w:left=\"1440\""), std::string::npos);
  // The document has three pages, so there must be at least three section properties.
  EXPECT_GE(Count(*document_, "<w:sectPr"), 3u) << "one section per page at least";
}

TEST_F(RTFDocLibreOffice, TwoColumnSection) {
  EXPECT_NE(document_->find("<w:cols w:num=\"2\""), std::string::npos) << *document_;
}

TEST_F(RTFDocLibreOffice, TableRowsCellsBordersAndShading) {
  EXPECT_EQ(Count(*document_, "<w:tr>"), 2u);
  EXPECT_EQ(CellTexts(*document_), (std::vector<std::string>{"R1C1", "R1C2", "R2C1", "R2C2"}));
  EXPECT_NE(document_->find("w:val=\"single\""), std::string::npos) << "cell borders";
  EXPECT_NE(document_->find("w:fill=\"FFFFCC\""), std::string::npos) << "shaded cells keep their colour";
  EXPECT_EQ(document_->find("w:fill=\"000000\""), std::string::npos) << "no cell painted black";
}

TEST_F(RTFDocLibreOffice, FontSizesAndStyles) {
  EXPECT_NE(document_->find("w:ascii=\"Arial\""), std::string::npos);
  EXPECT_NE(document_->find("w:ascii=\"Courier New\""), std::string::npos);
  // w:sz is in half-points: 14 points is 28, 10 points is 20.
  EXPECT_NE(document_->find("<w:sz w:val=\"28\"/>"), std::string::npos) << "14 points";
  EXPECT_NE(document_->find("<w:sz w:val=\"20\"/>"), std::string::npos) << "10 points";
  EXPECT_NE(document_->find("<w:b/>"), std::string::npos);
  EXPECT_NE(document_->find("<w:i/>"), std::string::npos);
  EXPECT_NE(document_->find("<w:u w:val=\"single\"/>"), std::string::npos);
  EXPECT_NE(document_->find("<w:color w:val=\"FF0000\"/>"), std::string::npos);
  EXPECT_NE(document_->find("<w:color w:val=\"0000FF\"/>"), std::string::npos);
}

}  // namespace
}  // namespace orv
