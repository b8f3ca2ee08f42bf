#include "PdfFixture.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <tuple>
#include <utility>

namespace orvtest {

std::string Deflated(std::string_view data, TDeflateLevel level) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
            static_cast<uLong>(data.size()), level == TDeflateLevel::Stored ? Z_NO_COMPRESSION : Z_BEST_COMPRESSION);
  out.resize(size);
  return out;
}

std::string FillPdfTemplate(std::string_view text) {
  std::string pdf(text);
  size_t xrefAt = pdf.find("{{xref}}");
  if (xrefAt == std::string::npos) return pdf;

  // Every "N 0 obj" that starts a line, by object number.
  std::map<int, size_t> offsets;
  for (size_t at = pdf.find(" 0 obj"); at != std::string::npos && at < xrefAt; at = pdf.find(" 0 obj", at + 1)) {
    size_t start = at;
    while (start > 0 && std::isdigit(static_cast<unsigned char>(pdf[start - 1]))) --start;
    if (start == at || (start > 0 && pdf[start - 1] != '\n' && pdf[start - 1] != '\r')) continue;
    offsets[std::stoi(pdf.substr(start, at - start))] = start;
  }
  int count = offsets.empty() ? 1 : offsets.rbegin()->first + 1;
  std::string table = "xref\n0 " + std::to_string(count) + "\n0000000000 65535 f \n";
  char line[32];
  for (int i = 1; i < count; ++i) {
    auto found = offsets.find(i);
    if (found == offsets.end()) {
      table += "0000000000 65535 f \n";
    } else {
      std::snprintf(line, sizeof line, "%010zu 00000 n \n", found->second);
      table += line;
    }
  }
  pdf.replace(xrefAt, 8, table);
  size_t startAt = pdf.find("{{startxref}}");
  if (startAt != std::string::npos) pdf.replace(startAt, 13, std::to_string(xrefAt));
  size_t sizeAt = pdf.find("{{size}}");
  if (sizeAt != std::string::npos) pdf.replace(sizeAt, 8, std::to_string(count));
  return pdf;
}

std::string MakeSimplePdf(std::string_view content, std::string_view resources, std::string_view extraObjects,
                          std::string_view pageEntries, std::string_view catalogEntries) {
  std::string text =
      "%PDF-1.4\n"
      "1 0 obj\n<< /Type /Catalog /Pages 2 0 R " + std::string(catalogEntries) + ">>\nendobj\n"
      "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
      "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792]" +
      (pageEntries.empty() ? "" : " " + std::string(pageEntries)) + " /Resources " + std::string(resources) +
      " /Contents 4 0 R >>\nendobj\n"
      "4 0 obj\n<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + std::string(content) +
      "\nendstream\nendobj\n" + std::string(extraObjects) +
      "{{xref}}trailer\n<< /Size {{size}} /Root 1 0 R >>\nstartxref\n{{startxref}}\n%%EOF\n";
  return FillPdfTemplate(text);
}

std::string StreamObject(int number, std::string_view entries, std::string_view data) {
  return std::to_string(number) + " 0 obj\n<< " + std::string(entries) + " /Length " + std::to_string(data.size()) +
         " >>\nstream\n" + std::string(data) + "\nendstream\nendobj\n";
}

namespace {

// Where the digits after the last "startxref" are, and how many.
size_t StartXRefDigits(const std::string& text, size_t& length) {
  size_t at = text.rfind("startxref") + 9;
  while (at < text.size() && (text[at] == '\r' || text[at] == '\n' || text[at] == ' ')) ++at;
  length = 0;
  while (at + length < text.size() && std::isdigit(static_cast<unsigned char>(text[at + length]))) ++length;
  return at;
}

}  // namespace

int64_t StartXRef(const std::string& text) {
  size_t length = 0;
  const size_t at = StartXRefDigits(text, length);
  return std::stoll(text.substr(at, length));
}

std::string WithStartXRef(std::string text, int64_t offset) {
  size_t length = 0;
  const size_t at = StartXRefDigits(text, length);
  return text.replace(at, length, std::to_string(offset));
}

std::string HexData(std::string_view bytes) {
  std::string hex;
  for (const unsigned char c : bytes) hex += "0123456789ABCDEF"[c >> 4], hex += "0123456789ABCDEF"[c & 15];
  return hex + ">";
}

std::string Group4Bar(bool damaged) {
  // The first row in horizontal mode (white 4, black 8) and a vertical step
  // to the end; every further row three vertical steps along the one above.
  std::string bits = "001" "1011" "000101" "1";
  for (int row = 1; row < (damaged ? 4 : 8); ++row) bits += "111";
  if (damaged) bits += "0000001" "000";  // uncompressed mode without its entry code
  std::string bytes((bits.size() + 7) / 8, '\0');
  for (size_t i = 0; i < bits.size(); ++i)
    if (bits[i] == '1') bytes[i / 8] = static_cast<char>(bytes[i / 8] | 0x80 >> (i % 8));
  return bytes;
}

namespace {

constexpr const char* kHelvetica = "/F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";

std::string Fonts(std::string_view more = "") { return "/Font << " + std::string(kHelvetica) + " " + std::string(more) + " >>"; }

std::string Form(int number, std::string_view entries, std::string_view content) {
  return StreamObject(number, "/Type /XObject /Subtype /Form /BBox [0 0 600 800] " + std::string(entries), content);
}

std::string Hex(int code) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%02X", code);
  return digits;
}

// A Type 3 font dictionary /T3 whose glyphs, each drawn by object 6, are
// named by code; with a ToUnicode map (object 5) when mapped.
std::string Type3Font(const std::map<int, std::string>& names, bool mapped) {
  std::string differences, widths, procs;
  for (const auto& [code, name] : names) {
    differences += " " + std::to_string(code) + " /" + name;
    procs += " /" + name + " 6 0 R";
  }
  const int first = names.begin()->first, last = names.rbegin()->first;
  for (int code = first; code <= last; ++code) widths += " 50";
  return "/T3 << /Type /Font /Subtype /Type3 /FontBBox [0 0 50 70] /FontMatrix [0.01 0 0 0.01 0 0]"
         " /CharProcs <<" + procs + " >> /Encoding << /Type /Encoding /Differences [" + differences +
         "] >> /FirstChar " + std::to_string(first) + " /LastChar " + std::to_string(last) + " /Widths [" + widths +
         "] /Resources << >>" + (mapped ? " /ToUnicode 5 0 R" : "") + " >>";
}

const std::string kType3Glyph = "50 0 0 0 40 60 d1 0 0 40 60 re f";

// A page in the Type 3 font /T3 showing line: each distinct character gets a
// code from 1 on, named by nameOf (its glyph name). With a ToUnicode map when
// mapped. The page shows the codes with T3, then shows after (in Helvetica,
// may be empty).
std::string Type3Page(const std::string& line, std::string (*nameOf)(char), bool mapped,
                      std::string_view after = "") {
  std::string codes, map;
  std::map<char, int> codeOf;
  std::map<int, std::string> names;
  for (char c : line) {
    auto [at, added] = codeOf.emplace(c, static_cast<int>(codeOf.size()) + 1);
    codes += Hex(at->second);
    if (!added) continue;
    names[at->second] = nameOf(c);
    map += "<" + Hex(at->second) + "> <00" + Hex(static_cast<unsigned char>(c)) + ">\n";
  }
  const std::string cmap = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /T3 def\n"
                           "1 begincodespacerange <00> <FF> endcodespacerange\n" + std::to_string(codeOf.size()) +
                           " beginbfchar\n" + map + "endbfchar\nendcmap CMapName currentdict /CMap defineresource pop end end";
  const std::string content = "BT /T3 24 Tf 72 650 Td <" + codes + "> Tj ET" +
                              (after.empty() ? "" : " BT /F1 24 Tf 72 600 Td (" + std::string(after) + ") Tj ET");
  return MakeSimplePdf(content, "<< " + Fonts(Type3Font(names, mapped)) + " >>",
                       StreamObject(5, "", mapped ? cmap : "") + StreamObject(6, "", kType3Glyph));
}

