// Text pages made by real producers, and pages written in vertical
// columns, rendered by the renderer against the pixels of two peer
// renderers.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "CFFBuilder.h"
#include "PageFixture.h"
#include "PdfFixture.h"
#include "PeerRendering.h"
#include "PixelCompare.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace {

namespace fs = std::filesystem;

// A text-dense page in several faces, sizes and styles (RTF: LibreOffice
// lays it out as a word processor page).
std::string PageRtf() {
  const std::string sentence =
      "The quick brown fox jumps over the lazy dog. Pack my box with five dozen liquor jugs: "
      "0123456789, (Sphinx of black quartz) judge my vow! ";
  const char* fonts[] = {"Liberation Serif", "Liberation Sans", "DejaVu Sans", "Liberation Mono", "DejaVu Serif"};
  const char* styles[] = {"\\fs22", "\\b\\fs20", "\\i\\fs18", "\\fs16", "\\fs32"};
  std::string rtf = "{\\rtf1\\ansi{\\fonttbl";
  for (int i = 0; i < 5; ++i) rtf += "{\\f" + std::to_string(i) + " " + fonts[i] + ";}";
  rtf += "}";
  for (int paragraph = 0; paragraph < 10; ++paragraph) {
    rtf += "{\\f" + std::to_string(paragraph % 5) + styles[paragraph % 5] + " ";
    for (int i = 0; i < 3; ++i) rtf += sentence;
    rtf += "}\\par\n";
  }
  return rtf + "}";
}

// The LibreOffice page, then the same page written again by ghostscript
// (prepress: fonts embedded) and by cairo.
std::vector<fs::path> MakePdfs(const fs::path& dir) {
  const fs::path rtf = dir / "text.rtf";
  orvtest::WriteFile(rtf, PageRtf());
  orvtest::Run({"soffice", "-env:UserInstallation=file://" + (dir / "profile").string(), "--headless",
                "--convert-to", "pdf", "--outdir", dir.string(), rtf.string()});
  const fs::path office = dir / "text.pdf";
  const fs::path gs = dir / "text-gs.pdf";
  const fs::path cairo = dir / "text-cairo.pdf";
  orvtest::Run({"gs", "-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=pdfwrite", "-dPDFSETTINGS=/prepress",
                "-dEmbedAllFonts=true", "-dFirstPage=1", "-dLastPage=1", "-o", gs.string(), office.string()});
  orvtest::Run({"pdftocairo", "-pdf", "-f", "1", "-l", "1", office.string(), cairo.string()});
  return {office, gs, cairo};
}

orvtest::RgbImage Peer(const std::string& tool, const fs::path& pdf, int dpi) {
  const auto out = pdf.parent_path() / (pdf.stem().string() + "-" + tool + std::to_string(dpi));
  if (tool == "pdftoppm") {
    orvtest::Run({"pdftoppm", "-cropbox", "-r", std::to_string(dpi), "-f", "1", "-singlefile", pdf.string(),
                  out.string()});
  } else {
    orvtest::Run({"mutool", "draw", "-q", "-r", std::to_string(dpi), "-o", out.string() + ".ppm", pdf.string(), "1"});
  }
  return orvtest::ReadPpm(out.string() + ".ppm");
}

orvtest::RgbImage Ours(const fs::path& pdf, int dpi) {
  orvtest::RenderedPage page(orvtest::ReadFile(pdf));
  page.Draw(dpi);
  EXPECT_EQ(page.renderer->ErrorText, "") << pdf;
  return orvtest::FromBitmap(page.renderer->WorkBitmap());
}

// pdftoppm hints small glyphs to whole-pixel stems, which neither the
// renderer nor mutool does: at 72 dpi the two peers differ from each other
// by a mean error above 8. There the renderer is held to the far-pixel
// share and to a mean error no larger than the peers' own disagreement.
bool WithinPeerAgreement(const orvtest::PixelDifference& ours, const orvtest::PixelDifference& peers) {
  return ours.sizesMatch && ours.farShareShifted <= 0.005 && ours.meanAbsoluteError <= peers.meanAbsoluteError;
}

