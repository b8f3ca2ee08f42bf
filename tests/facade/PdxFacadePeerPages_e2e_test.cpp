// Pages that every peer draws alike, each with one thing producers write
// that a reader must not get wrong (comments in content, /Decode on JPEG,
// inline and palette pictures, optional content that is off, membership
// dictionaries, a V2 crypt filter without its own length, page trees
// without types, picture strips, indirect box numbers, damaged headers and
// cross-reference streams, comment lines in a table, a table numbered from 1
// under an update, tables a few bytes after where startxref or /Prev say,
// trailers and tables that are lost or lead nowhere, content whose /Length
// cannot be used, run-length content, calibrated grey, a photograph placed
// off the pixel grid under a line of text), drawn through the facade
// against the peers' pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "PageFixture.h"
#include "PdfFixture.h"
#include "PeerRendering.h"
#include "PhotoPage.h"
#include "PixelCompare.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace {

namespace fs = std::filesystem;

// Which peers a page is held to: both; one alone on a file the other
// refuses (draws nothing of); or one alone on a page the two are checked to
// draw differently (the page says how the other misreads it).
enum class TPeers { Both, MutoolOnly, PdftoppmOnly, MutoolWhereTheyDiffer, PdftoppmWhereTheyDiffer };

struct TPeerPage {
  std::string name;
  std::function<std::string(const fs::path& dir)> make;
  TPeers peers = TPeers::Both;
};

constexpr std::string_view kBox = "/MediaBox [0 0 200 150]";

// A catalog, the page tree's root and one page (objects 1 to 3, its
// content 4, extra objects from 5), the entries of each given.
std::string Document(std::string_view catalogEntries, std::string_view treeEntries, std::string_view pageEntries,
                     std::string_view content, std::string_view extraObjects = "") {
  return orvtest::FillPdfTemplate(
      "%PDF-1.5\n"
      "1 0 obj\n<< /Type /Catalog /Pages 2 0 R " + std::string(catalogEntries) + " >>\nendobj\n"
      "2 0 obj\n<< " + std::string(treeEntries) + " >>\nendobj\n"
      "3 0 obj\n<< /Contents 4 0 R " + std::string(pageEntries) + " >>\nendobj\n" +
      orvtest::StreamObject(4, "", content) + std::string(extraObjects) +
      "{{xref}}trailer\n<< /Size {{size}} /Root 1 0 R >>\nstartxref\n{{startxref}}\n%%EOF\n");
}

// Page trees whose nodes and page have no /Type: the page under the root,
// or under a node between.
std::string UntypedPageTree(bool nodeBetween) {
  const std::string page = std::string(kBox) + (nodeBetween ? " /Parent 5 0 R" : " /Parent 2 0 R");
  return Document("", nodeBetween ? "/Kids [5 0 R] /Count 1" : "/Kids [3 0 R] /Count 1", page,
                  "0 0 1 rg 20 20 160 110 re f 1 0 0 rg 60 50 80 50 re f",
                  nodeBetween ? "5 0 obj\n<< /Parent 2 0 R /Kids [3 0 R] /Count 1 >>\nendobj\n" : "");
}

// A square Type 3 glyph whose procedure carries a comment before its fill.
const std::string kCommentedGlyphFont =
    "5 0 obj\n<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
    "/CharProcs << /a 6 0 R >> /Encoding << /Differences [97 /a] >> /FirstChar 97 /LastChar 97 /Widths [1000] "
    ">>\nendobj\n" +
    orvtest::StreamObject(6, "", "1000 0 0 0 900 900 d1 0 0 900 900 re % the square, then n\nf");

std::string CommentedContent() {
  return orvtest::PagePdf(std::string(kBox) + " /Resources << /Font << /T 5 0 R >> >>",
                          "0 0 1 rg 20 20 160 110 re % box, then n\nf\n"
                          "1 0 0 rg 60 50 80 50 re f% red, then 0 g\n"
                          "0 0.6 0 rg BT /T 30 Tf 30 100 Td (aa) Tj ET %% trailing comment",
                          kCommentedGlyphFont);
}

