// Pages that every peer draws alike, each with one thing producers write
// that a reader must not get wrong (comments in content, /Decode on JPEG and
// inline pictures, optional content that is off, a V2 crypt filter without
// its own length, page trees without types, picture strips, indirect box
// numbers, damaged headers and cross-reference streams, comment lines in a
// table, a table numbered from 1 under an update), drawn through the
// facade against the peers' pixels.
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
#include "PixelCompare.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace {

namespace fs = std::filesystem;

// Which peers a page is held to; a page held to mutool alone is checked to
// be one pdftoppm refuses.
enum class TPeers { Both, MutoolOnly };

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

std::vector<TPeerPage> Pages() {
  return {
      {"content-comments", [](const fs::path&) { return CommentedContent(); }},
      {"inverted-jpeg-and-inline", InvertedPictures},
      {"optional-content-off",
       [](const fs::path&) { return OptionalContent("<< /Order [5 0 R 6 0 R] /OFF [5 0 R] >>"); }},
      {"optional-content-base-off",
       [](const fs::path&) { return OptionalContent("<< /BaseState /OFF /ON [6 0 R] >>"); }},
      {"rc4-clear-metadata-no-filter-length", ClearMetadataRc4},
      {"page-tree-without-types", [](const fs::path&) { return UntypedPageTree(false); }},
      {"page-tree-node-without-type", [](const fs::path&) { return UntypedPageTree(true); }},
      {"picture-strips", [](const fs::path&) { return PictureStrips(); }},
      {"indirect-box-numbers", [](const fs::path&) { return IndirectBoxes(); }},
      {"damaged-header", [](const fs::path&) { return DamagedHeader(); }},
      {"comment-inside-table", [](const fs::path&) { return CommentInsideTable(); }},
      {"table-from-one-then-update", [](const fs::path&) { return TableFromOneThenUpdate(); }},
      // pdftoppm finds no trailer without a "trailer" keyword.
      {"broken-xref-stream", [](const fs::path&) { return BrokenXRefStream(); }, TPeers::MutoolOnly},
  };
}

TEST(PdxFacadePeerPages, DrawLikeThePeers) {
  for (const char* tool : {"pdftoppm", "mutool", "cjpeg", "qpdf"})
    if (!orvtest::HaveTool(tool)) GTEST_SKIP() << tool << " missing";
  const fs::path dir = orvtest::ScratchDir();
  for (const TPeerPage& page : Pages()) {
    SCOPED_TRACE(page.name);
    const fs::path pdf = dir / (page.name + ".pdf");
    orvtest::WriteFile(pdf, page.make(dir));
    if (page.peers == TPeers::MutoolOnly) {
      EXPECT_EQ(orvtest::PeerPicture("pdftoppm", pdf, 72).width, 0) << "pdftoppm reads it: hold the page to both";
    }
    const orvtest::RgbImage ours = orvtest::FacadePicture(pdf, 72);
    for (const char* tool : {"pdftoppm", "mutool"}) {
      if (page.peers == TPeers::MutoolOnly && std::string_view(tool) == "pdftoppm") continue;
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
