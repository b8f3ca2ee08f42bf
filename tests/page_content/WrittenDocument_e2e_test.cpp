// The engine's writing side end to end: a document built through the
// engine's own objects (a two-level page tree flattened by Update, content
// streams, a simple TrueType font and a Type0 font over the same embedded
// program, a picture) is written by the serialisers, in clear and encrypted,
// and read back by qpdf, poppler's tools and the engine itself.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>

#include "CodePage1252.h"
#include "Encrypt.h"
#include "MemoryStream.h"
#include "PD8bitFont.h"
#include "PDArray.h"
#include "PDBaseDoc.h"
#include "PDCIDFont.h"
#include "PDCatalog.h"
#include "PDDictionary.h"
#include "PDDocument.h"
#include "PDInteger.h"
#include "PDModelException.h"
#include "PDName.h"
#include "PDReal.h"
#include "PDPage.h"
#include "PDResource.h"
#include "PDStream.h"
#include "PDString.h"
#include "PDUtils.h"
#include "PageRunner.h"
#include "PdfFixture.h"
#include "Streams.h"
#include "Subprocess.h"
#include "TestPaths.h"
#include "WrittenFile.h"

using namespace orv;
namespace fs = std::filesystem;

namespace {

// A fixed system path; SetUp fails each test when the file is missing.
const fs::path kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr std::string_view kSimpleText = "Simple Hello";
// The text shown on page 2 in the Type0 font. Its codes are glyph indices, and readers map them
// back to characters through the ToUnicode map.
const std::u16string kType0Text = u"Type0 W\u00f6rld";
constexpr std::string_view kTitle = "Written by the engine";
constexpr std::string_view kPixels = "\xff\x00\x00\x00\xff\x00\x00\x00\xff\x80\x80\x80";  // 2 x 2 RGB

// Glyph indices, advances and box of the installed font, read through FreeType.
class TFace {
 public:
  // The bytes are copied into bytes_ and kept, because a FreeType memory face reads from the given
  // buffer for as long as it lives. Either failure throws, so a TFace is always usable.
  explicit TFace(const std::string& bytes) : bytes_(bytes) {
    if (FT_Init_FreeType(&library_) != 0) throw std::runtime_error("FreeType did not start");
    if (FT_New_Memory_Face(library_, reinterpret_cast<const FT_Byte*>(bytes_.data()),
                           static_cast<FT_Long>(bytes_.size()), 0, &face_) != 0) {
      throw std::runtime_error("font not readable");
    }
  }
  ~TFace() {
    // The face is released before the library that owns it.
    FT_Done_Face(face_);
    FT_Done_FreeType(library_);
  }
  TFace(const TFace&) = delete;
  TFace& operator=(const TFace&) = delete;

  // FreeType returns 0 for a character the font lacks, and the narrowing cast keeps the index in
  // 16 bits.
  uint16_t Glyph(char16_t c) const { return static_cast<uint16_t>(FT_Get_Char_Index(face_, c)); }
  // In thousandths of the em.
  double Advance(uint16_t glyph) const {
    // FT_LOAD_NO_SCALE leaves the advance in font units. 1024 units on a 2048-unit em give 500
    // thousandths.
    FT_Load_Glyph(face_, glyph, FT_LOAD_NO_SCALE);
    return face_->glyph->advance.x * 1000.0 / face_->units_per_EM;
  }
  // Turns font units into ems; FreeType gives the descender as a negative value, and it stays
  // negative.
  double Em(double units) const { return units / face_->units_per_EM; }
  const FT_Face& Face() const { return face_; }