// A page in a bitmap font as TeX's drivers write one: each glyph named /a and
// its code, the codes the letters themselves, no ToUnicode map; the words
// parted by gaps in one TJ, as TeX sets them, not by blanks.
std::string BitmapFontPage(const std::string& line) {
  std::map<int, std::string> names;
  std::string shown = "[<";
  for (char c : line) {
    if (c == ' ') {
      shown += "> -400 <";
      continue;
    }
    const int code = static_cast<unsigned char>(c);
    names[code] = "a" + std::to_string(code);
    shown += Hex(code);
  }
  return MakeSimplePdf("BT /T3 24 Tf 72 650 Td " + shown + ">] TJ ET", "<< " + Fonts(Type3Font(names, false)) + " >>",
                       StreamObject(5, "", "") + StreamObject(6, "", kType3Glyph));
}

// Names the glyph list does not know.
std::string UnknownName(char c) { return "g" + std::to_string(static_cast<int>(c)); }

std::string GlyphListName(char c) { return c == ' ' ? "space" : std::string(1, c); }

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

}  // namespace

std::vector<TextFixture> FormAndType3Fixtures() {
  const std::string page = "<< " + Fonts() + " /XObject << /Fm1 5 0 R >> >>";
  const std::string topDown = MakeSimplePdf("BT /F1 24 Tf 72 700 Td (Top down page) Tj ET", "<< " + Fonts() + " >>");
  return {
      {"form", MakeSimplePdf("q 1 0 0 1 40 500 cm /Fm1 Do Q", page,
                             Form(5, "/Matrix [1 0 0 1 20 30]", "BT /F1 24 Tf 10 40 Td (Text inside a form) Tj ET")),
       "Text inside a form", "a form without resources of its own uses the page's"},
      {"form-in-form",
       MakeSimplePdf("/Fm1 Do", page,
                     Form(5, "/Resources << " + Fonts() + " /XObject << /Fm2 6 0 R >> >>", "q 1 0 0 1 0 -100 cm /Fm2 Do Q") +
                         Form(6, "/Matrix [1 0 0 1 0 -50]", "BT /F1 24 Tf 72 650 Td (Nested form text) Tj ET")),
       "Nested form text", "a form drawn by a form, each with its matrix"},
      {"form-drawing-itself",
       MakeSimplePdf("/Fm1 Do", page,
                     Form(5, "/Matrix [1 0 0 1 0 -30] /Resources << " + Fonts() + " /XObject << /Fm1 5 0 R >> >>",
                          "BT /F1 24 Tf 72 650 Td (Drawn only once) Tj ET /Fm1 Do")),
       "Drawn only once", "a form that draws itself ends after its first run"},
      {"type3-tounicode", Type3Page("Bitmap font text", UnknownName, true), "Bitmap font text",
       "Type 3 codes mapped by ToUnicode"},
      {"type3-glyph-names", Type3Page("Named glyphs here", GlyphListName, false), "Named glyphs here",
       "Type 3 codes named by /Differences with names of the glyph list"},
      {"type3-unnamed", Type3Page("XYZ", UnknownName, false, "Plain text stays"), "Plain text stays",
       "Type 3 codes that are control characters and whose names give no text are skipped, the rest of the page kept"},
      {"type3-bitmap-font", BitmapFontPage("Glyphs numbered by their codes"), "Glyphs numbered by their codes",
       "a bitmap font names its glyphs /a71, /a108 ...: the numbers, which are the codes, give the letters"},
      {"top-down-mediabox", Replaced(topDown, "/MediaBox [0 0 612 792]", "/MediaBox [0 792 612 0]"), "Top down page",
       "a media box written top-down (same length, so the offsets hold)"},
  };
}

std::vector<TextFixture> DamagedXRefFixtures() {
  const std::string line = "Lighthouse keeps its light";
  const std::string pdf = MakeSimplePdf("BT /F1 24 Tf 72 700 Td (" + line + ") Tj ET", "<< " + Fonts() + " >>");
  const size_t xref = pdf.find("\nxref\n") + 1;
  const size_t trailer = pdf.find("trailer");
  const size_t startxref = pdf.rfind("startxref");
  const std::string entries = pdf.substr(xref, trailer - xref);
  return {
      {"startxref-off-by-7",
       Replaced(pdf, "startxref\n" + std::to_string(xref), "startxref\n" + std::to_string(xref + 7)), line,
       "startxref names the middle of the table"},
      {"startxref-past-end", Replaced(pdf, "startxref\n" + std::to_string(xref), "startxref\n999999"), line,
       "startxref names a place after the end of the file"},
      {"no-startxref", pdf.substr(0, startxref), line, "the file ends before startxref"},
      {"xref-keyword-replaced", Replaced(pdf, "\nxref\n", "\n    \n"), line, "the table lost its keyword"},
      {"entry-table-cut", Replaced(pdf, entries, entries.substr(0, entries.size() / 2) + "\n"), line,
       "the table ends in the middle of its entries"},
  };
}

namespace {

// Objects appended one by one, each offset remembered for the tables.
class TObjectFile {
 public:
  explicit TObjectFile(std::string text) : text_(std::move(text)) {}
  void Add(int number, std::string_view body) {
    offsets_[number] = text_.size();
    text_ += std::to_string(number) + " 0 obj\n" + std::string(body) + "\nendobj\n";
  }
  size_t Offset(int number) const { return offsets_.at(number); }
  std::string& Text() { return text_; }