TEST(TextPagesMatchPeers, ProducersPagesAtTwoResolutions) {
  for (const char* tool : {"pdftoppm", "mutool", "soffice", "gs", "pdftocairo"}) {
    if (!orvtest::HaveTool(tool)) GTEST_SKIP() << tool << " missing";
  }
  const auto dir = orvtest::ScratchDir();
  for (const fs::path& pdf : MakePdfs(dir)) {
    ASSERT_TRUE(fs::exists(pdf)) << pdf << " was not made";
    for (int dpi : {72, 150}) {
      const auto ours = Ours(pdf, dpi);
      const auto mutool = Peer("mutool", pdf, dpi);
      const auto pdftoppm = Peer("pdftoppm", pdf, dpi);
      ASSERT_GT(mutool.width, 0) << pdf;
      ASSERT_GT(pdftoppm.width, 0) << pdf;
      const auto peers = orvtest::ComparePixels(mutool, pdftoppm);
      for (const auto& [tool, reference] : {std::pair{"mutool", &mutool}, {"pdftoppm", &pdftoppm}}) {
        const auto difference = orvtest::ComparePixels(ours, *reference);
        std::cout << pdf.filename() << " " << dpi << " dpi vs " << tool << ": MAE " << difference.meanAbsoluteError
                  << ", far with tolerance " << difference.farShareShifted * 100 << "% (peers: MAE "
                  << peers.meanAbsoluteError << ")\n";
        const bool hinted = std::string_view(tool) == "pdftoppm" && !orvtest::MatchesReference(peers);
        EXPECT_TRUE(hinted ? WithinPeerAgreement(difference, peers) : orvtest::MatchesReference(difference))
            << pdf.filename() << " at " << dpi << " dpi against " << tool << ": MAE " << difference.meanAbsoluteError
            << ", far with tolerance " << difference.farShareShifted * 100 << "%";
        // The page holds enough text that a blank picture fails.
        orv::TBitmap blank(reference->width, reference->height);
        blank.FillRect(0, 0, reference->width, reference->height, 0xFFFFFF);
        EXPECT_FALSE(orvtest::MatchesReference(orvtest::ComparePixels(orvtest::FromBitmap(blank), *reference)));
      }
    }
  }
}

// First pages of the sample files, with embedded Type 1 programs (pdflatex),
// composite TrueType fonts (pdfkit, an Identity-H Arabic page) and a
// standard font through an installed face. (The Google document with its
// Type 3 font also holds an image, which this renderer does not draw yet.)
TEST(TextPagesMatchPeers, SampleFilesFirstPages) {
  for (const char* tool : {"pdftoppm", "mutool"}) {
    if (!orvtest::HaveTool(tool)) GTEST_SKIP() << tool << " missing";
  }
  const auto dir = orvtest::ScratchDir();
  for (const char* name : {"pdflatex-4-pages.pdf", "multicolumn.pdf", "pdfkit.pdf",
                           "habibi.pdf", "reportlab-overlay.pdf", "002-trivial-libre-office-writer.pdf"}) {
    const fs::path pdf = dir / name;
    fs::copy_file(orvtest::CorpusDir() / name, pdf);
    for (int dpi : {72, 150}) {
      const auto ours = Ours(pdf, dpi);
      for (const char* tool : {"mutool", "pdftoppm"}) {
        const auto difference = orvtest::ComparePixels(ours, Peer(tool, pdf, dpi));
        std::cout << name << " " << dpi << " dpi vs " << tool << ": MAE " << difference.meanAbsoluteError
                  << ", far with tolerance " << difference.farShareShifted * 100 << "%\n";
        EXPECT_TRUE(orvtest::MatchesReference(difference))
            << name << " at " << dpi << " dpi against " << tool << ": MAE " << difference.meanAbsoluteError
            << ", far with tolerance " << difference.farShareShifted * 100 << "%";
      }
    }
  }
}

// Writes what the vertical pages embed: a subset of IPA Gothic (which names
// its glyphs "aj" and their Adobe-Japan1 CID, vertical forms too) holding
// three columns of text and the glyphs of a Shift-JIS line; each column's
// glyph numbers in hexadecimal, a line each; /W of those glyphs, a /W2 of
// two of them in both of its forms, and encoding CMap lines sending the
// codes A to E to their glyphs; the Shift-JIS line, the CIDs that
// 90ms-RKSJ-V gives its codes (its own lines over those of its -H map, in
// the CMap files of poppler-data) and those 90ms-RKSJ-H gives them, as
// encoding CMap lines too, and a CIDToGIDMap from all those CIDs to the
// subset's glyphs, with /W of the CIDs.
constexpr const char* kMakeVerticalFonts = R"PY(
import re
import sys
from fontTools.ttLib import TTFont
from fontTools import subset

