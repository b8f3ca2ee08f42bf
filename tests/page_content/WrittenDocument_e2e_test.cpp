// The engine's writing side end to end: a document built through the
// engine's own objects (a two-level page tree flattened by Update, content
// streams, a simple TrueType font and a Type0 font over the same embedded
// program, a picture) is written by the serialisers, in clear and encrypted,
// and read back by qpdf, poppler's tools and the engine itself.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <filesystem>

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

const fs::path kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr std::string_view kSimpleText = "Simple Hello";
const std::u16string kType0Text = u"Type0 W\u00f6rld";
constexpr std::string_view kTitle = "Written by the engine";
constexpr std::string_view kPixels = "\xff\x00\x00\x00\xff\x00\x00\x00\xff\x80\x80\x80";  // 2 x 2 RGB

// Glyph indices, advances and box of the installed font, read through FreeType.
class TFace {
 public:
  explicit TFace(const std::string& bytes) : bytes_(bytes) {
    if (FT_Init_FreeType(&library_) != 0) throw std::runtime_error("FreeType did not start");
    if (FT_New_Memory_Face(library_, reinterpret_cast<const FT_Byte*>(bytes_.data()),
                           static_cast<FT_Long>(bytes_.size()), 0, &face_) != 0) {
      throw std::runtime_error("font not readable");
    }
  }
  ~TFace() {
    FT_Done_Face(face_);
    FT_Done_FreeType(library_);
  }
  TFace(const TFace&) = delete;
  TFace& operator=(const TFace&) = delete;

  uint16_t Glyph(char16_t c) const { return static_cast<uint16_t>(FT_Get_Char_Index(face_, c)); }
  // In thousandths of the em.
  double Advance(uint16_t glyph) const {
    FT_Load_Glyph(face_, glyph, FT_LOAD_NO_SCALE);
    return face_->glyph->advance.x * 1000.0 / face_->units_per_EM;
  }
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
    const uint16_t glyph = face.Glyph(c);
    hex += BufferToHex(std::array<uint8_t, 2>{static_cast<uint8_t>(glyph >> 8), static_cast<uint8_t>(glyph)}.data(), 2);
  }
  return hex;
}

std::string Page1Content() { return "BT /F1 20 Tf 20 150 Td (" + std::string(kSimpleText) + ") Tj ET"; }

std::string Page2Content(const TFace& face) {
  return "BT /F2 20 Tf 20 150 Td <" + HexCodes(face, kType0Text) + "> Tj ET q 60 0 0 60 20 20 cm /Im1 Do Q";
}

void SetDescriptorValues(TovPDFont& font, const TFace& face) {
  const FT_Face& f = face.Face();
  font.SetFlags(32);  // nonsymbolic
  font.SetAscent(face.Em(f->ascender));
  font.SetDescent(face.Em(f->descender));
  font.SetFontBBox(TovPDRect(face.Em(f->bbox.xMin), face.Em(f->bbox.yMin), face.Em(f->bbox.xMax), face.Em(f->bbox.yMax)));
}

TovPDDictionary& Dictionary(TovPDBaseObject* object) { return *static_cast<TovPDDictionary*>(object); }