 private:
  std::string bytes_;
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

// The skeleton the writer starts from: a catalog, a root Pages node over a
// second Pages node that holds both pages and the media box they inherit.
std::string Skeleton() {
  // Object 3 is the inner Pages node that carries the MediaBox both pages inherit. Object 6 is the
  // information dictionary, and its title ExpectEngineReads and ExpectPeersRead look for.
  return orvtest::FillPdfTemplate(
      "%PDF-1.4\n"
      "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
      "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 2 >>\nendobj\n"
      "3 0 obj\n<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 5 0 R] /Count 2 /MediaBox [0 0 300 200] >>\nendobj\n"
      "4 0 obj\n<< /Type /Page /Parent 3 0 R /Resources << >> >>\nendobj\n"
      "5 0 obj\n<< /Type /Page /Parent 3 0 R /Resources << >> >>\nendobj\n"
      "6 0 obj\n<< /Title (" + std::string(kTitle) + ") /CreationDate (D:20261214120000Z) >>\nendobj\n"
      "{{xref}}trailer\n<< /Size {{size}} /Root 1 0 R /Info 6 0 R >>\nstartxref\n{{startxref}}\n%%EOF\n");
}

std::string HexCodes(const TFace& face, std::u16string_view text) {
  std::string hex;
  for (char16_t c : text) {
    // Each character becomes its glyph index as two big-endian bytes in hex, for example glyph
    // 0x0123 gives the digits 0123. These are the codes AddUsedCode registers in BuildAndWrite.
    const uint16_t glyph = face.Glyph(c);
    hex += BufferToHex(std::array<uint8_t, 2>{static_cast<uint8_t>(glyph >> 8), static_cast<uint8_t>(glyph)}.data(), 2);
  }
  return hex;
}

// A literal string in the simple font at 20 points, starting at (20, 150).
std::string Page1Content() { return "BT /F1 20 Tf 20 150 Td (" + std::string(kSimpleText) + ") Tj ET"; }

std::string Page2Content(const TFace& face) {
  // After the text, the 2 x 2 picture is drawn scaled to 60 points square at (20, 20), inside q/Q
  // so that the scaling does not outlast it.
  return "BT /F2 20 Tf 20 150 Td <" + HexCodes(face, kType0Text) + "> Tj ET q 60 0 0 60 20 20 cm /Im1 Do Q";
}

// Lines of text in the Type0 font at 6 points, one line under another.
std::string LinesContent(const TFace& face, const std::vector<std::u16string>& lines) {
  // Starts at y 190 and moves down 8 points after each line, so forty lines would run below the
  // page's 200-point height.
  std::string content = "BT /F2 6 Tf 10 190 Td";
  for (const std::u16string& line : lines) content += " <" + HexCodes(face, line) + "> Tj 0 -8 Td";
  return content + " ET";
}

void SetDescriptorValues(TovPDFont& font, const TFace& face) {
  const FT_Face& f = face.Face();
  font.SetFlags(32);  // nonsymbolic
  // Values are in ems, as Em divides by units per em.
  font.SetAscent(face.Em(f->ascender));
  font.SetDescent(face.Em(f->descender));
  font.SetFontBBox(TovPDRect(face.Em(f->bbox.xMin), face.Em(f->bbox.yMin), face.Em(f->bbox.xMax), face.Em(f->bbox.yMax)));
}

// Casts without a check; the caller must know the object is a dictionary.
TovPDDictionary& Dictionary(TovPDBaseObject* object) { return *static_cast<TovPDDictionary*>(object); }

// What a test changes in the built document before it is written.
using TChange = std::function<void(TovPDDocument&)>;

// Builds the document through the engine's objects and writes it, encrypted
// when security is given. With type0Lines, page 2 shows those lines in the
// Type0 font in place of its text and picture.
std::string BuildAndWrite(const TovPDPermissions* security, const TChange& change = {},
                          const std::vector<std::u16string>& type0Lines = {}) {
  const std::string program = orvtest::ReadFile(kFontFile);
  TFace face(program);
  // false keeps the engine's own content layer, so the real font classes are used.
  pctest::LoadedPdf loaded(Skeleton(), false);
  TovPDDocument& document = loaded.Document();
  // Security is set before anything is built, so the whole document is written encrypted; the
  // empty string is the password to open with.
  if (security) document.SetSecurity(*security, "");
  TovPDPage* page1 = document.GetPage(1);
  TovPDPage* page2 = document.GetPage(2);

  TovPDElementList fonts;
  auto simple = std::make_unique<TovPD8bitFont>(&document, nullptr, "F1", "DejaVuSans", TovPDFontKind::TrueType);
  SetDescriptorValues(*simple, face);
  // Codes 32 to 126 are output, each given the advance of the glyph the same character maps to.
  simple->SetOutputCodes(32, 126);
  for (int code = 32; code <= 126; ++code) {
    simple->SetOutputWidth(static_cast<uint8_t>(code), face.Advance(face.Glyph(static_cast<char16_t>(code))));
  }
  simple->SetOutputEncodingName("WinAnsiEncoding");
  simple->CreateFontObject();
  // One stream feeds both fonts, so both embed the same program.
  TMemoryStream programStream(program);
  simple->EmbedTrueTypeProgram(programStream);
  auto type0 = std::make_unique<TovPDCIDFont>(&document, nullptr, "F2", "DejaVuSans");
  SetDescriptorValues(*type0, face);
  type0->SetFontProgram(programStream);
  type0->CreateFontObject();
  // Each code carries its glyph, its advance and its character, for the width array and the
  // ToUnicode map. The same code can be added more than once.
  for (char16_t c : kType0Text) type0->AddUsedCode(face.Glyph(c), face.Advance(face.Glyph(c)), c);
  // Characters of the extra lines are registered too, so page 2's codes all reach the map.
  // kType0Text is registered even when page 2 shows only the lines.
  for (const std::u16string& line : type0Lines) {
    for (char16_t c : line) type0->AddUsedCode(face.Glyph(c), face.Advance(face.Glyph(c)), c);
  }
  // The font objects are taken before the unique_ptrs move into fonts; after the move, simple and
  // type0 are null.
  TovPDBaseObject& simpleObject = *simple->GetObject();
  TovPDBaseObject& type0Object = *type0->GetObject();
  fonts.push_back({"F1", std::move(simple)});
  fonts.push_back({"F2", std::move(type0)});

  TovPDStream& picture = NewDocumentStream(document, kPixels);
  // Image dictionary entries are set as names, then the sizes as integers, on a stream whose data
  // is kPixels.
  for (auto [key, value] : {std::pair{"Type", "XObject"}, {"Subtype", "Image"}, {"ColorSpace", "DeviceRGB"}}) {
    picture.GetDictionary()->AddValue(key, std::make_unique<TovPDName>(value));
  }
  for (auto [key, value] : {std::pair{"Width", 2}, {"Height", 2}, {"BitsPerComponent", 8}}) {
    picture.GetDictionary()->AddValue(key, std::make_unique<TovPDInteger>(value));
  }

  const std::string contents[] = {Page1Content(),
                                  type0Lines.empty() ? Page2Content(face) : LinesContent(face, type0Lines)};
  TovPDPage* pages[] = {page1, page2};
  for (int i = 0; i < 2; ++i) {
    TovPDDictionary& page = *pages[i]->GetDictionary();
    // Replaces any Contents the page had with a reference to a new stream.
    page.SetValue("Contents", ReferenceTo(NewDocumentStream(document, contents[i])));
    // The skeleton gave each page an empty Resources dictionary. Both pages get F1, F2 and Im1,
    // even where their content uses only some of them.
    TovPDDictionary& resources = Dictionary(page.GetValue("Resources"));
    auto fontEntries = std::make_unique<TovPDDictionary>(document.GetBaseDoc());
    fontEntries->AddValue("F1", ReferenceTo(simpleObject));
    fontEntries->AddValue("F2", ReferenceTo(type0Object));
    resources.AddValue("Font", std::move(fontEntries));
    auto xobjects = std::make_unique<TovPDDictionary>(document.GetBaseDoc());
    xobjects->AddValue("Im1", ReferenceTo(picture));
    resources.AddValue("XObject", std::move(xobjects));
    // Both pages share the one font list.
    pages[i]->GetResources()->UseFonts(&fonts);
  }
  // change runs after the build and before Update, so a test can alter any object that is written.
  if (change) change(document);
  // Update runs before writing, so the file holds the flattened tree.
  document.GetCatalog()->Update();
  return docfix::WriteWhole(document);
}

// dir: the test's folder when it keeps several files (ScratchDir empties it).
fs::path Save(const std::string& pdf, const std::string& name, const fs::path& dir = orvtest::ScratchDir()) {
  const fs::path file = dir / name;
  orvtest::WriteFile(file, pdf);
  return file;
}

// Pixels darker than mid-grey in a binary PGM file.
int DarkPixels(const fs::path& pgm) {
  const std::string bytes = orvtest::ReadFile(pgm);
  size_t at = 0;
  // Steps over the four whitespace-separated header fields. at ends on the single whitespace byte
  // after the maximum, so pixel data starts at at + 1.
  for (int field = 0; field < 4; ++field) {  // "P5", width, height, maximum
    at = bytes.find_first_not_of(" \t\r\n", at);
    at = bytes.find_first_of(" \t\r\n", at);
  }
  int dark = 0;
  // Counts one byte per pixel, which assumes a maximum below 256, as pdftoppm -gray writes. A
  // header "P5 2 2 255" followed by bytes 0 200 10 255 gives 2.
  for (size_t i = at + 1; i < bytes.size(); ++i) dark += static_cast<uint8_t>(bytes[i]) < 128;
  return dark;
}

// A password on a peer's command line: qpdf's one form, poppler's user and
// owner options.
struct TPassword {
  std::string text;
  bool owner = false;