out = sys.argv[1]
def save(name, data):
    open(out + '/' + name, 'wb').write(data if isinstance(data, bytes) else data.encode())

CMAPS = '/usr/share/poppler/cMap/Adobe-Japan1/'
def cids(name):
    mapping = {}
    text = open(CMAPS + name, encoding='latin-1').read()
    for kind, body in re.findall(r'begin(cidchar|cidrange)(.*?)end\1', text, re.S):
        tokens = re.findall(r'<[0-9a-fA-F]+>|\d+', body)
        step = 2 if kind == 'cidchar' else 3
        for i in range(0, len(tokens), step):
            low, high = int(tokens[i][1:-1], 16), int(tokens[i + step - 2][1:-1], 16)
            for code in range(low, high + 1):
                mapping[code] = int(tokens[i + step - 1]) + code - low
    return mapping
horizontal = cids('90ms-RKSJ-H')
vertical = dict(horizontal)
vertical.update(cids('90ms-RKSJ-V'))

COLUMNS = ['縦書きの日本語', 'テスト', 'ABCDE']
RKSJ = 'データ、縦書き。ABC'
face = TTFont('/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf')
best = face.getBestCmap()
codes = [int.from_bytes(c.encode('cp932'), 'big') for c in RKSJ]
rksj = [forms[code] for forms in (vertical, horizontal) for code in codes]
names = {best[ord(c)] for c in ''.join(COLUMNS)} | {'aj%d' % cid for cid in rksj}
options = subset.Options()
options.glyph_names = True
options.notdef_outline = True
subsetter = subset.Subsetter(options)
subsetter.populate(glyphs=sorted(names))
subsetter.subset(face)
face.save(out + '/ipa.ttf')
face = TTFont(out + '/ipa.ttf')
scale = 1000 / face['head'].unitsPerEm
def width(glyph):
    return round(face['hmtx'][glyph][0] * scale)
gid = face.getGlyphID
def glyph(c):
    return best[ord(c)]
save('ipa.columns', '\n'.join(''.join('%04X' % gid(glyph(c)) for c in column) for column in COLUMNS))
save('ipa.w', ' '.join('%d [%d]' % (gid(g), width(g)) for g in sorted(names, key=gid)))
save('ipa.w2', '%d [-1500 500 900] %d %d -800 500 880' % (gid(glyph('日')), gid(glyph('テ')), gid(glyph('ス'))))
save('ipa.cidchar', '\n'.join('<%02X> %d' % (ord(c), gid(glyph(c))) for c in 'ABCDE'))
cid_to_gid = bytearray(2 * (max(rksj) + 1))
for cid in rksj:
    cid_to_gid[2 * cid:2 * cid + 2] = gid('aj%d' % cid).to_bytes(2, 'big')
save('rksj.text', RKSJ.encode('cp932'))
save('rksj-h.cidchar', '%d begincidchar\n%s\nendcidchar' %
     (len(codes), '\n'.join('<%X> %d' % (code, horizontal[code]) for code in codes)))
save('rksj.cidtogid', bytes(cid_to_gid))
save('rksj.w', ' '.join('%d [%d]' % (cid, width('aj%d' % cid)) for cid in sorted(set(rksj))))
)PY";

constexpr const char* kVerticalPage = "/MediaBox [0 0 200 300] /Resources << /Font << /F 5 0 R >> >>";
constexpr const char* kIdentityInfo = "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>";

std::string Made(const fs::path& fonts, const std::string& name) { return orvtest::ReadFile(fonts / name); }

