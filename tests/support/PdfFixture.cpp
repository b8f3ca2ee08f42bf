#include "PdfFixture.h"

#include <zlib.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <set>
#include <utility>

namespace orvtest {

std::string Deflated(std::string_view data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
            static_cast<uLong>(data.size()), Z_BEST_COMPRESSION);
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

// A Type 3 font /T3 showing line: each distinct character gets a code from 1
// on, named by nameOf (its glyph name), every glyph drawn by object 6. With
// a ToUnicode map (object 5) when mapped. The page shows the codes with T3,
// then shows after (in Helvetica, may be empty).
std::string Type3Page(const std::string& line, std::string (*nameOf)(char), bool mapped,
                      std::string_view after = "") {
  std::string codes, differences, widths, procs, map;
  std::map<char, int> codeOf;
  for (char c : line) {
    auto [at, added] = codeOf.emplace(c, static_cast<int>(codeOf.size()) + 1);
    codes += Hex(at->second);
    if (!added) continue;
    const std::string name = nameOf(c);
    differences += " /" + name;
    widths += " 50";
    procs += " /" + name + " 6 0 R";
    map += "<" + Hex(at->second) + "> <00" + Hex(static_cast<unsigned char>(c)) + ">\n";
  }
  const std::string font = "/T3 << /Type /Font /Subtype /Type3 /FontBBox [0 0 50 70] /FontMatrix [0.01 0 0 0.01 0 0]"
                           " /CharProcs <<" + procs + " >> /Encoding << /Type /Encoding /Differences [1" + differences +
                           "] >> /FirstChar 1 /LastChar " + std::to_string(codeOf.size()) + " /Widths [" + widths +
                           "] /Resources << >>" + (mapped ? " /ToUnicode 5 0 R" : "") + " >>";
  const std::string cmap = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /T3 def\n"
                           "1 begincodespacerange <00> <FF> endcodespacerange\n" + std::to_string(codeOf.size()) +
                           " beginbfchar\n" + map + "endbfchar\nendcmap CMapName currentdict /CMap defineresource pop end end";
  const std::string content = "BT /T3 24 Tf 72 650 Td <" + codes + "> Tj ET" +
                              (after.empty() ? "" : " BT /F1 24 Tf 72 600 Td (" + std::string(after) + ") Tj ET");
  return MakeSimplePdf(content, "<< " + Fonts(font) + " >>",
                       StreamObject(5, "", mapped ? cmap : "") + StreamObject(6, "", "50 0 0 0 40 60 d1 0 0 40 60 re f"));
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
       "Type 3 codes that map to nothing are skipped, the rest of the page kept"},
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

}  // namespace orvtest