// A 16 × 16 JPEG of flat 8 × 8 blocks (grey or colour), so decoders agree on it.
std::string BlockJpeg(const fs::path& dir, bool colour) {
  std::string picture = colour ? "P6\n16 16\n255\n" : "P5\n16 16\n255\n";
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const int block = x / 8 + 2 * (y / 8);
      if (colour) picture += {static_cast<char>(block * 80), static_cast<char>(200 - block * 50), '\x40'};
      else picture += static_cast<char>(block * 80);
    }
  const fs::path source = dir / (colour ? "blocks.ppm" : "blocks.pgm"), jpeg = dir / "blocks.jpg";
  orvtest::WriteFile(source, picture);
  std::vector<std::string> argv = {"cjpeg", "-quality", "95", "-outfile", jpeg.string(), source.string()};
  if (!colour) argv.insert(argv.begin() + 1, "-grayscale");
  orvtest::Run(argv);
  return orvtest::ReadFile(jpeg);
}

std::string InvertedPictures(const fs::path& dir) {
  auto jpeg = [&](int number, bool colour) {
    return orvtest::StreamObject(number,
                                 std::string("/Type /XObject /Subtype /Image /Width 16 /Height 16 /BitsPerComponent 8 ") +
                                     (colour ? "/ColorSpace /DeviceRGB /Decode [1 0 1 0 1 0]"
                                             : "/ColorSpace /DeviceGray /Decode [1 0]") +
                                     " /Filter [/ASCIIHexDecode /DCTDecode]",
                                 orvtest::HexData(BlockJpeg(dir, colour)));
  };
  return orvtest::PagePdf(std::string(kBox) + " /Resources << /XObject << /Im1 5 0 R /Im2 6 0 R >> >>",
                          "q 80 0 0 60 10 80 cm /Im1 Do Q q 80 0 0 60 110 80 cm /Im2 Do Q "
                          "q 180 0 0 60 10 10 cm BI /W 4 /H 2 /CS /RGB /BPC 8 /D [1 0 1 0 1 0] /F /AHx ID "
                          "FF000000FF000000FF404040 00FFFFFF00FFFFFF00C0C0C0> EI Q",
                          jpeg(5, false) + jpeg(6, true));
}

// Group 5 is off in the default configuration (config), group 6 on;
// marked content and a form of each.
std::string OptionalContent(const std::string& config) {
  const std::string groups =
      "5 0 obj\n<< /Type /OCG /Name (hidden) >>\nendobj\n6 0 obj\n<< /Type /OCG /Name (shown) >>\nendobj\n" +
      orvtest::StreamObject(7, "/Type /XObject /Subtype /Form /BBox [0 0 200 150] /OC 5 0 R",
                            "1 0 0 rg 0 0 200 40 re f") +
      orvtest::StreamObject(8, "/Type /XObject /Subtype /Form /BBox [0 0 200 150] /OC 6 0 R",
                            "0 0.6 0 rg 150 60 40 80 re f");
  return Document("/OCProperties << /OCGs [5 0 R 6 0 R] /D " + config + " >>",
                  "/Type /Pages /Kids [3 0 R] /Count 1",
                  "/Type /Page /Parent 2 0 R " + std::string(kBox) + " /Resources << /Properties << /oc1 5 0 R /oc2 6 0 R >> "
                                      "/XObject << /Hidden 7 0 R /Shown 8 0 R >> >>",
                  "/OC /oc1 BDC 1 0 0 rg 10 50 120 90 re f EMC "
                  "/OC /oc2 BDC 0 0 1 rg 40 70 60 40 re f EMC /Hidden Do /Shown Do",
                  groups);
}