// A Type0 font (object 5) over a CID font (object 6) whose program is
// object 8, with its descriptor (object 7).
std::string VerticalFont(const std::string& encoding, const std::string& cidFont, const std::string& programKey) {
  return "5 0 obj\n<< /Type /Font /Subtype /Type0 /BaseFont /Vertical /Encoding " + encoding +
         " /DescendantFonts [6 0 R] >>\nendobj\n6 0 obj\n<< /Type /Font /BaseFont /Vertical " + cidFont +
         " /FontDescriptor 7 0 R >>\nendobj\n7 0 obj\n<< /Type /FontDescriptor /FontName /Vertical /Flags 4 "
         "/FontBBox [0 -141 1000 859] /ItalicAngle 0 /Ascent 859 /Descent -141 /CapHeight 700 /StemV 80 /" +
         programKey + " 8 0 R >>\nendobj\n";
}

// Three columns from the right, the last in smaller letters moved up by a
// TJ number, and a rule across the page: a column drawn across the page,
// or from its baseline rather than its top, misses the peers' pixels.
std::string ThreeColumns(const fs::path& fonts) {
  std::istringstream lines(Made(fonts, "ipa.columns"));
  std::string first, second, letters;
  std::getline(lines, first);
  std::getline(lines, second);
  std::getline(lines, letters);
  return "BT /F 24 Tf 150 280 Td <" + first + "> Tj -40 0 Td <" + second + "> Tj ET BT /F 20 Tf 40 280 Td [<" +
         letters.substr(0, 12) + "> -500 <" + letters.substr(12) + ">] TJ ET 0 0 1 RG 0 150 m 200 150 l S";
}

// The IPA subset as a CIDFontType2 whose CIDs are its glyphs.
std::string IdentityCIDFont(const fs::path& fonts, const std::string& metrics) {
  return "/Subtype /CIDFontType2 /CIDToGIDMap /Identity " + std::string(kIdentityInfo) + " /W [" +
         Made(fonts, "ipa.w") + "] " + metrics;
}

// A CID-keyed CFF program in a 2048-unit glyph space (its matrix half a
// thousandth): CID 1 a tall bar, CID 2 a square, CID 3 a wide bar.
std::string BarsProgram() {
  orvtest::TCFFFont font;
  font.CIDKeyed = true;
  font.Glyphs = {{"0", "endchar"},
                 {"1", "800 0 rmoveto 400 0 rlineto 0 1600 rlineto -400 0 rlineto endchar"},
                 {"2", "300 200 rmoveto 1400 0 rlineto 0 1400 rlineto -1400 0 rlineto endchar"},
                 {"3", "100 600 rmoveto 1800 0 rlineto 0 400 rlineto -1800 0 rlineto endchar"}};
  font.FontMatrix = {0.0005, 0, 0, 0.0005, 0, 0};
  font.FontDictSubrs = {{}};
  font.FDSelectData = std::string("\x00\x00\x00\x00\x00", 5);
  return font.Build();
}

struct TPeerPage {
  const char* name;
  std::function<std::string(const fs::path&)> pdf;
  // mutool draws a font that is not embedded in a face of its own, and
  // reads no "/Name usecmap" in an embedded CMap's program: such a page is
  // held to pdftoppm, which takes the installed face and reads the CMap.
  bool pdftoppmOnly = false;
  // What the peers draw instead, where neither draws the page itself.
  std::function<std::string(const fs::path&)> reference = nullptr;
};

// The Shift-JIS line in hexadecimal.
std::string ShiftJISLine(const fs::path& fonts) {
  std::string text;
  for (const char byte : Made(fonts, "rksj.text")) {
    const auto value = static_cast<uint8_t>(byte);
    text += {"0123456789ABCDEF"[value >> 4], "0123456789ABCDEF"[value & 15]};
  }
  return text;
}