 private:
  std::string text_;
  std::map<int, size_t> offsets_;
};

std::string TextPage(int parent, int contents) {
  return "<< /Type /Page /Parent " + std::to_string(parent) + " 0 R /MediaBox [0 0 612 792] /Resources << " +
         Fonts() + " >> /Contents " + std::to_string(contents) + " 0 R >>";
}

std::string TextContent(const std::string& line) {
  const std::string content = "BT /F1 18 Tf 72 700 Td (" + line + ") Tj ET";
  return "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream";
}

std::string TableEntry(size_t offset) {
  char entry[24];
  std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
  return entry;
}

// Big-endian bytes of value, width of them.
std::string Field(size_t value, int width) {
  std::string bytes;
  for (int i = width - 1; i >= 0; --i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

// "/Type /ObjStm" stream number of objects: a header of "number offset"
// pairs, then each object. A header of n pairs: those past the objects are
// "0 0", slots a producer left unused.
void AddObjectStream(TObjectFile& pdf, int number, const std::vector<std::pair<int, std::string>>& objects, int n) {
  std::string header, bodies;
  for (const auto& [objectNumber, body] : objects) {
    header += std::to_string(objectNumber) + " " + std::to_string(bodies.size()) + " ";
    bodies += body + "\n";
  }
  for (int unused = static_cast<int>(objects.size()); unused < n; ++unused) header += "0 0 ";
  pdf.Add(number, "<< /Type /ObjStm /N " + std::to_string(n) + " /First " + std::to_string(header.size()) +
                      " /Length " + std::to_string(header.size() + bodies.size()) + " >>\nstream\n" + header + bodies +
                      "\nendstream");
}

// One page in a classic table, then an update that adds a second page: its
// objects numbered 2517, 2628 and 156326 (the new page tree node), listed
// with the redefined catalog by a cross-reference stream of /Size 156342.
// compressed: the catalog, the new page and node lie in object stream
// 156340 of the update, where a scan of the file finds only the old catalog.
std::string SparseStreamUpdate(const std::string& first, const std::string& second, bool compressed) {
  TObjectFile pdf(FillPdfTemplate("%PDF-1.5\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
                                  "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
                                  "3 0 obj\n" + TextPage(2, 4) + "\nendobj\n4 0 obj\n" + TextContent(first) +
                                  "\nendobj\n{{xref}}trailer\n<< /Size {{size}} /Root 1 0 R >>\n"
                                  "startxref\n{{startxref}}\n%%EOF\n"));
  const size_t older = pdf.Text().find("\nxref\n") + 1;
  const std::vector<std::pair<int, std::string>> updated = {
      {1, "<< /Type /Catalog /Pages 156326 0 R >>"},
      {2517, TextPage(156326, 2628)},
      {156326, "<< /Type /Pages /Kids [3 0 R 2517 0 R] /Count 2 >>"}};
  if (compressed) {
    AddObjectStream(pdf, 156340, updated, 3);
  } else {
    for (const auto& [number, body] : updated) pdf.Add(number, body);
  }
  pdf.Add(2628, TextContent(second));
  const size_t stream = pdf.Text().size();
  std::string entries;
  for (size_t i = 0; i < updated.size(); ++i) {
    entries += compressed ? Field(2, 1) + Field(156340, 4) + Field(i, 2)
                          : Field(1, 1) + Field(pdf.Offset(updated[i].first), 4) + Field(0, 2);
    if (updated[i].first == 2517) entries += Field(1, 1) + Field(pdf.Offset(2628), 4) + Field(0, 2);
  }
  if (compressed) entries += Field(1, 1) + Field(pdf.Offset(156340), 4) + Field(0, 2);
  entries += Field(1, 1) + Field(stream, 4) + Field(0, 2);
  pdf.Text() += "156341 0 obj\n<< /Type /XRef /Size 156342 /Index [1 1 2517 1 2628 1 156326 1 " +
                std::string(compressed ? "156340 2" : "156341 1") + "] /W [1 4 2] /Root 1 0 R /Prev " +
                std::to_string(older) + " /Length " + std::to_string(entries.size()) + " >>\nstream\n" + entries +
                "\nendstream\nendobj\nstartxref\n" + std::to_string(stream) + "\n%%EOF\n";
  return pdf.Text();
}

// A classic table in two subsections, the second of objects 8799 to 8801
// (the page tree node and the second page), under a trailer of /Size 9.
std::string TableNumbersPastSize(const std::string& first, const std::string& second) {
  TObjectFile pdf("%PDF-1.4\n");
  pdf.Add(1, "<< /Type /Catalog /Pages 8799 0 R >>");
  pdf.Add(2, TextPage(8799, 3));
  pdf.Add(3, TextContent(first));
  pdf.Add(8799, "<< /Type /Pages /Kids [2 0 R 8800 0 R] /Count 2 >>");
  pdf.Add(8800, TextPage(8799, 8801));
  pdf.Add(8801, TextContent(second));
  const size_t table = pdf.Text().size();
  std::string text = "xref\n0 4\n0000000000 65535 f \n";
  for (int number : {1, 2, 3}) text += TableEntry(pdf.Offset(number));
  text += "8799 3\n";
  for (int number : {8799, 8800, 8801}) text += TableEntry(pdf.Offset(number));
  return pdf.Text() + text + "trailer\n<< /Size 9 /Root 1 0 R >>\nstartxref\n" + std::to_string(table) + "\n%%EOF\n";
}

// Two pages whose catalog and page tree node lie in an object stream of
// /N 65542 that holds those two, under a cross-reference stream.
std::string OverstatedObjectStream(const std::string& first, const std::string& second) {
  TObjectFile pdf("%PDF-1.5\n");
  pdf.Add(3, TextPage(2, 4));
  pdf.Add(4, TextContent(first));
  pdf.Add(5, TextPage(2, 6));
  pdf.Add(6, TextContent(second));
  AddObjectStream(pdf, 7, {{1, "<< /Type /Catalog /Pages 2 0 R >>"}, {2, "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>"}},
                  65542);
  const size_t stream = pdf.Text().size();
  std::string entries = Field(0, 1) + Field(0, 4) + Field(65535, 2);
  for (int index : {0, 1}) entries += Field(2, 1) + Field(7, 4) + Field(index, 2);
  for (int number : {3, 4, 5, 6, 7}) entries += Field(1, 1) + Field(pdf.Offset(number), 4) + Field(0, 2);
  entries += Field(1, 1) + Field(stream, 4) + Field(0, 2);
  pdf.Text() += "8 0 obj\n<< /Type /XRef /Size 9 /W [1 4 2] /Root 1 0 R /Length " + std::to_string(entries.size()) +
                " >>\nstream\n" + entries + "\nendstream\nendobj\nstartxref\n" + std::to_string(stream) + "\n%%EOF\n";
  return pdf.Text();
}

// One page whose catalog and page tree node are the last two of the 65542
// objects of an object stream, under a cross-reference stream of /W [1 3 2]:
// its two-byte index field lists the catalog, at index 65541, as index 5, as
// a real producer writes it.
std::string ObjectStreamIndexPastTwoBytes(const std::string& line) {
  constexpr int kFillers = 65540;
  constexpr int kFirstFiller = 9;
  TObjectFile pdf("%PDF-1.5\n");
  pdf.Add(3, TextPage(2, 4));
  pdf.Add(4, TextContent(line));
  std::vector<std::pair<int, std::string>> held;
  for (int i = 0; i < kFillers; ++i) held.emplace_back(kFirstFiller + i, "<< /Filler " + std::to_string(i) + " >>");
  held.emplace_back(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  held.emplace_back(1, "<< /Type /Catalog /Pages 2 0 R >>");
  AddObjectStream(pdf, 7, held, static_cast<int>(held.size()));
  const size_t stream = pdf.Text().size();
  std::vector<std::string> entries(kFirstFiller + kFillers, Field(0, 1) + Field(0, 3) + Field(0, 2));
  entries[0] = Field(0, 1) + Field(0, 3) + Field(65535, 2);
  for (size_t index = 0; index < held.size(); ++index)
    entries[static_cast<size_t>(held[index].first)] = Field(2, 1) + Field(7, 3) + Field(index, 2);
  for (int number : {3, 4, 7}) entries[static_cast<size_t>(number)] = Field(1, 1) + Field(pdf.Offset(number), 3) + Field(0, 2);
  entries[8] = Field(1, 1) + Field(stream, 3) + Field(0, 2);
  std::string data;
  for (const std::string& entry : entries) data += entry;
  pdf.Text() += "8 0 obj\n<< /Type /XRef /Size " + std::to_string(entries.size()) + " /W [1 3 2] /Root 1 0 R /Length " +
                std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream\nendobj\nstartxref\n" +
                std::to_string(stream) + "\n%%EOF\n";
  return pdf.Text();
}

// Page k (0-based) of a logbook: object 3 + 2k with entries before its
// resources and contents, and its content, object 4 + 2k, showing line
// ("Logbook page k+1" by default). contents replaces the reference to it.
std::string LogbookPage(int k, const std::string& entries, const std::string& line = "",
                        const std::string& contents = "") {
  const int page = 3 + 2 * k;
  const std::string shown = line.empty() ? "Logbook page " + std::to_string(k + 1) : line;
  const std::string listed = contents.empty() ? std::to_string(page + 1) + " 0 R" : contents;
  return std::to_string(page) + " 0 obj\n<< " + entries + " /Resources << " + Fonts() + " >> /Contents " + listed +
         " >>\nendobj\n" + std::to_string(page + 1) + " 0 obj\n" + TextContent(shown) + "\nendobj\n";
}

std::string WithClassicTable(const std::string& objects) {
  return FillPdfTemplate("%PDF-1.4\n" + objects +
                         "{{xref}}trailer\n<< /Size {{size}} /Root 1 0 R >>\nstartxref\n{{startxref}}\n%%EOF\n");
}

// The lines of ThirtyPages, one after the other.
std::string ThirtyLines(const std::string& caption, int first) {
  std::string lines;
  for (int k = 0; k < 30; ++k) lines += (k ? " " : "") + caption + std::to_string(first + k);
  return lines;
}

// 30 pages showing caption and their numbers from first; page badPage
// (1-based) has badEntries in place of a sound media box and, when given,
// badContents as its /Contents.
std::string ThirtyPages(const std::string& caption, int first, int badPage, const std::string& badEntries,
                        const std::string& badContents = "") {
  std::string kids, pages;
  for (int k = 0; k < 30; ++k) {
    const bool bad = k + 1 == badPage;
    kids += std::to_string(3 + 2 * k) + " 0 R ";
    pages += LogbookPage(k, "/Type /Page /Parent 2 0 R " + (bad ? badEntries : "/MediaBox [0 0 612 792]"),
                         caption + std::to_string(first + k), bad ? badContents : "");
  }
  return WithClassicTable("1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
                          "2 0 obj\n<< /Type /Pages /Kids [" + kids + "] /Count 30 >>\nendobj\n" + pages);
}

// 30 logbook pages, the twelfth with badEntry (a box or a turn that is not
// of its kind) after a sound media box.
std::string OneBadPageOfThirty(const std::string& badEntry, const std::string& badContents = "") {
  return ThirtyPages("Logbook page ", 1, 12, badEntry, badContents);
}

// Two logbook pages under the root, listed as kids in the given order (3 0 R
// and 5 0 R are the pages); extra holds further objects from 7 on.
std::string TwoPagesListedAs(const std::string& kids, int count, const std::string& extra = "") {
  return WithClassicTable("1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
                          "2 0 obj\n<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) +
                          " >>\nendobj\n" + LogbookPage(0, "/Type /Page /Parent 2 0 R /MediaBox [0 0 612 792]") +
                          LogbookPage(1, "/Type /Page /Parent 2 0 R /MediaBox [0 0 612 792]") + extra);
}

// Three pages under a root and an inner node, none of them typed: the root
// gives the media box, the last page has only /Contents.
std::string UntypedPageTree() {
  return WithClassicTable("1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
                          "2 0 obj\n<< /Kids [9 0 R 7 0 R] /Count 3 /MediaBox [0 0 612 792] >>\nendobj\n" +
                          LogbookPage(0, "/Parent 9 0 R /MediaBox [0 0 612 792]") +
                          LogbookPage(1, "/Parent 9 0 R /MediaBox [0 0 612 792]") + LogbookPage(2, "/Parent 2 0 R") +
                          "9 0 obj\n<< /Parent 2 0 R /Kids [3 0 R 5 0 R] /Count 2 >>\nendobj\n");
}

// A landscape page whose text is turned back so that it reads level on the
// page as shown when it is turned a quarter; the page's and the node's
// entries are given whole (boxes, /Rotate, /Resources).
std::string LandscapePage(const std::string& pageEntries, const std::string& nodeEntries) {
  const std::string content = "0 1 -1 0 612 0 cm BT /F1 18 Tf 72 500 Td (Landscape logbook) Tj ET";
  return WithClassicTable("1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
                          "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 " + nodeEntries + " >>\nendobj\n"
                          "3 0 obj\n<< /Type /Page /Parent 2 0 R " + pageEntries + " /Contents 4 0 R >>\nendobj\n" +
                          StreamObject(4, "", content));
}

// A landscape page with a sound media box and fonts, turned by pageEntry or
// by nodeEntry.
std::string TurnedPage(const std::string& pageEntry, const std::string& nodeEntry) {
  return LandscapePage("/MediaBox [0 0 612 792] " + pageEntry + " /Resources << " + Fonts() + " >>", nodeEntry);
}

}  // namespace

std::vector<TextFixture> FlawsOtherReadersReadPast() {
  return {
      {"object-stream-n-overstated", OverstatedObjectStream("Harbour pilots board at dawn", "Tide tables for April"),
       "Tide tables for April", "the catalog in an object stream whose header lists 2 objects in its 65542 slots"},
      {"object-stream-index-past-two-bytes", ObjectStreamIndexPastTwoBytes("Harbour pilots board at dawn"),
       "Harbour pilots board at dawn",
       "the catalog at index 65541 of an object stream, listed as index 5 by a two-byte index field"},
      {"one-bad-page-of-thirty", OneBadPageOfThirty("/MediaBox /Letter"), ThirtyLines("Logbook page ", 1),
       "page 12 of 30 has a name for its /MediaBox: a Letter page, all pages kept"},
      {"one-bad-crop-box-of-thirty", OneBadPageOfThirty("/MediaBox [0 0 612 792] /CropBox /Letter"),
       ThirtyLines("Logbook page ", 1), "page 12 of 30 has a name for its /CropBox: its media box, all pages kept"},
      {"one-bad-rotate-of-thirty", OneBadPageOfThirty("/MediaBox [0 0 612 792] /Rotate /Landscape"),
       ThirtyLines("Logbook page ", 1), "page 12 of 30 has a name for its /Rotate: upright, all pages kept"},
      {"unreadable-media-box-beside-crop-box",
       ThirtyPages("Potato ", 0, 18, "/MediaBox @[ 0 0 612 792 ] /CropBox [ 0 0 612 792 ]"), ThirtyLines("Potato ", 0),
       "page 18 of 30 has an unreadable /MediaBox beside a sound /CropBox: its crop box, all pages kept"},
      {"unreachable-contents-of-thirty", OneBadPageOfThirty("/MediaBox [0 0 612 792]", "/Lost"), "Logbook page 30",
       "page 12 of 30 has a name for its /Contents: it is left out, the others kept"},
      {"null-page-entries",
       LandscapePage("/MediaBox null /CropBox null /Rotate null /Resources null",
                     "/MediaBox [0 0 612 792] /Rotate 90 /Resources << " + Fonts() + " >>"),
       "Landscape logbook", "a page whose boxes, /Rotate and /Resources are null takes its node's"},
      {"page-listed-twice", TwoPagesListedAs("3 0 R 5 0 R 3 0 R", 3), "Logbook page 2",
       "the first page is listed twice in /Kids: three pages"},
      {"kids-not-an-array",
       TwoPagesListedAs("7 0 R 3 0 R 8 0 R 5 0 R", 2,
                        "7 0 obj\n<< /Type /Pages /Parent 2 0 R /Kids null /Count 0 >>\nendobj\n"
                        "8 0 obj\n<< /Type /Pages /Parent 2 0 R /Kids 5 /Count 0 >>\nendobj\n"),
       "Logbook page 2", "page tree nodes whose /Kids is null or a number, before each page"},
      {"untyped-page-tree", UntypedPageTree(), "Logbook page 3",
       "no node of the page tree has a /Type; the last page has /Contents but no /MediaBox"},
      {"real-rotate", TurnedPage("/Rotate 90.0", ""), "Landscape logbook", "a landscape page whose /Rotate is 90.0"},
      {"inherited-real-rotate", TurnedPage("", "/Rotate 90.0"), "Landscape logbook",
       "a landscape page that inherits /Rotate 90.0 from its page tree node"},
      {"rotate-beyond-one-turn", TurnedPage("/Rotate 810", ""), "Landscape logbook",
       "a landscape page whose /Rotate 810 is a quarter turn beyond two"},
      {"inherited-rotate-beyond-one-turn", TurnedPage("", "/Rotate -630"), "Landscape logbook",
       "a landscape page that inherits /Rotate -630, a quarter turn"},
  };
}

std::vector<TextFixture> HighObjectNumberFixtures() {
  const std::string first = "Harbour pilots board at dawn";
  const std::string second = "Tugboats wait beyond the breakwater";
  return {
      {"sparse-index-update", SparseStreamUpdate(first, second, false), second,
       "an update's cross-reference stream lists objects up to 156341 by a sparse /Index"},
      {"sparse-index-object-stream-update", SparseStreamUpdate(first, second, true), second,
       "the same with the update's catalog, page and page tree node in its object stream"},
      {"table-numbers-past-size", TableNumbersPastSize(first, second), second,
       "a table's second subsection lists objects 8799 to 8801 under /Size 9"},
  };
}

namespace {

using TObjects = std::vector<std::pair<int, std::string>>;

std::string Padded(size_t value, int digits) {
  std::string text = std::to_string(value);
  return std::string(static_cast<size_t>(std::max(0, digits - static_cast<int>(text.size()))), '0') + text;
}

// A table entry whose offset has the given number of digits, the
// generation five, ended by a blank and LF: 20 bytes at 10 digits.
std::string EntryOfDigits(size_t offset, int digits) { return Padded(offset, digits) + " 00000 n \n"; }

// The header and the objects, each offset remembered.
TObjectFile ObjectsFile(const TObjects& objects) {
  TObjectFile pdf("%PDF-1.5\n");
  for (const auto& [number, body] : objects) pdf.Add(number, body);
  return pdf;
}

// A table of the objects in one subsection from 0, the entry of each made
// by entry (at its offset), then trailer (its keyword included) and
// startxref.
std::string WithTable(TObjectFile pdf, const TObjects& objects, const std::function<std::string(int, size_t)>& entry,
                      const std::string& trailer) {
  const size_t table = pdf.Text().size();
  std::string text = "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (const auto& [number, body] : objects) text += entry(number, pdf.Offset(number));
  return pdf.Text() + text + trailer + "startxref\n" + std::to_string(table) + "\n%%EOF\n";
}

std::string SoundTable(const TObjects& objects, const std::string& trailerEntries = "") {
  return WithTable(ObjectsFile(objects), objects, [](int, size_t offset) { return TableEntry(offset); },
                   "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R" + trailerEntries +
                       " >>\n");
}

constexpr size_t kXRefEntryBytes = 7;  // the /W [1 4 2] below

using TXRefEntries = std::vector<std::tuple<int, int, size_t, size_t>>;

// The /Index items and the data of a cross-reference stream of /W [1 4 2]
// that lists its entries (object number, type, second and third field) one
// by one.
std::pair<std::string, std::string> XRefListing(const TXRefEntries& entries) {
  std::string index, data;
  for (const auto& [object, type, second, third] : entries) {
    index += std::to_string(object) + " 1 ";
    data += Field(static_cast<size_t>(type), 1) + Field(second, 4) + Field(third, 2);
  }
  return {index, data};
}

// A cross-reference stream object of that number: its entries listed one
// by one, the dictionary's further entries given.
std::string XRefStream(int number, const TXRefEntries& entries, const std::string& dictionary) {
  const auto [index, data] = XRefListing(entries);
  return std::to_string(number) + " 0 obj\n<< /Type /XRef /W [1 4 2] /Index [" + index + "] " + dictionary +
         " >>\nstream\n" + data + "\nendstream\nendobj\n";
}

// The page's objects 1 to 3 in stream 5, whose dictionary starts with
// entries (its data deflated or not), listed as compressed in stream
// container by a cross-reference stream.
std::string CompressedPage(const TObjects& page, const std::string& entries, int container, bool deflated = false) {
  std::string header, bodies;
  for (int i = 0; i < 3; ++i) {
    header += std::to_string(page[i].first) + " " + std::to_string(bodies.size()) + " ";
    bodies += page[i].second + "\n";
  }
  const std::string data = deflated ? Deflated(header + bodies) : header + bodies;
  TObjectFile pdf = ObjectsFile({page[3]});
  pdf.Add(5, "<< " + entries + (deflated ? " /Filter /FlateDecode" : "") + " /N 3 /First " +
                 std::to_string(header.size()) + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
                 "\nendstream");
  const size_t stream = pdf.Text().size();
  TXRefEntries listed;
  for (size_t i = 0; i < 3; ++i) listed.emplace_back(page[i].first, 2, container, i);
  listed.insert(listed.end(), {{4, 1, pdf.Offset(4), 0}, {5, 1, pdf.Offset(5), 0}, {6, 1, stream, 0}});
  return pdf.Text() + XRefStream(6, listed, "/Size 7 /Root 1 0 R /Length " + std::to_string(listed.size() * kXRefEntryBytes)) +
         "startxref\n" + std::to_string(stream) + "\n%%EOF\n";
}

// The page under a table, its content empty; then an update that rewrites
// the content, listed last, after a thousand free entries, by a
// cross-reference stream whose /Length is a reference (object 1006).
std::string StreamLengthByReference(const TObjects& page) {
  constexpr size_t kFree = 1000;
  const std::string sound = SoundTable({page[0], page[1], page[2], {4, "<< /Length 0 >>\nstream\n\nendstream"}});
  TObjectFile pdf(sound);
  pdf.Add(4, page[3].second);
  const size_t stream = pdf.Text().size();
  auto listing = [&](size_t lengthAt) {
    std::string data;
    for (size_t i = 0; i < kFree; ++i) data += Field(0, 1) + Field(0, 4) + Field(0, 2);
    for (size_t offset : {stream, lengthAt, pdf.Offset(4)}) data += Field(1, 1) + Field(offset, 4) + Field(0, 2);
    return "1005 0 obj\n<< /Type /XRef /W [1 4 2] /Index [5 1002 4 1] /Size 1007 /Root 1 0 R /Prev " +
           std::to_string(StartXRef(sound)) + " /Length 1006 0 R >>\nstream\n" + data + "\nendstream\nendobj\n";
  };
  // Its fields have fixed widths: where object 1006 stands does not change the listing's size.
  const size_t lengthAt = stream + listing(0).size();
  return pdf.Text() + listing(lengthAt) + "1006 0 obj\n" + std::to_string((kFree + 3) * kXRefEntryBytes) +
         "\nendobj\nstartxref\n" + std::to_string(stream) + "\n%%EOF\n";
}

// How an update's cross-reference stream is damaged: its /Length short of
// its data or running past the end of the file, or its data ending before
// the last entry its /Index announces; or the stream sound and the
// startxref after it naming a place past the end of the file.
enum class TXRefStreamFlaw { LengthShort, LengthPastTheFile, EntriesCutShort, StartXRefPastTheEnd };

// The page under a table, its content empty; then an update that writes
// the page anew, in object stream 6 or on its own, its content as object
// 7, listed last by a cross-reference stream (object 8) of deflated data
// with the flaw.
std::string FlawedXRefStreamUpdate(const TObjects& page, TXRefStreamFlaw flaw, bool pageInObjectStream) {
  const std::string sound = SoundTable({page[0], page[1], page[2], {4, "<< /Length 0 >>\nstream\n\nendstream"}});
  TObjectFile pdf(sound);
  const std::string newPage = Replaced(page[2].second, "/Contents 4 0 R", "/Contents 7 0 R");
  if (pageInObjectStream) AddObjectStream(pdf, 6, {{3, newPage}}, 1);
  else pdf.Add(3, newPage);
  pdf.Add(7, page[3].second);
  const size_t stream = pdf.Text().size();
  TXRefEntries listed;
  if (pageInObjectStream) listed = {{3, 2, 6, 0}, {6, 1, pdf.Offset(6), 0}};
  else listed = {{3, 1, pdf.Offset(3), 0}};
  listed.insert(listed.end(), {{8, 1, stream, 0}, {7, 1, pdf.Offset(7), 0}});
  auto [index, data] = XRefListing(listed);
  if (flaw == TXRefStreamFlaw::EntriesCutShort) data.resize(data.size() - kXRefEntryBytes);
  const std::string deflated = Deflated(data);
  size_t length = deflated.size();
  if (flaw == TXRefStreamFlaw::LengthShort) length /= 2;
  if (flaw == TXRefStreamFlaw::LengthPastTheFile) length += 400;
  const size_t named = flaw == TXRefStreamFlaw::StartXRefPastTheEnd ? 9999999 : stream;
  return pdf.Text() + "8 0 obj\n<< /Type /XRef /W [1 4 2] /Index [" + index + "] /Size 9 /Root 1 0 R /Prev " +
         std::to_string(StartXRef(sound)) + " /Filter /FlateDecode /Length " + std::to_string(length) +
         " >>\nstream\n" + deflated + "\nendstream\nendobj\nstartxref\n" + std::to_string(named) + "\n%%EOF\n";
}

// The page with its dictionaries in object stream 5 and its content empty,
// listed by cross-reference stream 6; then an update that rewrites the page
// in object stream 7, its content as object 8, listed by cross-reference
// stream 9 whose deflated data are junk.
std::string PageRewrittenInALaterObjectStream(const TObjects& page) {
  TObjectFile pdf = ObjectsFile({{4, "<< /Length 0 >>\nstream\n\nendstream"}});
  AddObjectStream(pdf, 5, {page[0], page[1], page[2]}, 3);
  const size_t first = pdf.Text().size();
  pdf.Text() += XRefStream(6, {{1, 2, 5, 0}, {2, 2, 5, 1}, {3, 2, 5, 2}, {4, 1, pdf.Offset(4), 0}, {5, 1, pdf.Offset(5), 0},
                               {6, 1, first, 0}},
                           "/Size 7 /Root 1 0 R /Length " + std::to_string(6 * kXRefEntryBytes)) +
                "startxref\n" + std::to_string(first) + "\n%%EOF\n";
  AddObjectStream(pdf, 7, {{3, Replaced(page[2].second, "/Contents 4 0 R", "/Contents 8 0 R")}}, 1);
  pdf.Add(8, page[3].second);
  const size_t update = pdf.Text().size();
  return pdf.Text() + "9 0 obj\n<< /Type /XRef /W [1 4 2] /Index [3 1 7 3] /Size 10 /Root 1 0 R /Prev " +
         std::to_string(first) + " /Filter /FlateDecode /Length 12 >>\nstream\nno zlib here\nendstream\nendobj\n" +
         "startxref\n" + std::to_string(update) + "\n%%EOF\n";
}

// The page under a table, its content empty; then an update that writes a
// catalog, page tree, page and content anew as objects 5 to 8, its table's
// trailer naming catalog 5; neither table has its "trailer" keyword.
std::string RenumberedUpdateWithoutTrailerKeywords(const TObjects& page) {
  std::string pdf = SoundTable({page[0], page[1], page[2], {4, "<< /Length 0 >>\nstream\n\nendstream"}});
  const std::string prev = std::to_string(StartXRef(pdf));
  const TObjects update = {
      {5, "<< /Type /Catalog /Pages 6 0 R >>"},
      {6, "<< /Type /Pages /Kids [7 0 R] /Count 1 >>"},
      {7, Replaced(Replaced(page[2].second, "/Parent 2 0 R", "/Parent 6 0 R"), "/Contents 4 0 R", "/Contents 8 0 R")},
      {8, page[3].second},
  };
  std::string table = "xref\n5 4\n";
  for (const auto& [number, body] : update) {
    table += TableEntry(pdf.size());
    pdf += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
  }
  const size_t at = pdf.size();
  pdf += table + "trailer\n<< /Size 9 /Root 5 0 R /Prev " + prev + " >>\nstartxref\n" + std::to_string(at) + "\n%%EOF\n";
  for (size_t keyword = pdf.find("trailer\n"); keyword != std::string::npos; keyword = pdf.find("trailer\n"))
    pdf.erase(keyword, 8);
  return pdf;
}

// The page, with a second content stream after the catalog whose marked
// content's text reads "1 0 obj", in a file whose startxref is lost.
std::string ObjectHeaderTextInContent(const TObjects& page) {
  const std::string pdf =
      SoundTable({page[0], page[1], {3, Replaced(page[2].second, "/Contents 4 0 R", "/Contents [4 0 R 5 0 R]")}, page[3],
                  {5, "<< /Length 41 >>\nstream\n/Span << /ActualText (1 0 obj) >> BDC EMC\nendstream"}});
  return pdf.substr(0, pdf.rfind("startxref"));
}

// The objects in the order given, under a table that lists them by number
// (1 to N) and a trailer with the further entries given; startxref is lost.
std::string StartXRefLost(const TObjects& objects, const std::string& trailerEntries = "") {
  TObjects byNumber = objects;
  std::sort(byNumber.begin(), byNumber.end());
  const std::string pdf =
      WithTable(ObjectsFile(objects), byNumber, [](int, size_t offset) { return TableEntry(offset); },
                "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R" + trailerEntries + " >>\n");
  return pdf.substr(0, pdf.rfind("startxref"));
}

// The page, its catalog naming the attached file given (stored uncompressed
// after the page), the objects given after it; startxref is lost. With
// lengthAfter, the attachment's /Length is a reference to an object written
// after those (numbered one past them).
std::string PageWithAttachment(const TObjects& page, const std::string& attached, const TObjects& after = {},
                               bool lengthAfter = false) {
  const std::string size = std::to_string(attached.size());
  const std::string lengthObject = std::to_string(7 + after.size());
  TObjects objects = {
      {1, "<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles << /Names [(a.pdf) 5 0 R] >> >> >>"},
      page[1],
      page[2],
      page[3],
      {5, "<< /Type /Filespec /F (a.pdf) /EF << /F 6 0 R >> >>"},
      {6, "<< /Type /EmbeddedFile /Length " + (lengthAfter ? lengthObject + " 0 R" : size) + " >>\nstream\n" +
              attached + "\nendstream"},
  };
  objects.insert(objects.end(), after.begin(), after.end());
  if (lengthAfter) objects.emplace_back(7 + static_cast<int>(after.size()), size);
  return StartXRefLost(objects);
}

// Another one-page PDF (objects 1 to 4 as well, its page of the same size
// a green square).
std::string AttachedPdfText(const TObjects& page) {
  return SoundTable({page[0], page[1], page[2], {4, "<< /Length 23 >>\nstream\n0 1 0 rg 0 0 50 50 re f\nendstream"}});
}

// The page, its catalog naming that PDF as an attachment stored
// uncompressed, in a file whose startxref is lost.
std::string AttachedPdf(const TObjects& page) { return PageWithAttachment(page, AttachedPdfText(page)); }

// A stream of lines "0 0 0 rg", written after a damaged one.
std::pair<int, std::string> SecondStream(int number, int lines = 40) {
  std::string data;
  for (int i = 0; i < lines; ++i) data += "0 0 0 rg\n";
  return {number, "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream"};
}

// The page's content written first, its endstream keyword replaced, then
// the catalog, page tree and page, and a second stream.
std::string ContentEndedBy(const TObjects& page, const std::string& keyword) {
  return StartXRefLost({{4, Replaced(page[3].second, "\nendstream", keyword)}, page[0], page[1], page[2], SecondStream(5)});
}

// The page after an Info dictionary whose title's first line ends with the
// word "stream", a second stream after it.
std::string TitleLineEndingWithStream(const TObjects& page) {
  return StartXRefLost({{5, "<< /Title (notes on a stream\nand its end) >>"}, page[0], page[1], page[2], page[3],
                        SecondStream(6)},
                       " /Info 5 0 R");
}

// The page, its catalog naming an uncompressed PDF attached after it whose
// green page (objects 1 to 3 as well) comes after that page's content
// stream (object 8), then a second stream.
std::string AttachedPdfPageAfterItsStream(const TObjects& page) {
  const std::string attached = FillPdfTemplate(
      "%PDF-1.4\n8 0 obj\n<< /Length 23 >>\nstream\n0 1 0 rg 0 0 50 50 re f\nendstream\nendobj\n1 0 obj\n" +
      page[0].second + "\nendobj\n2 0 obj\n" + page[1].second + "\nendobj\n3 0 obj\n" +
      Replaced(page[2].second, "/Contents 4 0 R", "/Contents 8 0 R") +
      "\nendobj\n{{xref}}trailer\n<< /Size {{size}} /Root 1 0 R >>\nstartxref\n{{startxref}}\n%%EOF\n");
  return PageWithAttachment(page, attached, {SecondStream(7)});
}

// The page under a table, its content empty; then an update that writes
// the content anew and a second stream of more than a kilobyte, then its
// table and trailer. cut: the file ends inside the update's table, as a
// download that stopped; else only the update's startxref is lost.
std::string UpdateWhoseStartXRefIsLost(const TObjects& page, bool cut) {
  const std::string sound = SoundTable({page[0], page[1], page[2], {4, "<< /Length 0 >>\nstream\n\nendstream"}});
  TObjectFile pdf(sound);
  pdf.Add(4, page[3].second);
  pdf.Add(5, SecondStream(5, 200).second);
  const size_t table = pdf.Text().size();
  const std::string text = pdf.Text() + "xref\n4 2\n" + TableEntry(pdf.Offset(4)) + TableEntry(pdf.Offset(5)) +
                           "trailer\n<< /Size 6 /Root 1 0 R /Prev " + std::to_string(StartXRef(sound)) + " >>\n";
  return cut ? text.substr(0, table + 20) : text + "%%EOF\n";
}

// Where an update of a few hundred bytes after a sound file ends: inside
// its table, before it, after its trailer (its startxref lost) or inside
// its first stream.
enum class TShortUpdateCut { InsideItsTable, BeforeItsTable, StartXRefLost, InsideItsStream };

// The page under a table, then an update of a few hundred bytes that writes
// another content and a second stream, cut as given: the older startxref
// stands within a kilobyte of the end, where other readers find it.
std::string SmallUpdateCutShort(const TObjects& page, TShortUpdateCut cut) {
  const std::string sound = SoundTable(page);
  TObjectFile pdf(sound);
  pdf.Add(4, "<< /Length 20 >>\nstream\n0 0 0 rg 0 0 99 99 re\nendstream");
  pdf.Add(5, SecondStream(5, 10).second);
  const size_t table = pdf.Text().size();
  const std::string text = pdf.Text() + "xref\n4 2\n" + TableEntry(pdf.Offset(4)) + TableEntry(pdf.Offset(5)) +
                           "trailer\n<< /Size 6 /Root 1 0 R /Prev " + std::to_string(StartXRef(sound)) + " >>\n";
  switch (cut) {
    case TShortUpdateCut::InsideItsTable:
      return text.substr(0, table + 20);
    case TShortUpdateCut::BeforeItsTable:
      return text.substr(0, table);
    case TShortUpdateCut::StartXRefLost:
      return text;
    case TShortUpdateCut::InsideItsStream:
      break;
  }
  return text.substr(0, pdf.Offset(4) + 40);
}

// The page under a table, or under a cross-reference stream (object 5);
// then, after the end marker, objects with no section of their own: an
// annotation numbered as the page, or a string as the catalog, and a
// second stream.
std::string StrayObjectsAfterTheEnd(const TObjects& page, bool xrefStream) {
  std::string pdf = SoundTable(page);
  if (xrefStream) {
    TObjectFile objects = ObjectsFile(page);
    const size_t stream = objects.Text().size();
    TXRefEntries listed;
    for (const auto& [number, body] : page) listed.emplace_back(number, 1, objects.Offset(number), 0);
    listed.emplace_back(5, 1, stream, 0);
    pdf = objects.Text() +
          XRefStream(5, listed, "/Size 6 /Root 1 0 R /Length " + std::to_string(listed.size() * kXRefEntryBytes)) +
          "startxref\n" + std::to_string(stream) + "\n%%EOF\n";
  }
  const std::string stray = xrefStream ? "1 0 obj\n(junk)\nendobj\n" : "3 0 obj\n<< /Type /Annot >>\nendobj\n";
  return pdf + stray + "6 0 obj\n" + SecondStream(6).second + "\nendobj\n";
}

// The page's content with its /Length held by object 5 and its endstream
// keyword misspelt, under a sound table; a second stream follows.
std::string MisspeltEndstreamLengthByReference(const TObjects& page) {
  const std::string& content = page[3].second;
  const size_t length = content.find("/Length ");
  const size_t close = content.find(" >>", length);
  const std::string size = content.substr(length + 8, close - length - 8);
  const std::string body = Replaced(content.substr(0, length) + "/Length 5 0 R" + content.substr(close), "\nendstream",
                                    "\nendstrem");
  return SoundTable({page[0], page[1], page[2], {4, body}, {5, size}, SecondStream(6)});
}

// The page after a font program whose /Length1 follows its /Length and
// whose data hold "endstream" and a page 3 of its own drawing nothing;
// startxref is lost.
std::string FontDataHoldingAPage(const TObjects& page) {
  const std::string data = "%!FontType1 endstream\nendobj\n3 0 obj\n" +
                           Replaced(page[2].second, "/Contents 4 0 R", "/Contents 6 0 R") + "\nendobj\n";
  const std::string size = std::to_string(data.size());
  return StartXRefLost({page[0], page[1], page[2], page[3],
                        {5, "<< /Length " + size + " /Length1 " + size + " >>\nstream\n" + data + "\nendstream"},
                        {6, "<< /Length 0 >>\nstream\n\nendstream"}});
}

// The page, its catalog naming that PDF as an attachment whose /Length
// stops inside the attached catalog, a line before its endobj; startxref
// is lost.
std::string AttachedPdfShortInsideItsCatalog(const TObjects& page) {
  const std::string attached = AttachedPdfText(page);
  const std::string shortLength = std::to_string(attached.find("1 0 obj") + 7);
  return Replaced(PageWithAttachment(page, attached), "/Length " + std::to_string(attached.size()) + " >>",
                  "/Length " + shortLength + " >>");
}

// The page, its catalog naming an embedded file after it whose /Length
// stops short and whose notes hold "endobj" and then a page 3 of their own
// drawing nothing; a second stream follows; startxref is lost.
std::string EmbeddedNotesHoldingAPage(const TObjects& page) {
  const std::string notes = "notes endobj (draft)\n3 0 obj\n" +
                            Replaced(page[2].second, "/Contents 4 0 R", "/Contents 7 0 R") + "\nendobj\n";
  return StartXRefLost({{1, "<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles << /Names [(a.txt) 5 0 R] >> >> >>"},
                        page[1], page[2], page[3], {5, "<< /Type /Filespec /F (a.txt) /EF << /F 6 0 R >> >>"},
                        {6, "<< /Type /EmbeddedFile /Length 5 >>\nstream\n" + notes + "\nendstream"},
                        {7, "<< /Length 0 >>\nstream\n\nendstream"}});
}

// An update of objects given, its table's /Prev named by prev (the
// update's own table when empty); the offset of that table.
size_t AddUpdate(std::string& pdf, const TObjects& objects, const std::string& prev) {
  std::string table = "xref\n";
  for (const auto& [number, body] : objects) {
    table += std::to_string(number) + " 1\n" + TableEntry(pdf.size());
    pdf += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
  }
  const size_t at = pdf.size();
  pdf += table + "trailer\n<< /Size 5 /Root 1 0 R /Prev " + (prev.empty() ? std::to_string(at) : prev) +
         " >>\nstartxref\n" + std::to_string(at) + "\n%%EOF\n";
  return at;
}

// The page under a table, then updates that rewrite the catalog, the page
// tree and the page (not the content) whose /Prev chain leads back: to the
// update's own table, or from the newest update to the one before and back.
std::string PrevChainLoop(const TObjects& page, bool throughTwoUpdates) {
  std::string pdf = SoundTable(page);
  const TObjects catalogAndTree = {{1, "<< /Type /Catalog /Pages 2 0 R /Lang (en) >>"}, page[1]};
  if (!throughTwoUpdates) {
    AddUpdate(pdf, {catalogAndTree[0], catalogAndTree[1], page[2]}, "");
    return pdf;
  }
  const std::string placeholder(10, 'X');
  const size_t first = AddUpdate(pdf, {page[2]}, placeholder);
  const size_t second = AddUpdate(pdf, catalogAndTree, std::to_string(first));
  pdf.replace(pdf.find(placeholder), placeholder.size(), Padded(second, 10));
  return pdf;
}

// Catalog 1, page tree root 2, page 3 and its content 4.
TObjects OnePage(std::string_view mediaBox, std::string_view resources, std::string_view content) {
  return {
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
      {3, "<< /Type /Page /Parent 2 0 R /MediaBox " + std::string(mediaBox) + " /Resources " + std::string(resources) +
              " /Contents 4 0 R >>"},
      {4, "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + std::string(content) + "\nendstream"},
  };
}

// The page under a table, its content empty; then an update that writes a
// catalog, page tree and page anew as objects 5 to 7 in object stream 9,
// the content as object 8, listed by cross-reference stream 10 whose /Root
// names an object that is not there.
std::string RenumberedUpdateInObjectStreamRootNowhere(const TObjects& page) {
  const std::string sound = SoundTable({page[0], page[1], page[2], {4, "<< /Length 0 >>\nstream\n\nendstream"}});
  TObjectFile pdf(sound);
  AddObjectStream(pdf, 9,
                  {{5, "<< /Type /Catalog /Pages 6 0 R >>"},
                   {6, "<< /Type /Pages /Kids [7 0 R] /Count 1 >>"},
                   {7, Replaced(Replaced(page[2].second, "/Parent 2 0 R", "/Parent 6 0 R"), "/Contents 4 0 R",
                                "/Contents 8 0 R")}},
                  3);
  pdf.Add(8, page[3].second);
  const size_t stream = pdf.Text().size();
  const TXRefEntries listed = {{5, 2, 9, 0},        {6, 2, 9, 1}, {7, 2, 9, 2}, {8, 1, pdf.Offset(8), 0},
                               {9, 1, pdf.Offset(9), 0}, {10, 1, stream, 0}};
  return pdf.Text() +
         XRefStream(10, listed,
                    "/Size 11 /Root 11 0 R /Prev " + std::to_string(StartXRef(sound)) + " /Length " +
                        std::to_string(listed.size() * kXRefEntryBytes)) +
         "startxref\n" + std::to_string(stream) + "\n%%EOF\n";
}

}  // namespace

std::vector<DamagedStructure> NewestRevisionsOnlyAScanFinds(std::string_view mediaBox, std::string_view resources,
                                                            std::string_view content) {
  const TObjects page = OnePage(mediaBox, resources, content);
  return {
      {"renumbered-update-in-object-stream-root-nowhere", RenumberedUpdateInObjectStreamRootNowhere(page),
       "an update writes a new catalog, page tree and page under new numbers in an object stream; its /Root names "
       "nothing (both peers refuse the file)",
       PeerReaders::None},
  };
}

std::vector<DamagedStructure> DamagedStructures(std::string_view mediaBox, std::string_view resources,
                                                std::string_view content) {
  const TObjects page = OnePage(mediaBox, resources, content);
  const std::string sound = SoundTable(page);
  const std::string nested(5000, '[');
  const std::string closed(5000, ']');
  auto digits = [&](int count) {
    return WithTable(ObjectsFile(page), page, [count](int, size_t offset) { return EntryOfDigits(offset, count); },
                     "trailer\n<< /Size 5 /Root 1 0 R >>\n");
  };
  return {
      {"trailer-nested-past-every-bound", SoundTable(page, " /Nest " + nested + closed),
       "the trailer holds arrays nested 5000 deep", PeerReaders::Both},
      {"cut-inside-the-table", sound.substr(0, sound.find("\nxref\n") + 50),
       "the file ends after two entries of its table", PeerReaders::MutoolOnly},
      {"table-without-trailer-keyword", Replaced(sound, "trailer\n", ""),
       "the trailer dictionary follows the entries without its keyword", PeerReaders::MutoolOnly},
      {"junk-in-place-of-an-entry",
       WithTable(ObjectsFile(page), page,
                 [](int number, size_t offset) { return number == 4 ? "garbage garbage ju\n" : TableEntry(offset); },
                 "trailer\n<< /Size 5 /Root 1 0 R >>\n"),
       "the content's entry is a line of junk", PeerReaders::Both},
      {"entries-of-19-bytes", digits(9), "offsets of nine digits", PeerReaders::Both},
      {"entries-of-21-bytes", digits(11), "offsets of eleven digits", PeerReaders::Both},
      {"object-stream-without-type", CompressedPage(page, "", 5),
       "the catalog, page tree and page lie in a stream that lists objects but has no /Type", PeerReaders::Both},
      {"objects-listed-in-an-absent-stream", CompressedPage(page, "/Type /ObjStm", 9),
       "the catalog, page tree and page are listed in object stream 9, which is not there; they lie in 5",
       PeerReaders::MutoolOnly},
      {"xref-stream-length-by-reference", StreamLengthByReference(page),
       "an update rewrites the empty content, listed after a thousand free entries by a cross-reference stream "
       "whose /Length is a reference",
       PeerReaders::Both},
      {"xref-stream-length-short", FlawedXRefStreamUpdate(page, TXRefStreamFlaw::LengthShort, true),
       "an update writes the page anew in an object stream and its content, listed by a cross-reference stream "
       "whose /Length is half its deflated data",
       PeerReaders::Both},
      {"xref-stream-length-past-the-file", FlawedXRefStreamUpdate(page, TXRefStreamFlaw::LengthPastTheFile, true),
       "the same, the /Length running 400 bytes past its data and the end of the file", PeerReaders::Both},
      {"xref-stream-entries-cut-short", FlawedXRefStreamUpdate(page, TXRefStreamFlaw::EntriesCutShort, false),
       "an update writes the page anew and its content, listed by a cross-reference stream whose data end before "
       "the content's entry",
       PeerReaders::Both},
      {"prev-leading-to-its-own-table", PrevChainLoop(page, false),
       "an update rewrites all but the content, its /Prev names its own table", PeerReaders::PopplerOnly},
      {"prev-leading-back-through-two-updates", PrevChainLoop(page, true),
       "the newest update's /Prev names the one before, whose /Prev names the newest", PeerReaders::PopplerOnly},
      {"compressed-catalog-xref-stream-lost", [&] {
         const std::string whole = CompressedPage(page, "/Type /ObjStm", 5, true);
         return whole.substr(0, whole.find("6 0 obj"));
       }(),
       "the catalog, page tree and page lie in a deflated object stream; the file ends before its cross-reference "
       "stream",
       PeerReaders::MutoolOnly},
      {"page-rewritten-in-object-stream-startxref-past-the-end",
       FlawedXRefStreamUpdate(page, TXRefStreamFlaw::StartXRefPastTheEnd, true),
       "an update writes the page anew in an object stream and its content; the startxref after its "
       "cross-reference stream names a place past the end of the file",
       PeerReaders::MutoolWherePopplerDiffers},
      {"page-rewritten-in-a-later-object-stream", PageRewrittenInALaterObjectStream(page),
       "an update rewrites the page from one object stream into a later one; its cross-reference stream is junk",
       PeerReaders::MutoolOnly},
      {"renumbered-update-without-trailer-keywords", RenumberedUpdateWithoutTrailerKeywords(page),
       "an update writes a new catalog, page tree and page under new numbers; no table has its trailer keyword",
       PeerReaders::MutoolOnly},
      {"object-header-text-in-content", ObjectHeaderTextInContent(page),
       "a content stream after the catalog holds the text \"1 0 obj\"; startxref is lost", PeerReaders::Both},
      {"attached-pdf-startxref-lost", AttachedPdf(page),
       "the catalog names an uncompressed one-page PDF attached after the page; startxref is lost",
       PeerReaders::MutoolWherePopplerDiffers},
      {"endstream-misspelt", Replaced(sound, "\nendstream", "\nenxstream"),
       "the content's /Length is right, its endstream keyword misspelt", PeerReaders::Both},
      {"title-line-ending-with-stream", TitleLineEndingWithStream(page),
       "the Info dictionary before the page has a title whose first line ends with the word \"stream\"; startxref "
       "is lost",
       PeerReaders::Both},
      {"endstream-misspelt-before-the-catalog", ContentEndedBy(page, "\nendstrem"),
       "the content, written before the catalog, page tree and page, has its endstream keyword misspelt; a second "
       "stream follows; startxref is lost",
       PeerReaders::PopplerWhereMutoolDrawsNothing},
      {"endstream-missing-before-the-catalog", ContentEndedBy(page, ""),
       "the same, the endstream keyword missing", PeerReaders::PopplerWhereMutoolDrawsNothing},
      {"attached-pdf-page-after-its-stream", AttachedPdfPageAfterItsStream(page),
       "the catalog names an uncompressed PDF attached after the page, whose own page follows its content stream; "
       "startxref is lost",
       PeerReaders::MutoolWherePopplerDiffers},
      {"update-cut-inside-its-table", UpdateWhoseStartXRefIsLost(page, true),
       "an update writes the content anew; the file ends inside the update's table, the older startxref more than "
       "a kilobyte before the end",
       PeerReaders::MutoolWherePopplerDiffers},
      {"update-startxref-lost", UpdateWhoseStartXRefIsLost(page, false),
       "an update writes the content anew; only its startxref is lost", PeerReaders::MutoolWherePopplerDiffers},
      {"stray-objects-after-the-end", StrayObjectsAfterTheEnd(page, false),
       "an annotation numbered as the page and a stream follow the end marker of a sound file, without a section of "
       "their own",
       PeerReaders::Both},
      {"stray-objects-after-a-cross-reference-stream", StrayObjectsAfterTheEnd(page, true),
       "a string numbered as the catalog and a stream follow the end marker of a file listed by a cross-reference "
       "stream",
       PeerReaders::Both},
      {"small-update-cut-inside-its-table", SmallUpdateCutShort(page, TShortUpdateCut::InsideItsTable),
       "an update of a few hundred bytes writes another content; the file ends inside its table", PeerReaders::Both},
      {"small-update-cut-before-its-table", SmallUpdateCutShort(page, TShortUpdateCut::BeforeItsTable),
       "the same, the file ending before the update's table", PeerReaders::Both},
      {"small-update-startxref-lost", SmallUpdateCutShort(page, TShortUpdateCut::StartXRefLost),
       "the same, the file ending after the update's trailer", PeerReaders::Both},
      {"small-update-cut-inside-its-stream", SmallUpdateCutShort(page, TShortUpdateCut::InsideItsStream),
       "the same, the file ending inside the update's content stream", PeerReaders::Both},
      {"attached-fdf-length-by-reference",
       PageWithAttachment(page,
                          "%FDF-1.2\n1 0 obj\n<< /FDF << /Fields [] >> >>\nendobj\n2 0 obj\n<< /Type /Pages /Kids [] "
                          "/Count 0 >>\nendobj\ntrailer\n<< /Root 1 0 R >>\n%%EOF\n",
                          {SecondStream(7)}, true),
       "the catalog names an uncompressed FDF attached after the page, its /Length a reference, whose second object "
       "follows its first's endobj; startxref is lost",
       PeerReaders::MutoolOnly},
      {"attached-pdf-with-trailing-text-length-by-reference",
       PageWithAttachment(page, AttachedPdfText(page) + "% sent by mail\n", {SecondStream(7)}, true),
       "the catalog names an uncompressed PDF attached after the page, a line after its end marker, its /Length a "
       "reference; startxref is lost",
       PeerReaders::MutoolWherePopplerDiffers},
      {"endstream-misspelt-length-by-reference", MisspeltEndstreamLengthByReference(page),
       "the content's endstream keyword misspelt, its /Length a reference; a second stream follows",
       PeerReaders::Both},
      {"embedded-notes-holding-a-page", EmbeddedNotesHoldingAPage(page),
       "the catalog names an embedded file after the page, its /Length short, whose notes hold endobj and then a "
       "page of the same number drawing nothing; startxref is lost",
       PeerReaders::MutoolWherePopplerDiffers},
      {"attached-pdf-short-inside-its-catalog", AttachedPdfShortInsideItsCatalog(page),
       "the catalog names an uncompressed PDF attached after the page, its /Length stopping inside the attached "
       "catalog's object; startxref is lost",
       PeerReaders::MutoolWherePopplerDiffers},
      {"font-data-holding-a-page", FontDataHoldingAPage(page),
       "a font program after the page, its /Length1 after its /Length, holds endstream and a page of the same "
       "number drawing nothing; startxref is lost",
       PeerReaders::MutoolWherePopplerDiffers},
  };
}

}  // namespace orvtest
