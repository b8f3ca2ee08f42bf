/*
 * Builds the four one-page PDFs of UsedCMapPages from one template. Each page shows the same
 * Shift-JIS string in a Type0 font whose encoding is object 5, an embedded CMap stream. The cases
 * differ only in where the base CMap is named: the stream dictionary's /UseCMap, given as a name
 * or as a reference to a further CMap stream (object 6), or a usecmap inside the CMap program
 * itself.
 */
#include "UsedCMapPages.h"

#include "PdfFixture.h"

namespace orvtest {

std::vector<UsedCMapPage> UsedCMapPages() {
  const std::string japan1 = "/CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 2 >>";
  const std::string resources =
      "<< /Font << /F4 << /Type /Font /Subtype /Type0 /BaseFont /HeiseiKakuGo-W5 /Encoding 5 0 R /DescendantFonts "
      "[<< /Type /Font /Subtype /CIDFontType0 /BaseFont /HeiseiKakuGo-W5 " + japan1 +
      " /DW 1000 /FontDescriptor << /Flags 4 >> >>] >> >> >>";
  // Wraps the given usecmap words in a CMap program with no mappings of its own, so the text
  // decodes only through the CMap it builds on.
  auto program = [&](const std::string& uses) {
    return "/CIDInit /ProcSet findresource begin 12 dict begin begincmap " + japan1 + " def /CMapName /Custom def " +
           uses + " endcmap CMapName currentdict /CMap defineresource pop end end";
  };
  // entries is appended to object 5's stream dictionary, and more adds further objects, such as
  // object 6, after it.
  auto page = [&](const std::string& entries, const std::string& uses, const std::string& more) {
    // The literal is split before "b" because "\x83b" would be read as one longer hex escape.
    return MakeSimplePdf("BT /F4 16 Tf 72 700 Td (\x83}\x81[\x83P\x83" "b\x83g) Tj ET", resources,
                         StreamObject(5, "/Type /CMap /CMapName /Custom " + japan1 + entries, program(uses)) + more);
  };
  return {
      {"usecmap-in-program", page("", "/90ms-RKSJ-H usecmap", "")},
      {"usecmap-by-name", page(" /UseCMap /90ms-RKSJ-H", "", "")},
      {"usecmap-by-stream", page(" /UseCMap 6 0 R", "", StreamObject(6, "/Type /CMap", program("/90ms-RKSJ-H usecmap")))},
      // The stream is read though the program names a CMap not installed.
      {"usecmap-stream-beside-unknown-name",
       page(" /UseCMap 6 0 R", "/NoSuchCMap usecmap", StreamObject(6, "/Type /CMap", program("/90ms-RKSJ-H usecmap")))},
  };
}

}  // namespace orvtest