// Builds the document through the engine's objects and writes it, encrypted
// when security is given.
std::string BuildAndWrite(const TovPDPermissions* security) {
  const std::string program = orvtest::ReadFile(kFontFile);
  TFace face(program);
  pctest::LoadedPdf loaded(Skeleton(), false);
  TovPDDocument& document = loaded.Document();
  if (security) document.SetSecurity(*security, "");
  TovPDPage* page1 = document.GetPage(1);
  TovPDPage* page2 = document.GetPage(2);

  TovPDElementList fonts;
  auto simple = std::make_unique<TovPD8bitFont>(&document, nullptr, "F1", "DejaVuSans", TovPDFontKind::TrueType);
  SetDescriptorValues(*simple, face);
  simple->SetOutputCodes(32, 126);
  for (int code = 32; code <= 126; ++code) {
    simple->SetOutputWidth(static_cast<uint8_t>(code), face.Advance(face.Glyph(static_cast<char16_t>(code))));
  }
  simple->SetOutputEncodingName("WinAnsiEncoding");
  simple->CreateFontObject();
  TMemoryStream programStream(program);
  simple->EmbedTrueTypeProgram(programStream);
  auto type0 = std::make_unique<TovPDCIDFont>(&document, nullptr, "F2", "DejaVuSans");
  SetDescriptorValues(*type0, face);
  type0->SetFontProgram(programStream);
  type0->CreateFontObject();
  for (char16_t c : kType0Text) type0->AddUsedCode(face.Glyph(c), face.Advance(face.Glyph(c)), c);
  TovPDBaseObject& simpleObject = *simple->GetObject();
  TovPDBaseObject& type0Object = *type0->GetObject();
  fonts.push_back({"F1", std::move(simple)});
  fonts.push_back({"F2", std::move(type0)});

  TovPDStream& picture = NewDocumentStream(document, kPixels);
  for (auto [key, value] : {std::pair{"Type", "XObject"}, {"Subtype", "Image"}, {"ColorSpace", "DeviceRGB"}}) {
    picture.GetDictionary()->AddValue(key, std::make_unique<TovPDName>(value));
  }
  for (auto [key, value] : {std::pair{"Width", 2}, {"Height", 2}, {"BitsPerComponent", 8}}) {
    picture.GetDictionary()->AddValue(key, std::make_unique<TovPDInteger>(value));
  }

  const std::string contents[] = {Page1Content(), Page2Content(face)};
  TovPDPage* pages[] = {page1, page2};
  for (int i = 0; i < 2; ++i) {
    TovPDDictionary& page = *pages[i]->GetDictionary();
    page.SetValue("Contents", ReferenceTo(NewDocumentStream(document, contents[i])));
    TovPDDictionary& resources = Dictionary(page.GetValue("Resources"));
    auto fontEntries = std::make_unique<TovPDDictionary>(document.GetBaseDoc());
    fontEntries->AddValue("F1", ReferenceTo(simpleObject));
    fontEntries->AddValue("F2", ReferenceTo(type0Object));
    resources.AddValue("Font", std::move(fontEntries));
    auto xobjects = std::make_unique<TovPDDictionary>(document.GetBaseDoc());
    xobjects->AddValue("Im1", ReferenceTo(picture));
    resources.AddValue("XObject", std::move(xobjects));
    pages[i]->GetResources()->UseFonts(&fonts);
  }
  document.GetCatalog()->Update();
  return docfix::WriteWhole(document);
}

fs::path Save(const std::string& pdf, const std::string& name) {
  const fs::path file = orvtest::ScratchDir() / name;
  orvtest::WriteFile(file, pdf);
  return file;
}

// Pixels darker than mid-grey in a binary PGM file.
int DarkPixels(const fs::path& pgm) {
  const std::string bytes = orvtest::ReadFile(pgm);
  size_t at = 0;
  for (int field = 0; field < 4; ++field) {  // "P5", width, height, maximum
    at = bytes.find_first_not_of(" \t\r\n", at);
    at = bytes.find_first_of(" \t\r\n", at);
  }
  int dark = 0;
  for (size_t i = at + 1; i < bytes.size(); ++i) dark += static_cast<uint8_t>(bytes[i]) < 128;
  return dark;
}

// A password on a peer's command line: qpdf's one form, poppler's user and
// owner options.
struct TPassword {
  std::string text;
  bool owner = false;

  std::vector<std::string> Qpdf(std::vector<std::string> argv) const {
    if (!text.empty()) argv.insert(argv.begin() + 1, "--password=" + text);
    return argv;
  }
  std::vector<std::string> Poppler(std::vector<std::string> argv) const {
    if (!text.empty()) argv.insert(argv.begin() + 1, {owner ? "-opw" : "-upw", text});
    return argv;
  }
};

// What a reader sees of the written file, through the peers.
void ExpectPeersRead(const fs::path& file, const TPassword& password) {
  const orvtest::RunResult check =
      orvtest::Run(password.Qpdf({"qpdf", "--check", file.string()}), true);
  EXPECT_EQ(check.exitCode, 0) << check.output;
  EXPECT_EQ(check.output.find("WARNING"), std::string::npos) << check.output;
  const std::string text =
      orvtest::Run(password.Poppler({"pdftotext", "-layout", file.string(), "-"})).output;
  EXPECT_NE(text.find(kSimpleText), std::string::npos) << text;
  EXPECT_NE(text.find("Type0 W\xc3\xb6rld"), std::string::npos) << text;  // through the generated ToUnicode map
  const std::string fontList = orvtest::Run(password.Poppler({"pdffonts", file.string()})).output;
  int embedded = 0;
  for (size_t at = fontList.find("DejaVuSans"); at != std::string::npos; at = fontList.find("DejaVuSans", at + 1)) {
    const std::string line = fontList.substr(at, fontList.find('\n', at) - at);
    if (line.find(" yes ") != std::string::npos) ++embedded;
  }
  EXPECT_EQ(embedded, 2) << fontList;
  const std::string info = orvtest::Run(password.Poppler({"pdfinfo", file.string()})).output;
  EXPECT_NE(info.find(std::string(kTitle) + "\n"), std::string::npos) << info;
  // The media box the pages inherited from the node that flattening dropped.
  EXPECT_NE(info.find("Page size:       300 x 200 pts"), std::string::npos) << info;
  const fs::path pages = file.parent_path() / (file.stem().string() + "-page");
  const orvtest::RunResult drawn =
      orvtest::Run(password.Poppler({"pdftoppm", "-r", "36", "-gray", file.string(), pages.string()}));
  EXPECT_EQ(drawn.exitCode, 0);
  for (int page = 1; page <= 2; ++page) {
    EXPECT_GT(DarkPixels(pages.string() + "-" + std::to_string(page) + ".pgm"), 50) << "page " << page;
  }
}

