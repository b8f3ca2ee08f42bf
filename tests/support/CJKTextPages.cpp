/*
 * Builds one-page PDF fixtures whose CJK text runs through a Type0 font that is not embedded, so a
 * reader must map codes to Unicode through the named CMap, an embedded CMap stream or a ToUnicode
 * map. The page lambda fills one font resource from an ordering, an encoding and the shown string.
 * The cmap lambda wraps CMap lines as a numbered stream object. Each TextFixture pairs a name, the
 * PDF, the expected UTF-8 line and the reason for the case.
 */
#include "CJKTextPages.h"

#include <string>

namespace orvtest {

std::vector<TextFixture> CJKTextPages() {
  // collection becomes the CIDSystemInfo ordering, and encoding is a CMap name or an object
  // reference. toUnicode, when set, joins the font dictionary right after the encoding; objects
  // are appended as extra PDF objects.
  auto page = [](const std::string& collection, const std::string& encoding, const std::string& shown,
                 const std::string& toUnicode = "", const std::string& objects = "") {
    const std::string info = "/CIDSystemInfo << /Registry (Adobe) /Ordering (" + collection + ") /Supplement 2 >>";
    return MakeSimplePdf(
        "BT /F4 16 Tf 72 700 Td " + shown + " Tj ET",
        "<< /Font << /F4 << /Type /Font /Subtype /Type0 /BaseFont /CJKFont /Encoding " + encoding + toUnicode +
            " /DescendantFonts [<< /Type /Font /Subtype /CIDFontType0 /BaseFont /CJKFont " + info +
            " /DW 1000 /FontDescriptor << /Flags 4 >> >>] >> >> >>",
        objects);
  };
  // number is the object number, and entries extends the stream dictionary (such as a UseCMap
  // reference). lines go between a fixed header, which claims Adobe-Japan1, and endcmap.
  auto cmap = [](int number, const std::string& entries, const std::string& lines) {
    return StreamObject(
        number, "/Type /CMap /CMapName /Custom" + entries,
        "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CIDSystemInfo << /Registry (Adobe) "
        "/Ordering (Japan1) /Supplement 2 >> def /CMapName /Custom def\n" + lines +
            "\nendcmap CMapName currentdict /CMap defineresource pop end end");
  };
  // 日本語 by the CIDs of Adobe-Japan1 for the letters A to C.
  const std::string codeSpace = "1 begincodespacerange <00> <FF> endcodespacerange\n";
  // A one-byte code space from 00 to FF, with begincidchar lines mapping codes 41, 42 and 43 to
  // three CIDs; pages show (ABC) to use them.
  const std::string japanese = codeSpace + "3 begincidchar <41> 3284 <42> 3722 <43> 1952 endcidchar";
  const std::string nihongo = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", nihonji = "\xE6\x97\xA5\xE6\x9C\xAC\xE5\xAD\x97";
  // 日本語𠮟る: 𠮟 lies past the 16-bit plane.
  const std::string pastThePlane = nihongo + "\xF0\xA0\xAE\x9F\xE3\x82\x8B";

  // In the UseCMap cases, object 5 names object 6 and overrides code 43 by a begincidchar line or
  // a one-code begincidrange, so the expected line is nihonji. The UTF32 literal gets an explicit
  // length of 14 because it holds NUL bytes.
  return {
      {"unijis-utf16-single-codes", page("Japan1", "/UniJIS-UTF16-H", "<65E5672C8A9E>"), nihongo,
       "the map's begincidchar lines"},
      {"unijis-utf8-three-byte-codes", page("Japan1", "/UniJIS-UTF8-H", "<E697A5E69CACE8AA9E>"), nihongo,
       "codes of three bytes"},
      {"unijis-utf16-surrogate-pair", page("Japan1", "/UniJIS-UTF16-H", "<65E5672C8A9ED842DF9F308B>"),
       pastThePlane, "a surrogate pair: a code of four bytes past 31 bits"},
      {"unijis-utf8-four-byte-code", page("Japan1", "/UniJIS-UTF8-H", "<E697A5E69CACE8AA9EF0A0AE9FE3828B>"),
       pastThePlane, "a code of four bytes past 31 bits"},
      {"unijis-utf32-four-byte-codes",
       page("Japan1", "/UniJIS-UTF32-H", std::string("(\0\0\x65\xE5\0\0\x67\x2C\0\0\x8A\x9E)", 14)), nihongo,
       "codes of four bytes in a literal string"},
      {"embedded-cmap-of-single-codes", page("Japan1", "5 0 R", "(ABC)", "", cmap(5, "", japanese)), nihongo,
       "an embedded CMap of begincidchar lines only"},
      {"embedded-cmap-redefines-a-used-code",
       page("Japan1", "5 0 R", "(ABC)", "", cmap(5, " /UseCMap 6 0 R", "1 begincidchar <43> 2248 endcidchar") +
                                            cmap(6, "", japanese)),
       nihonji, "its own line for C over the line of the CMap it builds on"},
      {"embedded-cmap-range-over-a-used-code",
       page("Japan1", "5 0 R", "(ABC)", "",
            cmap(5, " /UseCMap 6 0 R", "1 begincidrange <43> <43> 2248 endcidrange") + cmap(6, "", japanese)),
       nihonji, "its own range over a single code of the CMap it builds on"},
      // 한국어 by the CIDs of Adobe-Korea1, in a font of no collection.
      {"tounicode-over-installed-unicode-map",
       page("Identity", "/Identity-H", "<0CE004B409AF>", " /ToUnicode 5 0 R",
            StreamObject(5, "", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap "
                                "/Adobe-Korea1-UCS2 usecmap /CMapName /Custom def /CMapType 2 def "
                                "endcmap CMapName currentdict /CMap defineresource pop end end")),
       "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4", "a ToUnicode map of no lines of its own"},
  };
}

std::string ToUnicodeUsingPage(const std::string& uses) {
  const std::string info = "/CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 2 >>";
  // Shows five two-byte codes; the ToUnicode stream maps the first three by beginbfchar, and uses,
  // spliced in before /CMapName, decides whether the last two get text from a named CMap.
  return MakeSimplePdf(
      "BT /F4 16 Tf 72 700 Td <020E020F021000220023> Tj ET",
      "<< /Font << /F4 << /Type /Font /Subtype /Type0 /BaseFont /CJKFont /Encoding /Identity-H /ToUnicode 5 0 R "
      "/DescendantFonts [<< /Type /Font /Subtype /CIDFontType0 /BaseFont /CJKFont " + info +
          " /DW 1000 /FontDescriptor << /Flags 4 >> >>] >> >> >>",
      StreamObject(5, "", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap " + uses +
                              " /CMapName /Custom def /CMapType 2 def 1 begincodespacerange <0000> <FFFF> "
                              "endcodespacerange 3 beginbfchar <020E> <3042> <020F> <3044> <0210> <3046> "
                              "endbfchar endcmap CMapName currentdict /CMap defineresource pop end end"));
}

}  // namespace orvtest