const TPeerPage kVerticalPages[] = {
    {"identity-v-default-metrics",
     [](const fs::path& fonts) {
       // No /W2 nor /DW2: each glyph a em down, its origin over the middle
       // of its width and 880 units above its top.
       return orvtest::PagePdf(kVerticalPage, ThreeColumns(fonts),
                               VerticalFont("/Identity-V", IdentityCIDFont(fonts, ""), "FontFile2") +
                                   orvtest::StreamObject(8, "", Made(fonts, "ipa.ttf")));
     }},
    {"identity-v-w2-and-dw2",
     [](const fs::path& fonts) {
       // A default advance of 1.2 em; one glyph with its own metrics in the
       // array form of /W2, two in its range form.
       return orvtest::PagePdf(
           kVerticalPage, ThreeColumns(fonts),
           VerticalFont("/Identity-V",
                        IdentityCIDFont(fonts, "/DW2 [800 -1200] /W2 [" + Made(fonts, "ipa.w2") + "]"),
                        "FontFile2") +
               orvtest::StreamObject(8, "", Made(fonts, "ipa.ttf")));
     }},
    {"embedded-cmap-writing-mode-in-its-text",
     [](const fs::path& fonts) {
       // One-byte codes; the stream's dictionary has no /WMode, its text
       // says 1.
       const std::string cmap = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n/WMode 1 def\n"
                                "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n5 begincidchar\n" +
                                Made(fonts, "ipa.cidchar") +
                                "\nendcidchar\nendcmap CMapName currentdict /CMap defineresource pop end end\n";
       return orvtest::PagePdf(kVerticalPage, "BT /F 30 Tf 100 280 Td (ABCDE) Tj ET",
                               VerticalFont("9 0 R", IdentityCIDFont(fonts, ""), "FontFile2") +
                                   orvtest::StreamObject(8, "", Made(fonts, "ipa.ttf")) +
                                   orvtest::StreamObject(9, "/Type /CMap /CMapName /Custom", cmap));
     }},
    {"90ms-rksj-v-vertical-forms",
     [](const fs::path& fonts) {
       // The long vowel mark, the comma and the full stop are the vertical
       // forms that 90ms-RKSJ-V puts over its -H map's CIDs; the
       // CIDToGIDMap has only those.
       return orvtest::PagePdf(
           kVerticalPage, "BT /F 22 Tf 100 285 Td <" + ShiftJISLine(fonts) + "> Tj ET",
           VerticalFont("/90ms-RKSJ-V",
                        "/Subtype /CIDFontType2 /CIDToGIDMap 9 0 R /CIDSystemInfo << /Registry (Adobe) /Ordering "
                        "(Japan1) /Supplement 2 >> /W [" + Made(fonts, "rksj.w") + "]",
                        "FontFile2") +
               orvtest::StreamObject(8, "", Made(fonts, "ipa.ttf")) +
               orvtest::StreamObject(9, "", Made(fonts, "rksj.cidtogid")));
     }},
    {"90ms-rksj-v-installed-font",
     [](const fs::path& fonts) {
       // No program: the characters are drawn by their Unicode values from
       // an installed Japanese face, twice in the line's length.
       return orvtest::PagePdf(
           kVerticalPage,
           "BT /F 22 Tf 150 285 Td <" + ShiftJISLine(fonts) + "> Tj -60 0 Td <" + ShiftJISLine(fonts) + "> Tj ET",
           "5 0 obj\n<< /Type /Font /Subtype /Type0 /BaseFont /MS-Mincho /Encoding /90ms-RKSJ-V /DescendantFonts "
           "[6 0 R] >>\nendobj\n6 0 obj\n<< /Type /Font /Subtype /CIDFontType0 /BaseFont /MS-Mincho /CIDSystemInfo "
           "<< /Registry (Adobe) /Ordering (Japan1) /Supplement 2 >> /W [" + Made(fonts, "rksj.w") + "] "
           "/FontDescriptor << /Type /FontDescriptor /FontName /MS-Mincho /Flags 6 /FontBBox [0 -141 1000 859] "
           "/ItalicAngle 0 /Ascent 859 /Descent -141 /CapHeight 700 /StemV 80 >> >>\nendobj\n");
     },
     true},
    {"identity-v-cff-program",
     [](const fs::path&) {
       // Advances and origins in the program's own glyph units, which the
       // vertical metrics are not: /W2 moves the square down half an em.
       return orvtest::PagePdf(kVerticalPage, "BT /F 40 Tf 100 280 Td <0001000200030002> Tj ET",
                               VerticalFont("/Identity-V",
                                            "/Subtype /CIDFontType0 " + std::string(kIdentityInfo) +
                                                " /W2 [2 [-1000 500 380]]",
                                            "FontFile3") +
                                   orvtest::StreamObject(8, "/Subtype /CIDFontType0C", BarsProgram()));
     }},
};

