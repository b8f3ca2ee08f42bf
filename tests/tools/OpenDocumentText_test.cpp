// Reading LibreOffice's flat OpenDocument for the fidelity measure
// (support/OpenDocumentText.h).
#include "OpenDocumentText.h"

#include <gtest/gtest.h>

#include "WordMatch.h"

namespace {

// Wraps a body fragment in a flat document whose master page holds a running header. Every case
// therefore also shows that the header's words stay out of the body text. The fragment is pasted
// between the office:text tags as it stands.
std::string Document(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document><office:master-styles><style:master-page>"
         "<style:header><text:p>Running header</text:p></style:header></style:master-page></office:master-styles>"
         "<office:body><office:text>" +
         body + "</office:text></office:body></office:document>";
}

// Each case compares the words of the extracted body text, in order, with its expected list; why
// names the rule a failing case breaks.
TEST(OpenDocumentText, BodyTextPartsWordsWhereTheLayoutDoes) {
  struct {
    std::string body;
    std::vector<std::string> words;
    const char* why;
  } cases[] = {
      {"<text:h text:outline-level=\"1\">Title</text:h><text:p>First</text:p>", {"title", "first"},
       "headings and paragraphs end words"},
      {"<text:p>Hel<text:span text:style-name=\"T1\">lo</text:span></text:p>", {"hello"}, "a span inside a word"},
      {"<text:p>a<text:tab/>b<text:line-break/>c<text:s text:c=\"2\"/>d</text:p>", {"a", "b", "c", "d"},
       "tabs, breaks and spaces elements"},
      {"<text:p>Fish &amp;chips &#233;t&#xE9; &lt;x&gt;</text:p>", {"fish", "chips", "\xC3\xA9t\xC3\xA9", "x"},
       "entity and character references"},
      {"<text:p>Body</text:p><draw:frame><draw:text-box><text:p>Boxed</text:p></draw:text-box></draw:frame>",
       {"body", "boxed"}, "frames belong to the body; the header does not"},
      {"<!-- note --><text:p>Kept</text:p>", {"kept"}, "comments are skipped"},
      {"<text:p>Before<draw:frame><draw:image><office:binary-data>iVBORw0KGgo\nAAAA</office:binary-data>"
       "</draw:image></draw:frame> after</text:p>",
       {"before", "after"}, "a picture's base64 data is not text"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(orvtest::Words(orvtest::OpenDocumentBodyText(Document(c.body))), c.words) << c.why;
}

// The outer table has three rows: a header row of two cells, a row of three counted cells beside
// one covered cell, and a row that holds the nested table. The widest row has three cells, so the
// shape is 3x3; the table-column element adds no column.
TEST(OpenDocumentText, TableShapesCountRowsAndTheWidestRow) {
  const std::string row2 = "<table:table-row><table:table-cell/><table:table-cell/></table:table-row>";
  const std::string row3 =
      "<table:table-row><table:table-cell/><table:covered-table-cell/><table:table-cell><text:p>x</text:p>"
      "</table:table-cell><table:table-cell/></table:table-row>";
  const std::string inner = "<table:table table:name=\"Inner\">" + row2 + "</table:table>";
  const std::string outer = "<table:table table:name=\"Outer\"><table:table-column/><table:table-header-rows>" +
                            row2 + "</table:table-header-rows>" + row3 +
                            "<table:table-row><table:table-cell>" + inner +
                            "</table:table-cell></table:table-row></table:table>";
  // The nested table comes next as 1x2, because tables are listed in the order they start; the
  // copy after the paragraph comes last.
  EXPECT_EQ(orvtest::OpenDocumentTableShapes(Document(outer + "<text:p>between</text:p>" + inner)),
            (std::vector<std::string>{"3x3", "1x2", "1x2"}))
      << "covered cells do not count; a nested table is its own, in the order tables start";
  // A body with no table yields an empty list.
  EXPECT_TRUE(orvtest::OpenDocumentTableShapes(Document("<text:p>none</text:p>")).empty());
}

}  // namespace