// A layer a map or a scan carries over its photo: a chessboard (an inline
// picture), names (Type 3 text) in a sublayer whose own usage says on,
// marks (paths) and a note (an annotation) of the layer. The layer has no
// usage of its own: only the default configuration turns it off.
std::string LayerOverPhoto() {
  const std::string photo = orvtest::StreamObject(
      9, "/Type /XObject /Subtype /Image /Width 4 /Height 3 /BitsPerComponent 8 /ColorSpace /DeviceRGB "
         "/Filter /ASCIIHexDecode",
      "305070 406080 507090 6080A0 406070 507080 608090 7090A0 507060 608070 709080 80A090>");
  const std::string note =
      "10 0 obj\n<< /Type /Annot /Subtype /Square /Rect [140 100 190 140] /OC 7 0 R /AP << /N 11 0 R >> >>\nendobj\n" +
      orvtest::StreamObject(11, "/Type /XObject /Subtype /Form /BBox [0 0 50 40]", "1 1 0 rg 0 0 50 40 re f");
  return Document("/OCProperties << /OCGs [7 0 R 8 0 R] /D << /Order [7 0 R [8 0 R]] /OFF [7 0 R] >> >>",
                  "/Type /Pages /Kids [3 0 R] /Count 1",
                  "/Type /Page /Parent 2 0 R " + std::string(kBox) + " /Annots [10 0 R] /Resources << "
                  "/Properties << /MC0 7 0 R /MC1 8 0 R >> /XObject << /Photo 9 0 R >> /Font << /T 5 0 R >> >>",
                  "q 180 0 0 130 10 10 cm /Photo Do Q /OC /MC0 BDC "
                  "q 160 0 0 120 20 15 cm BI /W 8 /H 8 /CS /G /BPC 1 /F /AHx ID AA55AA55AA55AA55> EI Q "
                  "/OC /MC1 BDC 1 1 1 rg BT /T 30 Tf 40 60 Td (aa) Tj ET EMC "
                  "1 0 0 RG 6 w 20 20 m 180 130 l S EMC",
                  kCommentedGlyphFont + "7 0 obj\n<< /Type /OCG /Name (marks) >>\nendobj\n"
                  "8 0 obj\n<< /Type /OCG /Name (names) /Usage << /View << /ViewState /ON >> >> >>\nendobj\n" +
                      photo + note);
}

// Groups 5 and 7 are off, 6 on; the membership dictionary 10 over them
// marks a form, an image and marked content; a green square is always shown.
std::string Membership(const std::string& membership, const std::string& extra = "") {
  const std::string objects =
      "5 0 obj\n<< /Type /OCG /Name (off) >>\nendobj\n6 0 obj\n<< /Type /OCG /Name (on) >>\nendobj\n"
      "7 0 obj\n<< /Type /OCG /Name (off too) >>\nendobj\n" +
      orvtest::StreamObject(8, "/Type /XObject /Subtype /Form /BBox [0 0 200 150] /OC 10 0 R",
                            "1 0 0 rg 10 10 80 60 re f") +
      orvtest::StreamObject(9, "/Type /XObject /Subtype /Image /Width 2 /Height 2 /BitsPerComponent 8 "
                               "/ColorSpace /DeviceGray /OC 10 0 R /Filter /ASCIIHexDecode", "00FFFF00>") +
      "10 0 obj\n<< /Type /OCMD " + membership + " >>\nendobj\n" + extra;
  return Document("/OCProperties << /OCGs [5 0 R 6 0 R 7 0 R] /D << /OFF [5 0 R 7 0 R] >> >>",
                  "/Type /Pages /Kids [3 0 R] /Count 1",
                  "/Type /Page /Parent 2 0 R " + std::string(kBox) +
                      " /Resources << /Properties << /MD 10 0 R >> /XObject << /Form 8 0 R /Picture 9 0 R >> >>",
                  "/Form Do q 60 0 0 40 100 90 cm /Picture Do Q /OC /MD BDC 0 0 1 rg 120 20 60 50 re f EMC "
                  "0 0.6 0 rg 160 110 30 30 re f",
                  objects);
}

// An 8 × 8 palette picture whose samples cover every value of its depth,
// with the /Decode given (inline when the content says so).
std::string PalettePicture(int bits, const std::string& decode) {
  const int values = 1 << bits;
  std::string palette, samples;
  for (int i = 0; i < values; ++i) {
    const int step = i * 255 / (values - 1);
    palette += {static_cast<char>(step), static_cast<char>(255 - step), static_cast<char>((i * 77) & 0xFF)};
  }
  for (int byte = 0; byte < 8 * bits; ++byte) samples += static_cast<char>(byte * 37 + 11);
  const std::string space = "[/Indexed /DeviceRGB " + std::to_string(values - 1) + " <" +
                            orvtest::HexData(palette).substr(0, palette.size() * 2) + ">]";
  return orvtest::PagePdf(std::string(kBox) + " /Resources << /XObject << /Im1 5 0 R >> >>",
                          "q 160 0 0 120 20 15 cm /Im1 Do Q",
                          orvtest::StreamObject(5,
                                                "/Type /XObject /Subtype /Image /Width 8 /Height 8 "
                                                "/BitsPerComponent " + std::to_string(bits) + " /ColorSpace " + space +
                                                    " /Decode " + decode + " /Filter /ASCIIHexDecode",
                                                orvtest::HexData(samples)));
}