  std::vector<std::string> Qpdf(std::vector<std::string> argv) const {
    // An empty password adds no option; otherwise the option goes right after the program name.
    if (!text.empty()) argv.insert(argv.begin() + 1, "--password=" + text);
    return argv;
  }
  std::vector<std::string> Poppler(std::vector<std::string> argv) const {
    // Owner passwords go through -opw and user passwords through -upw.
    if (!text.empty()) argv.insert(argv.begin() + 1, {owner ? "-opw" : "-upw", text});
    return argv;
  }
};

// What a reader sees of the written file, through the peers.
void ExpectPeersRead(const fs::path& file, const TPassword& password) {
  const orvtest::RunResult check =
      orvtest::Run(password.Qpdf({"qpdf", "--check", file.string()}), true);
  EXPECT_EQ(check.exitCode, 0) << check.output;
  // Any qpdf warning fails the test, not only a non-zero exit.
  EXPECT_EQ(check.output.find("WARNING"), std::string::npos) << check.output;
  const std::string text =
      orvtest::Run(password.Poppler({"pdftotext", "-layout", file.string(), "-"})).output;
  EXPECT_NE(text.find(kSimpleText), std::string::npos) << text;
  EXPECT_NE(text.find("Type0 W\xc3\xb6rld"), std::string::npos) << text;  // through the generated ToUnicode map
  const std::string fontList = orvtest::Run(password.Poppler({"pdffonts", file.string()})).output;
  int embedded = 0;
  // Each font line naming DejaVuSans counts once if it holds " yes "; the simple and Type0 fonts
  // make two.
  for (size_t at = fontList.find("DejaVuSans"); at != std::string::npos; at = fontList.find("DejaVuSans", at + 1)) {
    const std::string line = fontList.substr(at, fontList.find('\n', at) - at);
    if (line.find(" yes ") != std::string::npos) ++embedded;
  }
  EXPECT_EQ(embedded, 2) << fontList;
  const std::string info = orvtest::Run(password.Poppler({"pdfinfo", file.string()})).output;
  // The trailing newline makes the whole title line match, not only a prefix.
  EXPECT_NE(info.find(std::string(kTitle) + "\n"), std::string::npos) << info;
  // The media box the pages inherited from the node that flattening dropped.
  EXPECT_NE(info.find("Page size:       300 x 200 pts"), std::string::npos) << info;
  // pdftoppm writes one file per page as <prefix>-<page>.pgm; the loop below builds those names.
  const fs::path pages = file.parent_path() / (file.stem().string() + "-page");
  const orvtest::RunResult drawn =
      orvtest::Run(password.Poppler({"pdftoppm", "-r", "36", "-gray", file.string(), pages.string()}));
  EXPECT_EQ(drawn.exitCode, 0);
  for (int page = 1; page <= 2; ++page) {
    // At 36 dpi the 300 x 200 point page is 150 x 100 pixels. More than 50 dark pixels shows that
    // the glyphs were drawn.
    EXPECT_GT(DarkPixels(pages.string() + "-" + std::to_string(page) + ".pgm"), 50) << "page " << page;
  }
}

std::string DecodedContents(TovPDPage& page) {
  // ReadStreamBytes returns the decoded data, so an encrypted or compressed stream compares as the
  // text that was built.
  return ReadStreamBytes(page.GetDictionary()->GetValue("Contents"));
}

// The engine reads the written objects back as they were built.
void ExpectEngineReads(const std::string& pdf, const std::string& password, bool encrypted) {
  TovPDDocument document;
  TovPDPermissions none;
  // Permissions with nothing set only carry the password; with an empty one, only unencrypted or
  // empty-user-password files open.
  document.SetSecurity(none, password);
  document.LoadFromStream(std::make_shared<TMemoryStream>(pdf));
  ASSERT_EQ(document.GetPageCount(), 2);
  TovPDPage* page1 = document.GetPage(1);
  TovPDPage* page2 = document.GetPage(2);
  EXPECT_EQ(DecodedContents(*page1), Page1Content());
  TFace face(orvtest::ReadFile(kFontFile));
  EXPECT_EQ(DecodedContents(*page2), Page2Content(face));
  const TovPDBaseObject* title = document.GetBaseDoc()->GetInfo()->GetValue("Title");
  ASSERT_TRUE(title && title->IsString());
  // Information texts go encrypted as UTF-16.
  std::string utf16 = "\xFE\xFF";
  // UTF-16BE after the FE FF byte order mark: each ASCII character is preceded by a zero byte, so
  // "W" becomes "\0W".
  for (char c : kTitle) utf16 += std::string{'\0', c};
  EXPECT_EQ(static_cast<const TovPDString*>(title)->GetValue(), encrypted ? utf16 : std::string(kTitle));
  TovPDDictionary& resources = Dictionary(page2->GetDictionary()->GetValue("Resources"));
  TovPDDictionary& type0 = Dictionary(Dictionary(resources.GetValue("Font")).GetValue("F2"));
  const std::string toUnicode = ReadStreamBytes(type0.GetValue("ToUnicode"));
  // The map must hold the Type0 code of 'W' as two big-endian bytes in angle brackets, the same
  // form HexCodes writes.
  const uint16_t w = face.Glyph(u'W');
  EXPECT_NE(toUnicode.find("<" + BufferToHex(std::array<uint8_t, 2>{static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w)}.data(), 2) + ">"),
            std::string::npos)
      << toUnicode;
  // The simple font's FontFile2 must decode to the whole font file, byte for byte.
  const std::string program = ReadStreamBytes(
      Dictionary(Dictionary(Dictionary(resources.GetValue("Font")).GetValue("F1")).GetValue("FontDescriptor"))
          .GetValue("FontFile2"));
  EXPECT_EQ(program, orvtest::ReadFile(kFontFile));
}

class WrittenDocument : public ::testing::Test {
 protected:
  // Every tool the tests run is checked up front, so a missing one fails at once with its name.
  void SetUp() override {
    // Without the font the fonts would not be embedded and the test would
    // prove nothing about embedding.
    ASSERT_TRUE(fs::exists(kFontFile)) << kFontFile << " is missing (fonts-dejavu-core)";
    for (const char* tool : {"qpdf", "pdftotext", "pdffonts", "pdfinfo", "pdftoppm"}) {
      ASSERT_TRUE(orvtest::HaveTool(tool)) << tool;
    }
  }
};

TEST_F(WrittenDocument, ReadersReadTheDocumentBuiltThroughTheEnginesObjects) {
  const std::string pdf = BuildAndWrite(nullptr);
  ExpectPeersRead(Save(pdf, "clear.pdf"), TPassword{});
  ExpectEngineReads(pdf, "", false);
}

TEST_F(WrittenDocument, UpdateFlattensThePageTreeIntoOneKidsArray) {
  const std::string pdf = BuildAndWrite(nullptr);
  TovPDDocument document;
  document.LoadFromStream(std::make_shared<TMemoryStream>(pdf));
  // After flattening, the root Pages node holds both pages directly.
  const TovPDDictionary& root = Dictionary(document.GetBaseDoc()->GetRoot()->GetValue("Pages"));
  const auto* kids = static_cast<const TovPDArray*>(root.GetValue("Kids"));
  ASSERT_EQ(kids->GetCount(), 2);
  for (int i = 0; i < 2; ++i) {
    const TovPDBaseObject* kid = kids->GetItem(i);
    ASSERT_TRUE(kid && kid->HasType("Page"));
    // GetRawValue keeps the reference itself, so its object number is the one the page's Parent
    // entry points at.
    EXPECT_EQ(static_cast<const TovPDDictionary*>(kid)->GetRawValue("Parent")->GetObjectNumber(),
              root.GetObjectNumber());
  }
}

struct TSecurityCase {
  std::string name;
  // 0 gives revision 2 with a 40-bit key, 1 gives revision 3 with a 128-bit key, as the test
  // checks.
  uint8_t level;
  // Pointers to the bool members that Security sets to true.
  std::vector<bool TovPDPermissions::*> granted;
  // Base -64 is used at level 0 and -3904 at level 1. For example, print (4), high-resolution
  // print (2048) and copy (16) give -3904 + 2068 = -1836.
  int32_t p;  // by the rule: base -64 or -3904 plus each granted bit
};

// Makes gtest print the case name, not the bytes of the struct.
void PrintTo(const TSecurityCase& c, std::ostream* out) { *out << c.name; }

// Security with the user password "u" and the owner password "o".
TovPDPermissions Security(uint8_t level, const std::vector<bool TovPDPermissions::*>& granted = {}) {
  TovPDPermissions security;
  security.enabled = true;
  security.level = level;
  security.userPassword = "u";
  security.ownerPassword = "o";
  // Only the listed permissions are set; all others keep their default values.
  for (auto permission : granted) security.*permission = true;
  return security;
}

class WrittenEncrypted : public WrittenDocument, public ::testing::WithParamInterface<TSecurityCase> {};

TEST_P(WrittenEncrypted, OpensWithEitherPasswordAndDecryptsToWhatWasWritten) {
  const TSecurityCase& c = GetParam();
  const TovPDPermissions security = Security(c.level, c.granted);
  const std::string pdf = BuildAndWrite(&security);
  const fs::path file = Save(pdf, "encrypted.pdf");

  const std::string shown = orvtest::Run({"qpdf", "--show-encryption", "--show-encryption-key", "--password=o",
                                          file.string()}).output;
  // Level 0 must come out as revision 2 and any other level as revision 3.
  EXPECT_NE(shown.find("R = " + std::string(c.level == 0 ? "2" : "3") + "\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("P = " + std::to_string(c.p) + "\n"), std::string::npos) << shown;
  const size_t keyAt = shown.find("Encryption key = ");
  ASSERT_NE(keyAt, std::string::npos) << shown;
  // 17 is the length of "Encryption key = ".
  const size_t keyDigits = shown.find('\n', keyAt) - (keyAt + 17);
  // A 40-bit key is 5 bytes (10 hex digits), and a 128-bit key is 16 bytes (32 hex digits).
  EXPECT_EQ(keyDigits, c.level == 0 ? 10u : 32u) << shown;

  // Both peers and the engine must open the file with the user password and with the owner
  // password.
  for (const TPassword& password : {TPassword{"u", false}, TPassword{"o", true}}) {
    SCOPED_TRACE(password.text);
    ExpectPeersRead(file, password);
    ExpectEngineReads(pdf, password.text, true);
  }
  const orvtest::RunResult wrong = orvtest::Run({"qpdf", "--check", "--password=x", file.string()}, true);
  EXPECT_NE(wrong.exitCode, 0);
  EXPECT_NE(wrong.output.find("invalid password"), std::string::npos) << wrong.output;
  TovPDDocument engine;
  // Loading with a wrong password must throw ExPasswordRequired, not produce a document.
  engine.SetSecurity(TovPDPermissions{}, "x");
  EXPECT_THROW(engine.LoadFromStream(std::make_shared<TMemoryStream>(pdf)), PDModelException::ExPasswordRequired);
}

using P = TovPDPermissions;
// The P values follow the rule in TSecurityCase: 40-bit print only gives -64 + 4 = -60. Everything
// at 40 bits gives -64 + 4 + 8 + 16 + 32 = -4, because the other bits already sit in the base.
INSTANTIATE_TEST_SUITE_P(
    LevelsAndPermissions, WrittenEncrypted,
    ::testing::Values(TSecurityCase{"Bits40PrintOnly", 0, {&P::print}, -60},
                      TSecurityCase{"Bits40Everything", 0,
                                    {&P::print, &P::highResPrint, &P::modify, &P::copy, &P::annotate, &P::fillForms,
                                     &P::assemble, &P::accessibility},
                                    -4},
                      TSecurityCase{"Bits128Nothing", 1, {}, -3904},
                      TSecurityCase{"Bits128PrintHighResCopy", 1, {&P::print, &P::highResPrint, &P::copy}, -1836},
                      // High resolution counts only with printing.
                      TSecurityCase{"Bits128HighResWithoutPrint", 1, {&P::highResPrint, &P::fillForms}, -3648},
                      TSecurityCase{"Bits128Everything", 1,
                                    {&P::print, &P::highResPrint, &P::modify, &P::copy, &P::annotate, &P::fillForms,
                                     &P::assemble, &P::accessibility},
                                    -4}),
    [](const ::testing::TestParamInfo<TSecurityCase>& info) { return info.param.name; });

// The rest of the line that starts with prefix in a peer's report, or "".
std::string LineAfter(const std::string& report, const std::string& prefix) {
  // at moves to the byte after the next newline, so each pass tests the start of one line.
  for (size_t at = 0; at < report.size(); at = report.find('\n', at) + 1) {
    if (report.compare(at, prefix.size(), prefix) == 0) {
      const size_t end = report.find('\n', at);
      // When no newline follows, npos is passed as the count, which takes the rest of the report.
      const std::string rest = report.substr(at + prefix.size(), end == std::string::npos ? end : end - at - prefix.size());
      // Drops leading spaces. A rest made only of spaces gives an empty string, because std::min
      // turns npos into the size.
      return rest.substr(std::min(rest.find_first_not_of(' '), rest.size()));
    }
    // Stops at the last line, because npos + 1 would wrap to 0 and rescan the report.
    if (report.find('\n', at) == std::string::npos) break;
  }
  return "";
}

TEST_F(WrittenDocument, RealsBelowATenThousandthAreWrittenAsPlainDecimals) {
  // PDF numbers have no exponent form: 1E-5 reads as a string to qpdf and
  // breaks the box for poppler.
  const std::string pdf = BuildAndWrite(nullptr, [](TovPDDocument& document) {
    auto box = std::make_unique<TovPDArray>(document.GetBaseDoc());
    // The first two values lie below a ten-thousandth, where exponent form would appear if the
    // writer used it.
    for (double value : {0.00001, 0.0000001, 300.0, 200.0}) box->Add(std::make_unique<TovPDReal>(value));
    document.GetPage(2)->GetDictionary()->SetValue("CropBox", std::move(box));
  });
  const fs::path file = Save(pdf, "small-reals.pdf");
  ExpectPeersRead(file, TPassword{});
  const std::string boxes = orvtest::Run({"pdfinfo", "-box", "-f", "2", "-l", "2", file.string()}).output;
  // pdfinfo prints two decimals, so the two tiny values appear as 0.00.
  EXPECT_EQ(LineAfter(boxes, "Page    2 CropBox:"), "0.00     0.00   300.00   200.00") << boxes;
  TovPDDocument document;
  document.LoadFromStream(std::make_shared<TMemoryStream>(pdf));
  const TovPDRect* crop = document.GetPage(2)->GetCropBox();
  ASSERT_NE(crop, nullptr);
  // The engine must read back the exact values, not zeros.
  EXPECT_DOUBLE_EQ(crop->GetLeft(), 0.00001);
  EXPECT_DOUBLE_EQ(crop->GetBottom(), 0.0000001);
}

TEST_F(WrittenDocument, EncryptedInformationTextsKeepTheCharactersOfTheirPDFDocEncoding) {
  // Bytes where PDFDocEncoding and Windows-1252 differ: bullet, em dash,
  // L with stroke and euro in a literal title; quotation marks in a hex subject.
  const TChange information = [](TovPDDocument& document) {
    TovPDDictionary& info = *document.GetBaseDoc()->GetInfo();
    // false writes a literal string and true a hex one, as the comment above describes.
    info.SetValue("Title", std::make_unique<TovPDString>("A\x80" "B\x84" "C\x95" "D\xA0", false));
    info.SetValue("Subject", std::make_unique<TovPDString>("8D51758E", true));
  };
  const std::string title = cp1252::ToUtf8(u"A\u2022B\u2014C\u0141D\u20AC");
  const std::string subject = cp1252::ToUtf8(u"\u201CQu\u201D");
  const fs::path dir = orvtest::ScratchDir();
  const std::string clear =
      orvtest::Run({"pdfinfo", Save(BuildAndWrite(nullptr, information), "doc-encoding.pdf", dir)}).output;
  // The clear file is checked first, so the encrypted cases compare against what poppler reads
  // without encryption.
  ASSERT_EQ(LineAfter(clear, "Title:"), title) << "poppler reads the fixture's bytes so";
  ASSERT_EQ(LineAfter(clear, "Subject:"), subject) << clear;
  // Both key lengths are checked, with the user password.
  for (uint8_t level : {0, 1}) {
    SCOPED_TRACE(static_cast<int>(level));
    const TovPDPermissions security = Security(level);
    const fs::path file = Save(BuildAndWrite(&security, information), "doc-encoding-encrypted.pdf", dir);
    const std::string info = orvtest::Run({"pdfinfo", "-upw", "u", file.string()}).output;
    EXPECT_EQ(LineAfter(info, "Title:"), title) << info;
    EXPECT_EQ(LineAfter(info, "Subject:"), subject) << info;
  }
}

// Words of pdftotext -bbox: text, left and right edge in points.
struct TWordBox {
  std::string text;
  double left;
  double right;
};

std::vector<TWordBox> WordBoxes(const fs::path& file, int page) {
  // The trailing underscore keeps this name apart from the page parameter.
  const std::string page_ = std::to_string(page);
  const std::string html = orvtest::Run({"pdftotext", "-bbox", "-f", page_, "-l", page_, file.string(), "-"}).output;
  static const std::regex kWord(
      R"re(<word xMin="([0-9.]+)" yMin="[0-9.]+" xMax="([0-9.]+)" yMax="[0-9.]+">([^<]*)</word>)re");
  std::vector<TWordBox> words;
  for (std::sregex_iterator it(html.begin(), html.end(), kWord), end; it != end; ++it) {
    words.push_back({(*it)[3].str(), std::stod((*it)[1].str()), std::stod((*it)[2].str())});
  }
  return words;
}

TEST_F(WrittenDocument, ReadersAdvanceEveryGlyphByTheProgramsOwnWidth) {
  // The simple font's /Widths and the Type0 font's /W as a reader applies
  // them: each word runs from 20 points plus the advances of the glyphs
  // before it to the advances of its own, at 20 points a em.
  TFace face(orvtest::ReadFile(kFontFile));
  const fs::path file = Save(BuildAndWrite(nullptr), "widths.pdf");
  const std::pair<int, std::u16string> lines[] = {{1, u"Simple Hello"}, {2, kType0Text}};
  for (const auto& [page, text] : lines) {
    const std::vector<TWordBox> words = WordBoxes(file, page);
    std::vector<TWordBox> expected;
    // Words start at 20 points, the x of the Td in both contents.
    double x = 20;
    for (size_t start = 0; start < text.size();) {
      size_t end = std::min(text.find(u' ', start), text.size());
      const double left = x;
      // Each advance is scaled to the 20-point size: an advance of 600 thousandths adds 12 points.
      for (size_t i = start; i < end; ++i) x += face.Advance(face.Glyph(text[i])) * 20 / 1000;
      expected.push_back({cp1252::ToUtf8(text.substr(start, end - start)), left, x});
      // The space's advance moves x between words but belongs to neither word's box.
      if (end < text.size()) x += face.Advance(face.Glyph(u' ')) * 20 / 1000;
      start = end + 1;
    }
    ASSERT_EQ(words.size(), expected.size()) << "page " << page;
    for (size_t i = 0; i < words.size(); ++i) {
      SCOPED_TRACE(expected[i].text);
      EXPECT_EQ(words[i].text, expected[i].text);
      // A hundredth of a point allows for the rounding of the printed coordinates.
      EXPECT_NEAR(words[i].left, expected[i].left, 0.01);
      EXPECT_NEAR(words[i].right, expected[i].right, 0.01);
    }
  }
}

TEST_F(WrittenDocument, TheGeneratedToUnicodeMapCoversEveryCodeInBlocksOfAHundred) {
  // Latin letters, signs and Latin Extended-A: several hundred codes, glyph
  // indices on both sides of 256, so that a code space from the lowest to
  // the highest code leaves codes outside it byte by byte.
  TFace face(orvtest::ReadFile(kFontFile));
  std::u16string shown;
  for (char16_t c = 0x21; c <= 0x17F; ++c) {
    // Skips DEL, the C1 controls and no-break space (0x7F to 0xA0), the soft hyphen, and
    // characters without a glyph in the font.
    if ((c >= 0x7F && c <= 0xA0) || c == 0xAD || face.Glyph(c) == 0) continue;
    shown += c;
  }
  std::vector<std::u16string> lines;
  // Forty characters a line, each drawn 8 points below the one before.
  for (size_t at = 0; at < shown.size(); at += 40) lines.push_back(shown.substr(at, 40));
  uint16_t lowest = 0xFFFF, highest = 0;
  for (char16_t c : shown) {
    lowest = std::min(lowest, face.Glyph(c));
    highest = std::max(highest, face.Glyph(c));
  }
  // These assertions fail fast if the installed font no longer gives indices on both sides of 256
  // or enough characters.
  ASSERT_LT(lowest, 0x100);
  ASSERT_GE(highest, 0x100);
  ASSERT_GT(shown.size(), 300u);

  const std::string pdf = BuildAndWrite(nullptr, {}, lines);
  const fs::path file = Save(pdf, "many-codes.pdf");
  const orvtest::RunResult check = orvtest::Run({"qpdf", "--check", file.string()}, true);
  EXPECT_EQ(check.exitCode, 0) << check.output;
  EXPECT_EQ(check.output.find("WARNING"), std::string::npos) << check.output;
  // Each reader gives back every character shown; MuPDF keeps to the code
  // space, Ghostscript to the blocks.
  const std::vector<std::string> readers[] = {
      {"pdftotext", "-f", "2", "-l", "2", file.string(), "-"},
      {"mutool", "draw", "-F", "txt", "-o", "-", file.string(), "2"},
      {"gs", "-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=txtwrite", "-dFirstPage=2", "-dLastPage=2", "-sOutputFile=-",
       file.string()}};
  for (const std::vector<std::string>& reader : readers) {
    std::string text = orvtest::Run(reader).output;
    // Readers differ in line breaks and spacing, so all white space is removed before the
    // comparison.
    std::erase_if(text, [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
    EXPECT_EQ(text, cp1252::ToUtf8(shown)) << reader.front();
  }

  // The map as the file holds it, through qpdf: the code space covers every
  // code, and no block holds more than a hundred entries (Adobe Technical
  // Note 5014).
  TovPDDocument document;
  document.LoadFromStream(std::make_shared<TMemoryStream>(pdf));
  TovPDDictionary& resources = Dictionary(document.GetPage(2)->GetDictionary()->GetValue("Resources"));
  TovPDBaseObject* toUnicode = Dictionary(Dictionary(resources.GetValue("Font")).GetValue("F2")).GetRawValue("ToUnicode");
  ASSERT_TRUE(toUnicode && toUnicode->IsIndirectRef());
  const std::string map = orvtest::Run({"qpdf", "--show-object=" + std::to_string(toUnicode->GetObjectNumber()),
                                        "--filtered-stream-data", file.string()}).output;
  // One range over all 16-bit codes, written with CR LF line ends as the map holds them.
  EXPECT_NE(map.find("1 begincodespacerange\r\n<0000><FFFF>\r\nendcodespacerange"), std::string::npos) << map;
  // Matches a block header count, bfchar or bfrange, lines of two or three 4-digit codes, and an
  // end keyword of the same kind through \2.
  static const std::regex kBlock(R"((\d+) beginbf(char|range)\r\n((?:(?:<[0-9A-F]{4}>){2,3}\r\n)*)endbf\2)");
  size_t mapped = 0;
  for (std::sregex_iterator it(map.begin(), map.end(), kBlock), end; it != end; ++it) {
    const size_t count = std::stoul((*it)[1].str());
    EXPECT_LE(count, 100u);
    // Each entry line ends in one newline, so the newline count must equal the announced count.
    EXPECT_EQ(static_cast<size_t>(std::count((*it)[3].first, (*it)[3].second, '\n')), count) << "as announced";
    mapped += count;
  }
  // Both page-2 texts' characters were registered as used codes, so the expected entry count is
  // the number of distinct characters among them.
  std::u16string distinct = shown + kType0Text;
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  EXPECT_EQ(mapped, distinct.size()) << "one entry a code";
}

// The security a file carries as qpdf reports it when opened with password.
struct TQpdfSecurity {
  std::string r;
  std::string p;
  std::string key;
  std::string o;
  std::string u;
  std::string matched;  // "owner" or "user"
};

TQpdfSecurity QpdfSecurity(const fs::path& file, const std::string& password) {
  const std::string pw = "--password=" + password;
  const std::string shown =
      orvtest::Run({"qpdf", "--show-encryption", "--show-encryption-key", pw, file.string()}).output;
  // Missing lines give empty strings, as LineAfter does.
  TQpdfSecurity security{LineAfter(shown, "R = "), LineAfter(shown, "P = "), LineAfter(shown, "Encryption key = "),
                         "", "", ""};
  const std::string supplied = LineAfter(shown, "Supplied password is ");
  // Keeps the first word after "Supplied password is ", which the tests compare with "owner" or
  // "user".
  security.matched = supplied.substr(0, supplied.find(' '));
  const std::string trailer = orvtest::Run({"qpdf", pw, "--show-object=trailer", file.string()}).output;
  std::smatch found;
  // With no /Encrypt reference in the trailer, O and U stay empty.
  if (!std::regex_search(trailer, found, std::regex(R"(/Encrypt (\d+) 0 R)"))) return security;
  const std::string encrypt = orvtest::Run({"qpdf", pw, "--show-object=" + found[1].str(), file.string()}).output;
  // 64 lower-case hex digits, that is 32 bytes; other lengths leave the field empty.
  if (std::regex_search(encrypt, found, std::regex(R"(/O <([0-9a-f]{64})>)"))) security.o = found[1];
  if (std::regex_search(encrypt, found, std::regex(R"(/U <([0-9a-f]{64})>)"))) security.u = found[1];
  return security;
}

// qpdf's options granting what permissions grants at the level.
std::vector<std::string> QpdfEncryptOptions(const TovPDPermissions& permissions) {
  auto yn = [](bool granted) { return std::string(granted ? "y" : "n"); };
  // 40-bit encryption offers only these four permissions, so the level-1 fields are not passed.
  if (permissions.level == 0) {
    return {"40", "--print=" + yn(permissions.print), "--modify=" + yn(permissions.modify),
            "--extract=" + yn(permissions.copy), "--annotate=" + yn(permissions.annotate)};
  }
  // High-resolution printing only counts with printing: print without highResPrint gives "low",
  // and no print gives "none" whatever highResPrint says.
  const std::string print = !permissions.print ? "none" : permissions.highResPrint ? "full" : "low";
  return {"128", "--use-aes=n", "--print=" + print, "--modify-other=" + yn(permissions.modify),
          "--extract=" + yn(permissions.copy), "--annotate=" + yn(permissions.annotate),
          "--form=" + yn(permissions.fillForms), "--assemble=" + yn(permissions.assemble),
          "--accessibility=" + yn(permissions.accessibility)};
}

// Encrypts in with qpdf (passwords u and o, RC4); the input's first
// identifier stays the file's.
void QpdfEncrypt(const fs::path& in, const fs::path& out, const std::vector<std::string>& options) {
  // --allow-weak-crypto lets qpdf write RC4 keys; "--" ends the options before the file names.
  std::vector<std::string> argv = {"qpdf", "--allow-weak-crypto", "--encrypt", "u", "o"};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.insert(argv.end(), {"--", in.string(), out.string()});
  const orvtest::RunResult made = orvtest::Run(argv, true);
  ASSERT_EQ(made.exitCode, 0) << made.output;
}

TEST_P(WrittenEncrypted, OUAndTheKeysAreWhatQpdfComputesForTheSamePasswordsAndIdentifier) {
  const TSecurityCase& c = GetParam();
  const TovPDPermissions security = Security(c.level, c.granted);
  const fs::path dir = orvtest::ScratchDir();
  const fs::path ours = Save(BuildAndWrite(&security), "ours.pdf", dir);
  // qpdf decrypts our file (with our object keys) and encrypts it again
  // under the same identifier.
  const fs::path clear = dir / "decrypted.pdf";
  // The owner password decrypts, and the clear copy must still pass the peer checks.
  const orvtest::RunResult decrypted =
      orvtest::Run({"qpdf", "--password=o", "--decrypt", ours.string(), clear.string()}, true);
  ASSERT_EQ(decrypted.exitCode, 0) << decrypted.output;
  ExpectPeersRead(clear, TPassword{});
  const fs::path theirs = dir / "theirs.pdf";
  QpdfEncrypt(clear, theirs, QpdfEncryptOptions(security));

  const TQpdfSecurity mine = QpdfSecurity(ours, "o");
  const TQpdfSecurity peer = QpdfSecurity(theirs, "o");
  EXPECT_EQ(mine.p, std::to_string(c.p));
  EXPECT_EQ(peer.p, mine.p) << "the fixture grants qpdf the same permissions";
  EXPECT_EQ(mine.r, peer.r);
  // Same passwords and same identifier must give the same key, so a difference here points at the
  // key computation.
  EXPECT_EQ(mine.key, peer.key);
  EXPECT_EQ(mine.o, peer.o);
  // From revision 3 on only U's first 16 bytes are defined; the rest is padding.
  const size_t digits = c.level == 0 ? 64 : 32;
  EXPECT_EQ(mine.u.substr(0, digits), peer.u.substr(0, digits));
  // O must be a full 32 bytes.
  EXPECT_EQ(mine.o.size(), 64u);
}

struct TKeptSecurityCase {
  std::string name;
  std::vector<std::string> qpdfOptions;
  std::string openWith;
  std::string r;
  int32_t p;
};

void PrintTo(const TKeptSecurityCase& c, std::ostream* out) { *out << c.name; }

class WrittenAgain : public WrittenDocument, public ::testing::WithParamInterface<TKeptSecurityCase> {};

TEST_P(WrittenAgain, ADocumentLoadedEncryptedKeepsItsPasswordsPermissionsAndKey) {
  // Encrypted by qpdf, opened by the engine with one of its passwords and
  // written without new security settings.
  const TKeptSecurityCase& c = GetParam();
  const fs::path dir = orvtest::ScratchDir();
  const fs::path clear = Save(BuildAndWrite(nullptr), "clear.pdf", dir);
  const fs::path original = dir / "original.pdf";
  QpdfEncrypt(clear, original, c.qpdfOptions);
  TovPDDocument document;
  // Opened with the case's password and default permissions, so the written file can only carry
  // over the loaded security.
  document.SetSecurity(TovPDPermissions{}, c.openWith);
  document.LoadFromStream(std::make_shared<TMemoryStream>(orvtest::ReadFile(original)));
  // Written without SetSecurity, so what the file carries comes from the loaded document.
  const fs::path again = Save(docfix::WriteWhole(document), "again.pdf", dir);

  const TQpdfSecurity before = QpdfSecurity(original, "o");
  ASSERT_EQ(before.p, std::to_string(c.p));
  ASSERT_EQ(before.r, c.r);
  const TQpdfSecurity after = QpdfSecurity(again, "o");
  EXPECT_EQ(after.r, before.r);
  EXPECT_EQ(after.p, before.p);
  EXPECT_EQ(after.key, before.key);
  EXPECT_EQ(after.o, before.o);
  EXPECT_EQ(after.u, before.u);
  // Both passwords must still be told apart after the rewrite.
  EXPECT_EQ(after.matched, "owner");
  EXPECT_EQ(QpdfSecurity(again, "u").matched, "user");
  for (const TPassword& password : {TPassword{"u", false}, TPassword{"o", true}}) {
    SCOPED_TRACE(password.text);
    ExpectPeersRead(again, password);
  }
}

// P values: 128-bit without printing gives -3904 plus every bit but print (4) and high-resolution
// print (2048), that is -3904 + 1848 = -2056. 40-bit without modify and annotate gives -64 + 4 +
// 16 = -44. Revision 4 without copy gives -3904 + 3900 - 16 = -20.
INSTANTIATE_TEST_SUITE_P(
    QpdfEncrypted, WrittenAgain,
    ::testing::Values(
        TKeptSecurityCase{"Bits128NoPrintingOpenedByTheOwner", {"128", "--use-aes=n", "--print=none"}, "o", "3", -2056},
        TKeptSecurityCase{"Bits128NoPrintingOpenedByTheUser", {"128", "--use-aes=n", "--print=none"}, "u", "3", -2056},
        TKeptSecurityCase{"Bits40NoChangesOpenedByTheUser", {"40", "--modify=n", "--annotate=n"}, "u", "2", -44},
        TKeptSecurityCase{"Revision4NoCopyOpenedByTheOwner",
                          {"128", "--use-aes=n", "--force-V4", "--extract=n"}, "o", "4", -20}),
    [](const ::testing::TestParamInfo<TKeptSecurityCase>& info) { return info.param.name; });

}  // namespace