std::string DecodedContents(TovPDPage& page) {
  return ReadStreamBytes(page.GetDictionary()->GetValue("Contents"));
}

// The engine reads the written objects back as they were built.
void ExpectEngineReads(const std::string& pdf, const std::string& password, bool encrypted) {
  TovPDDocument document;
  TovPDPermissions none;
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
  for (char c : kTitle) utf16 += std::string{'\0', c};
  EXPECT_EQ(static_cast<const TovPDString*>(title)->GetValue(), encrypted ? utf16 : std::string(kTitle));
  TovPDDictionary& resources = Dictionary(page2->GetDictionary()->GetValue("Resources"));
  TovPDDictionary& type0 = Dictionary(Dictionary(resources.GetValue("Font")).GetValue("F2"));
  const std::string toUnicode = ReadStreamBytes(type0.GetValue("ToUnicode"));
  const uint16_t w = face.Glyph(u'W');
  EXPECT_NE(toUnicode.find("<" + BufferToHex(std::array<uint8_t, 2>{static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w)}.data(), 2) + ">"),
            std::string::npos)
      << toUnicode;
  const std::string program = ReadStreamBytes(
      Dictionary(Dictionary(Dictionary(resources.GetValue("Font")).GetValue("F1")).GetValue("FontDescriptor"))
          .GetValue("FontFile2"));
  EXPECT_EQ(program, orvtest::ReadFile(kFontFile));
}

class WrittenDocument : public ::testing::Test {
 protected:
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
  const TovPDDictionary& root = Dictionary(document.GetBaseDoc()->GetRoot()->GetValue("Pages"));
  const auto* kids = static_cast<const TovPDArray*>(root.GetValue("Kids"));
  ASSERT_EQ(kids->GetCount(), 2);
  for (int i = 0; i < 2; ++i) {
    const TovPDBaseObject* kid = kids->GetItem(i);
    ASSERT_TRUE(kid && kid->HasType("Page"));
    EXPECT_EQ(static_cast<const TovPDDictionary*>(kid)->GetRawValue("Parent")->GetObjectNumber(),
              root.GetObjectNumber());
  }
}

struct TSecurityCase {
  std::string name;
  uint8_t level;
  std::vector<bool TovPDPermissions::*> granted;
  int32_t p;  // by the rule: base -64 or -3904 plus each granted bit
};

void PrintTo(const TSecurityCase& c, std::ostream* out) { *out << c.name; }

class WrittenEncrypted : public WrittenDocument, public ::testing::WithParamInterface<TSecurityCase> {};

TEST_P(WrittenEncrypted, OpensWithEitherPasswordAndDecryptsToWhatWasWritten) {
  const TSecurityCase& c = GetParam();
  TovPDPermissions security;
  security.enabled = true;
  security.level = c.level;
  security.userPassword = "u";
  security.ownerPassword = "o";
  for (auto permission : c.granted) security.*permission = true;
  const std::string pdf = BuildAndWrite(&security);
  const fs::path file = Save(pdf, "encrypted.pdf");

  const std::string shown = orvtest::Run({"qpdf", "--show-encryption", "--show-encryption-key", "--password=o",
                                          file.string()}).output;
  EXPECT_NE(shown.find("R = " + std::string(c.level == 0 ? "2" : "3") + "\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("P = " + std::to_string(c.p) + "\n"), std::string::npos) << shown;
  const size_t keyAt = shown.find("Encryption key = ");
  ASSERT_NE(keyAt, std::string::npos) << shown;
  const size_t keyDigits = shown.find('\n', keyAt) - (keyAt + 17);
  EXPECT_EQ(keyDigits, c.level == 0 ? 10u : 32u) << shown;

  for (const TPassword& password : {TPassword{"u", false}, TPassword{"o", true}}) {
    SCOPED_TRACE(password.text);
    ExpectPeersRead(file, password);
    ExpectEngineReads(pdf, password.text, true);
  }
  const orvtest::RunResult wrong = orvtest::Run({"qpdf", "--check", "--password=x", file.string()}, true);
  EXPECT_NE(wrong.exitCode, 0);
  EXPECT_NE(wrong.output.find("invalid password"), std::string::npos) << wrong.output;
  TovPDDocument engine;
  engine.SetSecurity(TovPDPermissions{}, "x");
  EXPECT_THROW(engine.LoadFromStream(std::make_shared<TMemoryStream>(pdf)), PDModelException::ExPasswordRequired);
}

using P = TovPDPermissions;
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

}  // namespace