// Two colours of a one-bit palette, inline, their bits read inverted.
std::string InvertedInlinePalette() {
  return orvtest::PagePdf(std::string(kBox),
                          "q 160 0 0 120 20 15 cm BI /W 8 /H 8 /CS [/I /RGB 1 <FF000000A0FF>] /BPC 1 /D [1 0] "
                          "/F /AHx ID F0F0F0F00F0F0F0F> EI Q");
}

// Calibrated grey set for fills and strokes, directly and as the alternate
// of a Separation and a DeviceN space.
std::string CalibratedGrey() {
  const std::string grey = "[/CalGray << /WhitePoint [0.9505 1 1.089] /Gamma 2.2 >>]";
  return orvtest::PagePdf(
      std::string(kBox) + " /Resources << /ColorSpace << /CS0 " + grey + " /CS1 [/Separation /Grey " + grey +
          " << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>] /CS2 [/DeviceN [/A /B] " + grey +
          " 5 0 R] >> >>",
      "/CS0 cs 0.75 sc 10 10 50 50 re f 0.25 sc 70 10 50 50 re f /CS0 CS 0.5 SC 8 w 10 100 m 190 100 l S "
      "0.1 SCN 10 130 m 190 130 l S /CS1 cs 0.5 scn 130 10 50 50 re f /CS2 cs 0.3 0.6 scn 130 70 50 20 re f",
      orvtest::StreamObject(5, "/FunctionType 4 /Domain [0 1 0 1] /Range [0 1]", "{ add 2 div 1 exch sub }"));
}

// RC4 under a version 4 handler with clear metadata, as qpdf writes it,
// then its crypt filter's /Length blanked: the key length is the
// dictionary's 128 bits.
std::string ClearMetadataRc4(const fs::path& dir) {
  orvtest::WriteFile(dir / "plain-rc4.pdf",
                     orvtest::PagePdf(std::string(kBox), "0 0 1 rg 20 20 160 110 re f 1 0 0 rg 60 50 80 50 re f"));
  orvtest::Run({"qpdf", "--allow-weak-crypto", "--encrypt", "", "owner", "128", "--use-aes=n", "--cleartext-metadata",
                "--", (dir / "plain-rc4.pdf").string(), (dir / "qpdf-rc4.pdf").string()});
  std::string pdf = orvtest::ReadFile(dir / "qpdf-rc4.pdf");
  const std::string length = "/CFM /V2 /Length 16";
  const size_t at = pdf.find(length);
  EXPECT_NE(at, std::string::npos) << "qpdf wrote its crypt filter otherwise";
  if (at != std::string::npos) pdf.replace(at, length.size(), "/CFM /V2" + std::string(length.size() - 8, ' '));
  return pdf;
}

// Hundreds of one-row pictures placed with the positions and heights a
// producer rounded: neighbours are a fraction of a pixel apart.
std::string PictureStrips() {
  constexpr int kStrips = 100;
  constexpr double kStep = 1.37;
  std::ostringstream content;
  content.precision(4);
  for (int i = 0; i < kStrips; ++i) {
    const double y = std::round((10 + i * kStep) * 100) / 100;
    content << "q 180 0 0 1.3 10 " << std::fixed << y << " cm /Im" << i % 2 << " Do Q\n";
  }
  auto strip = [](int number, const std::string& rgb) {
    std::string samples;
    for (int i = 0; i < 64; ++i) samples += rgb;
    return orvtest::StreamObject(number,
                                 "/Type /XObject /Subtype /Image /Width 64 /Height 1 /BitsPerComponent 8 "
                                 "/ColorSpace /DeviceRGB /Filter /ASCIIHexDecode",
                                 orvtest::HexData(samples));
  };
  return orvtest::PagePdf("/MediaBox [0 0 200 160] /Resources << /XObject << /Im0 5 0 R /Im1 6 0 R >> >>",
                          content.str(), strip(5, "\x20\x40\x60") + strip(6, "\x30\x60\x80"));
}