// The codespace of 90ms-RKSJ-H.
constexpr const char* kShiftJISCodespace =
    "4 begincodespacerange\n<00> <80>\n<8140> <9FFC>\n<A0> <DF>\n<E040> <FCFC>\nendcodespacerange\n";

// The codespace of 90ms-RKSJ-H and the CIDs it gives the Shift-JIS line's codes.
std::string ShiftJISCIDLines(const fs::path& fonts) { return kShiftJISCodespace + Made(fonts, "rksj-h.cidchar"); }

// The Shift-JIS line's codes, each given the CID of the code after it.
std::string ShiftedCIDLines(const fs::path& fonts) {
  std::istringstream lines(Made(fonts, "rksj-h.cidchar"));
  std::string header, code, cid;
  std::getline(lines, header);
  std::vector<std::string> codes, cids;
  while (lines >> code >> cid) {
    codes.push_back(code);
    cids.push_back(cid);
  }
  std::string shifted = header + "\n";
  for (size_t i = 0; i < codes.size(); ++i) shifted += codes[i] + " " + cids[(i + 1) % cids.size()] + "\n";
  return shifted + "endcidchar";
}

// An embedded CMap of the Japan1 collection whose program has the lines given.
std::string Japan1CMap(const std::string& lines) {
  return "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CIDSystemInfo << /Registry (Adobe) "
         "/Ordering (Japan1) /Supplement 2 >> def /CMapName /Custom def\n" + lines +
         "\nendcmap CMapName currentdict /CMap defineresource pop end end\n";
}

// The Shift-JIS line filling a strip of a page, in the IPA subset by the
// embedded CMap object 9, whose dictionary ends in entries and whose
// program has the lines given; more objects follow.
std::string OverUsedCMap(const fs::path& fonts, const std::string& entries, const std::string& lines,
                         const std::string& more = "") {
  return orvtest::PagePdf(
      "/MediaBox [0 0 200 80] /Resources << /Font << /F 5 0 R >> >>",
      "BT /F 18 Tf 5 34 Td <" + ShiftJISLine(fonts) + "> Tj ET",
      VerticalFont("9 0 R",
                   "/Subtype /CIDFontType2 /CIDToGIDMap 10 0 R /CIDSystemInfo << /Registry (Adobe) /Ordering "
                   "(Japan1) /Supplement 2 >> /W [" + Made(fonts, "rksj.w") + "]",
                   "FontFile2") +
          orvtest::StreamObject(8, "", Made(fonts, "ipa.ttf")) +
          orvtest::StreamObject(9, "/Type /CMap /CMapName /Custom" + entries, Japan1CMap(lines)) +
          orvtest::StreamObject(10, "", Made(fonts, "rksj.cidtogid")) + more);
}

// Embedded CMaps with no lines of their own, which read the line's codes by
// the CMap they build on, however they name it.
const TPeerPage kUsedCMapPages[] = {
    {"usecmap-in-program", [](const fs::path& fonts) { return OverUsedCMap(fonts, "", "/90ms-RKSJ-H usecmap"); },
     true},
    {"usecmap-by-name", [](const fs::path& fonts) { return OverUsedCMap(fonts, " /UseCMap /90ms-RKSJ-H", ""); }},
    {"usecmap-by-stream",
     [](const fs::path& fonts) {
       return OverUsedCMap(fonts, " /UseCMap 11 0 R", "",
                           orvtest::StreamObject(11, "/Type /CMap", Japan1CMap("/90ms-RKSJ-H usecmap")));
     },
     true},
    {"usecmap-stream-using-itself",
     [](const fs::path& fonts) {
       // Two CMaps down, the one with the lines uses itself: the chain ends
       // where it comes back, with its lines read.
       const std::string lines = Japan1CMap(ShiftJISCIDLines(fonts));
       const std::string loop = orvtest::StreamObject(12, "/Type /CMap /UseCMap 12 0 R", lines);
       return OverUsedCMap(fonts, " /UseCMap 11 0 R", "",
                           orvtest::StreamObject(11, "/Type /CMap /UseCMap 12 0 R", Japan1CMap("")) + loop);
     },
     false,
     // pdftoppm crashes on the loop and mutool drops the font: they draw
     // the lines in the font's own CMap.
     [](const fs::path& fonts) { return OverUsedCMap(fonts, "", ShiftJISCIDLines(fonts)); }},
    {"usecmap-stream-codes-redefined",
     [](const fs::path& fonts) {
       // Its own lines give each of the line's codes the CID of the next
       // character: they win over the lines of the CMap it builds on.
       return OverUsedCMap(fonts, " /UseCMap 11 0 R", ShiftedCIDLines(fonts),
                           orvtest::StreamObject(11, "/Type /CMap", Japan1CMap(ShiftJISCIDLines(fonts))));
     },
     false,
     [](const fs::path& fonts) { return OverUsedCMap(fonts, "", kShiftJISCodespace + ShiftedCIDLines(fonts)); }},
    {"usecmap-stream-beside-unknown-name",
     [](const fs::path& fonts) {
       // The stream is read though the program names a CMap not installed.
       return OverUsedCMap(fonts, " /UseCMap 11 0 R", "/NoSuchCMap usecmap",
                           orvtest::StreamObject(11, "/Type /CMap", Japan1CMap(ShiftJISCIDLines(fonts))));
     },
     false, [](const fs::path& fonts) { return OverUsedCMap(fonts, "", ShiftJISCIDLines(fonts)); }},
};

