#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvtest {

// Fills in a readable PDF template: "{{xref}}" becomes a cross-reference
// table listing every "N 0 obj" of the text, "{{startxref}}" its offset.
// Objects must be numbered 1..N without gaps.
std::string FillPdfTemplate(std::string_view text);

// A one-page PDF whose page shows the given content stream; extra objects
// (numbered from 5), page resources, page entries (a /Rotate) and catalog
// entries (/OCProperties) may be added.
std::string MakeSimplePdf(std::string_view content, std::string_view resources = "<< >>",
                          std::string_view extraObjects = "", std::string_view pageEntries = "",
                          std::string_view catalogEntries = "");

// "N 0 obj << entries /Length .. >> stream data endstream endobj".
std::string StreamObject(int number, std::string_view entries, std::string_view data);

// Bytes as one zlib stream (FlateDecode data), compressed at the best level
// or kept verbatim in stored blocks.
enum class TDeflateLevel : uint8_t { Best, Stored };
std::string Deflated(std::string_view data, TDeflateLevel level = TDeflateLevel::Best);

// Bytes as ASCIIHexDecode data: two digits a byte, then ">".
std::string HexData(std::string_view bytes);

// The offset after the last "startxref" of a file, and the file with it
// replaced.
int64_t StartXRef(const std::string& text);
std::string WithStartXRef(std::string text, int64_t offset);

// Group 4 data of a 16 × 8 image with a black bar from x 4 to 12 (/K -1
// /Columns 16). The damaged form breaks off after four rows with an
// uncompressed-mode code that our fax decoder refuses and libtiff reads past.
std::string Group4Bar(bool damaged);

// A small PDF with one line of text that pdftotext extracts and a
// conversion must keep.
struct TextFixture {
  std::string name;
  std::string pdf;
  std::string line;
  std::string why;
};

// Text in form XObjects (nested, drawing themselves) and in Type 3 fonts,
// and on a page whose media box is written top-down.
std::vector<TextFixture> FormAndType3Fixtures();
// One page of text whose cross-reference data is damaged beyond reading:
// only a scan of the file finds its objects.
std::vector<TextFixture> DamagedXRefFixtures();

// Files whose structure other readers read past: an object stream whose
// /N overstates the objects its header lists (the catalog among them), one
// of 65542 objects whose catalog a two-byte index field lists by the index
// modulo 65536; 30 pages of which one has a name for its /MediaBox,
// /CropBox or /Rotate, an unreadable /MediaBox beside a sound /CropBox (the
// line holds every page's text) or a name for its /Contents (the line is on
// a later page); a page tree none of whose nodes has a /Type, one that lists
// a page twice, one with nodes whose /Kids is not an array; a page whose
// entries are null; and a /Rotate written as a real or beyond one turn, on a
// page or on the node above it.
std::vector<TextFixture> FlawsOtherReadersReadPast();

// Two pages of text whose cross-reference names objects far past the file's
// size and the trailer's /Size: an update whose cross-reference stream
// lists a few high numbers through a sparse /Index, and a classic table in
// subsections. Other readers read both as written.
std::vector<TextFixture> HighObjectNumberFixtures();

// Which peers read a damaged file whole: both, mutool alone (poppler's tools
// refuse it, or show an older revision or an attached file's page), or
// poppler's tools (pdftotext, pdftoppm, pdfinfo) alone (mutool shows the
// page without what the damage hides, or draws nothing); or neither (they
// show an older revision, or refuse the file).
enum class PeerReaders { Both, MutoolOnly, MutoolWherePopplerDiffers, PopplerOnly, PopplerWhereMutoolDrawsNothing, None };

struct DamagedStructure {
  std::string name;
  std::string pdf;
  std::string why;
  PeerReaders readers;
};

// One page (catalog 1, page tree root 2, page 3 with the given media box
// and resources, content 4) in files whose cross-reference data or trailer
// is damaged in the ways other readers mend by scanning the file: a trailer
// nested past every bound, a file cut inside its table, a table without
// its "trailer" keyword, junk in place of an entry, entries of 19 and 21
// bytes, objects listed in an object stream that has no /Type or in a
// stream that is not there, an update listed by a cross-reference stream
// whose /Length is a reference, short of its data or past the end of the
// file, or whose data end before its last entry, and /Prev chains that
// lead back to a section already read; a catalog in an object stream
// whose cross-reference stream a download lost, an update that rewrites the
// page into an object stream (its startxref past the end of the file) or
// from one object stream into a later one, or that writes a catalog, page
// tree and page under new numbers; text that reads "1 0 obj" in a content
// stream, an attached PDF, and a misspelt endstream keyword; and, with
// objects and a second stream after the damage, a title line that ends
// with the word "stream", a content stream whose endstream keyword is
// misspelt or missing, an attached PDF whose page follows its own content
// stream, and an update whose startxref is lost or cut off with the end of
// the file; objects with no section of their own after the end of a sound
// file (an annotation numbered as the page after a table, a string as the
// catalog after a cross-reference stream); an update of a few hundred
// bytes, cut inside its table, before it, after its trailer or inside its
// stream; an attached FDF whose second object follows its first's endobj,
// and an attached PDF with a line after its end marker, each /Length a
// reference; a misspelt endstream keyword whose /Length is a reference;
// an embedded file whose /Length stops short and whose notes hold
// "endobj" and a page; and a font program whose /Length1 follows its
// /Length and whose data hold "endstream" and a page.
std::vector<DamagedStructure> DamagedStructures(std::string_view mediaBox, std::string_view resources,
                                                std::string_view content);

// The same page (its content empty in an older revision) in files whose
// newest revision only a rebuild from a scan of the file finds, and which
// the peers do not show: an update that writes a catalog, page tree and
// page under new numbers into an object stream, its /Root naming nothing.
std::vector<DamagedStructure> NewestRevisionsOnlyAScanFinds(std::string_view mediaBox, std::string_view resources,
                                                            std::string_view content);

}  // namespace orvtest