std::string IndirectBoxes() {
  return orvtest::PagePdf("/MediaBox [0 0 5 0 R 6 0 R] /CropBox [10 5 5 0 R 6 0 R]",
                          "0 0 1 rg 20 20 160 110 re f 1 0 0 rg 0 0 60 40 re f",
                          "5 0 obj\n200\nendobj\n6 0 obj\n150\nendobj\n");
}

// The one-page fixture with its header's marker misspelt.
std::string DamagedHeader() {
  std::string pdf = orvtest::PagePdf(std::string(kBox), "0 0 1 rg 20 20 160 110 re f 1 0 0 rg 60 50 80 50 re f");
  return pdf.replace(0, 5, "%PFD-");
}

// A file whose only cross-reference is a stream of ASCII85 data that
// breaks off: its entries are lost, the scan finds the objects, the
// stream's dictionary is the trailer.
std::string BrokenXRefStream() {
  std::string pdf = orvtest::PagePdf(std::string(kBox), "0 0 1 rg 20 20 160 110 re f 1 0 0 rg 60 50 80 50 re f");
  const size_t xref = pdf.find("xref\n");
  pdf.erase(xref);
  return pdf + "5 0 obj\n<< /Type /XRef /Size 6 /W [1 4 2] /Root 1 0 R /Filter /ASCII85Decode /Length 12 >>\n"
               "stream\n!!*'\x7f\x7f\x7f\x7f\x7f\x7f~>\nendstream\nendobj\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
}

constexpr std::string_view kShapes = "0 0 1 rg 20 20 160 110 re f 1 0 0 rg 60 50 80 50 re f";

// The shapes' page in files whose cross-reference data or trailer other
// readers mend, each held to the peers that read it (mutool draws the pages
// whose /Prev chain loops without the content only older sections list).
TPeers HeldTo(orvtest::PeerReaders readers) {
  switch (readers) {
    case orvtest::PeerReaders::MutoolOnly:
      return TPeers::MutoolOnly;
    case orvtest::PeerReaders::MutoolWherePopplerDiffers:
      return TPeers::MutoolWhereTheyDiffer;
    case orvtest::PeerReaders::PopplerOnly:
      return TPeers::PdftoppmWhereTheyDiffer;
    case orvtest::PeerReaders::PopplerWhereMutoolDrawsNothing:
      return TPeers::PdftoppmOnly;
    case orvtest::PeerReaders::Both:
    case orvtest::PeerReaders::None:
      break;
  }
  return TPeers::Both;
}

std::vector<TPeerPage> DamagedStructurePages() {
  std::vector<TPeerPage> pages;
  for (const orvtest::DamagedStructure& damaged : orvtest::DamagedStructures("[0 0 200 150]", "<< >>", kShapes))
    pages.push_back({damaged.name, [pdf = damaged.pdf](const fs::path&) { return pdf; }, HeldTo(damaged.readers)});
  return pages;
}

// A comment line between two in-use entries of the table, as some
// producers write one: the entries after it are still the file's.
std::string CommentInsideTable() {
  std::string pdf = orvtest::PagePdf(std::string(kBox), kShapes);
  char entry[32];
  std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", pdf.find("2 0 obj"));
  const size_t at = pdf.find(entry);
  EXPECT_NE(at, std::string::npos);
  return at == std::string::npos ? pdf : pdf.insert(at + std::strlen(entry), "% pi 3141592653\n");
}