// Each page against both peers, and a blank page against the same check.
void ExpectPagesMatchPeers(std::span<const TPeerPage> pages, const fs::path& dir, const fs::path& fonts, int dpi) {
  for (const TPeerPage& page : pages) {
    const fs::path pdf = dir / (std::string(page.name) + ".pdf");
    orvtest::WriteFile(pdf, page.pdf(fonts));
    const auto ours = orvtest::FacadePicture(pdf, dpi);
    const fs::path drawn = page.reference ? dir / (std::string(page.name) + "-reference.pdf") : pdf;
    if (page.reference) orvtest::WriteFile(drawn, page.reference(fonts));
    for (const char* tool : {"pdftoppm", "mutool"}) {
      if (page.pdftoppmOnly && std::string_view(tool) == "mutool") continue;
      const auto reference = orvtest::ExpectMatchesPeer(ours, tool, drawn, dpi, page.name);
      // The lines are enough that a blank page fails the same check.
      orv::TBitmap blank(reference.width, reference.height);
      blank.FillRect(0, 0, reference.width, reference.height, 0xFFFFFF);
      EXPECT_FALSE(orvtest::MatchesReference(orvtest::ComparePixels(orvtest::FromBitmap(blank), reference)))
          << page.name << " against " << tool << ": a blank page passes";
    }
  }
}

// The fonts the Japanese pages embed, made in dir; empty when a tool is missing.
fs::path MakeJapaneseFonts(const fs::path& dir) {
  for (const char* tool : {"pdftoppm", "mutool", "python3"})
    if (!orvtest::HaveTool(tool)) return {};
  const fs::path fonts = dir / "fonts";
  fs::create_directories(fonts);
  const orvtest::RunResult made = orvtest::Run({"/usr/bin/python3", "-c", kMakeVerticalFonts, fonts.string()}, true);
  EXPECT_EQ(made.exitCode, 0) << made.output;
  return made.exitCode == 0 ? fonts : fs::path();
}

// At 72 dpi pdftoppm hints these sizes to whole pixels and the columns
// leave too little ink to tell a blank page; the glyphs' places show at 150.
constexpr int kJapaneseDpi = 150;

TEST(TextPagesMatchPeers, VerticalWritingPages) {
  const fs::path dir = orvtest::ScratchDir();
  const fs::path fonts = MakeJapaneseFonts(dir);
  if (fonts.empty()) GTEST_SKIP() << "a peer or python3 is missing, or the fonts were not made";
  ExpectPagesMatchPeers(kVerticalPages, dir, fonts, kJapaneseDpi);
}

TEST(TextPagesMatchPeers, EmbeddedCMapsDrawTheCodesOfTheCMapsTheyBuildOn) {
  const fs::path dir = orvtest::ScratchDir();
  const fs::path fonts = MakeJapaneseFonts(dir);
  if (fonts.empty()) GTEST_SKIP() << "a peer or python3 is missing, or the fonts were not made";
  ExpectPagesMatchPeers(kUsedCMapPages, dir, fonts, kJapaneseDpi);
}

}  // namespace