// An older table numbered from 1 (its first line the free head, so every
// number is one too high) holding the page as object 1 under the catalog 3,
// then an update that draws the page anew in object 4 and adds a picture as
// object 7.
std::string TableFromOneThenUpdate() {
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  auto add = [&](const std::string& object) {
    offsets.push_back(pdf.size());
    pdf += object;
  };
  add("1 0 obj\n<< /Type /Page /Parent 2 0 R /Contents 4 0 R " + std::string(kBox) +
      " /Resources << /XObject << /Im 7 0 R >> >> >>\nendobj\n");
  add("2 0 obj\n<< /Type /Pages /Kids [1 0 R] /Count 1 >>\nendobj\n");
  add("3 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
  add(orvtest::StreamObject(4, "", "0 0 1 rg 20 20 160 110 re f"));
  auto entry = [](size_t offset) {
    char line[24];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    return std::string(line);
  };
  const size_t older = pdf.size();
  pdf += "xref\n1 5\n0000000000 65535 f \n";
  for (size_t offset : offsets) pdf += entry(offset);
  pdf += "trailer\n<< /Size 5 /Root 3 0 R >>\nstartxref\n" + std::to_string(older) + "\n%%EOF\n";
  const size_t content = pdf.size();
  pdf += orvtest::StreamObject(4, "", std::string(kShapes) + " q 40 0 0 30 150 100 cm /Im Do Q");
  const size_t picture = pdf.size();
  pdf += orvtest::StreamObject(7, "/Type /XObject /Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 "
                                  "/ColorSpace /DeviceRGB /Filter /ASCIIHexDecode",
                               orvtest::HexData(std::string("\x00\xA0\x00\xFF\xC0\x00", 6)));
  const size_t update = pdf.size();
  return pdf + "xref\n0 1\n0000000000 65535 f \n4 1\n" + entry(content) + "7 1\n" + entry(picture) +
         "trailer\n<< /Size 8 /Root 3 0 R /Prev " + std::to_string(older) + " >>\nstartxref\n" +
         std::to_string(update) + "\n%%EOF\n";
}

// One page of shapes whose content, object 4, is written as given after
// the extra objects, just before the table.
std::string PageWithContentObject(std::string_view contentObject, std::string_view extraObjects = "") {
  return orvtest::FillPdfTemplate(
      "%PDF-1.4\n"
      "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
      "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
      "3 0 obj\n<< /Type /Page /Parent 2 0 R /Contents 4 0 R " + std::string(kBox) + " /Resources << >> >>\nendobj\n" +
      std::string(extraObjects) + std::string(contentObject) +
      "{{xref}}trailer\n<< /Size {{size}} /Root 1 0 R >>\nstartxref\n{{startxref}}\n%%EOF\n");
}

// The shapes' content with the given /Length entry (or none), and what
// follows the object.
std::string ContentWithLength(std::string_view lengthEntry, std::string_view after = "") {
  return "4 0 obj\n<< " + std::string(lengthEntry) + " >>\nstream\n" + std::string(kShapes) + "\nendstream\nendobj\n" +
         std::string(after);
}

// The shapes' page whose startxref points ten bytes before its table,
// inside the "endstream" of the content in front of it.
std::string StartXRefBeforeTheTable() {
  const std::string pdf = PageWithContentObject(orvtest::StreamObject(4, "", kShapes));
  return orvtest::WithStartXRef(pdf, orvtest::StartXRef(pdf) - 10);
}

// The same page, then an update adding an Info dictionary whose /Prev
// points ten bytes before the older table.
std::string PrevBeforeTheOlderTable() {
  std::string pdf = PageWithContentObject(orvtest::StreamObject(4, "", kShapes));
  const int64_t older = orvtest::StartXRef(pdf);
  const size_t info = pdf.size();
  pdf += "5 0 obj\n<< /Producer (update) >>\nendobj\n";
  const size_t update = pdf.size();
  char entry[32];
  std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", info);
  return pdf + "xref\n5 1\n" + entry + "trailer\n<< /Size 6 /Root 1 0 R /Info 5 0 R /Prev " +
         std::to_string(older - 10) + " >>\nstartxref\n" + std::to_string(update) + "\n%%EOF\n";
}

// Bytes as RunLengthDecode data: a repeated run of blanks, then the bytes
// in literal runs of up to 128, then the end mark.
std::string RunLengthData(std::string_view bytes) {
  constexpr size_t kLongestRun = 128;
  constexpr int kBlanks = 8;
  std::string data{static_cast<char>(257 - kBlanks), ' '};
  for (size_t at = 0; at < bytes.size(); at += kLongestRun) {
    const std::string_view run = bytes.substr(at, kLongestRun);
    data += static_cast<char>(run.size() - 1);
    data += run;
  }
  return data + static_cast<char>(128);
}

// A photograph under a line of text, as a mark-up program writes it.
std::function<std::string(const fs::path&)> PhotoPage(orvtest::TPhotoCoding coding) {
  return [coding](const fs::path& dir) { return orvtest::ReadFile(orvtest::WritePhotoPage(dir, coding)); };
}

std::vector<TPeerPage> Pages() {
  std::vector<TPeerPage> pages = {
      {"photo-jpeg-off-the-pixel-grid", PhotoPage(orvtest::TPhotoCoding::Jpeg)},
      {"photo-flate-off-the-pixel-grid", PhotoPage(orvtest::TPhotoCoding::Flate)},
      {"content-comments", [](const fs::path&) { return CommentedContent(); }},
      {"inverted-jpeg-and-inline", InvertedPictures},
      {"optional-content-off",
       [](const fs::path&) { return OptionalContent("<< /Order [5 0 R 6 0 R] /OFF [5 0 R] >>"); }},
      {"optional-content-base-off",
       [](const fs::path&) { return OptionalContent("<< /BaseState /OFF /ON [6 0 R] >>"); }},
      {"optional-content-layer-over-photo", [](const fs::path&) { return LayerOverPhoto(); }},
      {"membership-any-on-by-default", [](const fs::path&) { return Membership("/OCGs [5 0 R 7 0 R]"); }},
      {"membership-any-on-one-on", [](const fs::path&) { return Membership("/OCGs [5 0 R 6 0 R] /P /AnyOn"); }},
      {"membership-all-off", [](const fs::path&) { return Membership("/OCGs [5 0 R 7 0 R] /P /AllOff"); }},
      {"membership-all-off-one-on", [](const fs::path&) { return Membership("/OCGs [5 0 R 6 0 R] /P /AllOff"); }},
      // mutool swaps AllOn and AnyOff.
      {"membership-all-on-one-off", [](const fs::path&) { return Membership("/OCGs [5 0 R 6 0 R] /P /AllOn"); },
       TPeers::PdftoppmWhereTheyDiffer},
      {"membership-any-off", [](const fs::path&) { return Membership("/OCGs [5 0 R 6 0 R] /P /AnyOff"); },
       TPeers::PdftoppmWhereTheyDiffer},
      // mutool reads no visibility expression.
      {"membership-expression-off",
       [](const fs::path&) { return Membership("/OCGs [6 0 R] /VE [/Or 5 0 R [/Not 6 0 R]]"); },
       TPeers::PdftoppmWhereTheyDiffer},
      // An expression that contains itself is read to the depth bound.
      {"membership-expression-loop",
       [](const fs::path&) {
         return Membership("/OCGs [5 0 R] /VE 11 0 R", "11 0 obj\n[/Or 6 0 R 11 0 R]\nendobj\n");
       }},
      {"palette-decode-8-bit", [](const fs::path&) { return PalettePicture(8, "[255 0]"); }},
      {"palette-decode-4-bit", [](const fs::path&) { return PalettePicture(4, "[15 0]"); }},
      {"palette-decode-2-bit", [](const fs::path&) { return PalettePicture(2, "[3 0]"); }},
      // mutool maps the samples onto the range otherwise.
      {"palette-decode-4-bit-one-zero", [](const fs::path&) { return PalettePicture(4, "[1 0]"); },
       TPeers::PdftoppmWhereTheyDiffer},
      {"palette-decode-1-bit-inline", [](const fs::path&) { return InvertedInlinePalette(); }},
      // pdftoppm applies the gamma, which at 2.2 stays within the tolerance of grey.
      {"calibrated-grey", [](const fs::path&) { return CalibratedGrey(); }},
      {"rc4-clear-metadata-no-filter-length", ClearMetadataRc4},
      {"page-tree-without-types", [](const fs::path&) { return UntypedPageTree(false); }},
      {"page-tree-node-without-type", [](const fs::path&) { return UntypedPageTree(true); }},
      {"picture-strips", [](const fs::path&) { return PictureStrips(); }},
      {"indirect-box-numbers", [](const fs::path&) { return IndirectBoxes(); }},
      {"damaged-header", [](const fs::path&) { return DamagedHeader(); }},
      {"comment-inside-table", [](const fs::path&) { return CommentInsideTable(); }},
      {"table-from-one-then-update", [](const fs::path&) { return TableFromOneThenUpdate(); }},
      {"startxref-ten-bytes-before-the-table", [](const fs::path&) { return StartXRefBeforeTheTable(); }},
      {"prev-ten-bytes-before-the-older-table", [](const fs::path&) { return PrevBeforeTheOlderTable(); }},
      {"stream-length-in-an-absent-object",
       [](const fs::path&) { return PageWithContentObject(ContentWithLength("/Length 99 0 R")); }},
      {"stream-length-naming-a-name",
       [](const fs::path&) {
         return PageWithContentObject(ContentWithLength("/Length 5 0 R"), "5 0 obj\n/Fifty\nendobj\n");
       }},
      {"stream-without-length", [](const fs::path&) { return PageWithContentObject(ContentWithLength("")); }},
      {"stream-length-a-real-too-short",
       [](const fs::path&) { return PageWithContentObject(ContentWithLength("/Length 8.5")); }},
      {"stream-length-a-string", [](const fs::path&) { return PageWithContentObject(ContentWithLength("/Length ()")); }},
      {"stream-length-a-name", [](const fs::path&) { return PageWithContentObject(ContentWithLength("/Length /Three")); }},
      {"stream-length-past-the-data-then-a-comment",
       [](const fs::path&) {
         return PageWithContentObject(
             ContentWithLength("/Length 9999", "% written by hand, the length left as it was in the template\n"));
       }},
      {"run-length-content",
       [](const fs::path&) {
         return PageWithContentObject(orvtest::StreamObject(4, "/Filter /RunLengthDecode", RunLengthData(kShapes)));
       }},
      // pdftoppm finds no trailer without a "trailer" keyword.
      {"broken-xref-stream", [](const fs::path&) { return BrokenXRefStream(); }, TPeers::MutoolOnly},
  };
  for (TPeerPage& page : DamagedStructurePages()) pages.push_back(std::move(page));
  return pages;
}

TEST(PdxFacadePeerPages, DrawLikeThePeers) {
  for (const char* tool : {"pdftoppm", "mutool", "cjpeg", "qpdf", "gs"})
    if (!orvtest::HaveTool(tool)) GTEST_SKIP() << tool << " missing";
  const fs::path dir = orvtest::ScratchDir();
  for (const TPeerPage& page : Pages()) {
    SCOPED_TRACE(page.name);
    const fs::path pdf = dir / (page.name + ".pdf");
    orvtest::WriteFile(pdf, page.make(dir));
    if (page.peers == TPeers::MutoolOnly) {
      EXPECT_EQ(orvtest::PeerPicture("pdftoppm", pdf, 72).width, 0) << "pdftoppm reads it: hold the page to both";
    }
    if (page.peers == TPeers::PdftoppmOnly) {
      EXPECT_EQ(orvtest::PeerPicture("mutool", pdf, 72).width, 0) << "mutool reads it: hold the page to both";
    }
    if (page.peers == TPeers::PdftoppmWhereTheyDiffer || page.peers == TPeers::MutoolWhereTheyDiffer) {
      EXPECT_TRUE(orvtest::PeersDisagree(pdf, 72)) << "else hold the page to both";
    }
    const orvtest::RgbImage ours = orvtest::FacadePicture(pdf, 72);
    for (const char* tool : {"pdftoppm", "mutool"}) {
      const bool pdftoppm = std::string_view(tool) == "pdftoppm";
      const bool heldToMutool = page.peers == TPeers::MutoolOnly || page.peers == TPeers::MutoolWhereTheyDiffer;
      const bool heldToPdftoppm = page.peers == TPeers::PdftoppmOnly || page.peers == TPeers::PdftoppmWhereTheyDiffer;
      if (pdftoppm ? heldToMutool : heldToPdftoppm) continue;
      const orvtest::RgbImage reference = orvtest::ExpectMatchesPeer(ours, tool, pdf, 72, page.name);
      if (reference.width == 0) continue;
      // What the page shows is enough that a blank picture fails.
      orv::TBitmap blank(reference.width, reference.height);
      blank.FillRect(0, 0, reference.width, reference.height, 0xFFFFFF);
      EXPECT_FALSE(orvtest::MatchesReference(orvtest::ComparePixels(orvtest::FromBitmap(blank), reference))) << tool;
    }
  }
}

}  // namespace
