// Encrypted files made by qpdf and Ghostscript, and a LibreOffice sample:
// which passwords open them, what the others raise, and that the decrypted
// page contents equal qpdf's.
#include <gtest/gtest.h>

#include <filesystem>

#include "EncryptionDictionary.h"
#include "PDArray.h"
#include "PDDictionary.h"
#include "PDDocument.h"
#include "PDModelException.h"
#include "PDPage.h"
#include "PDStream.h"
#include "PdfFixture.h"
#include "Subprocess.h"
#include "TestPaths.h"

using namespace orv;
namespace fs = std::filesystem;

namespace {

// The exact text that both tests compare against when a missing or wrong password is refused, so a
// change to the library's message fails every case here.
const char* const kPasswordRequired = "Encrypted PDF: Password required for loading";

// One way to obtain an encrypted file, with the user and owner passwords that are expected to open
// it.
struct TEncryptedCase {
  std::string name;
  std::vector<std::string> make;  // argv with {in} and {out}; empty: the sample itself
  std::string user;
  std::string owner;
};

// Builds ten cases. Three qpdf RC4 variants are made both without and with object streams, which
// gives six. Then come one qpdf file with an empty user password, Ghostscript at 40 and 56 bits,
// and the LibreOffice sample, which needs no maker.
std::vector<TEncryptedCase> EncryptedCases() {
  const std::vector<std::string> weak = {"qpdf", "--allow-weak-crypto"};
  // Argument order is the weak-crypto flag, the optional object-stream flag, the encrypt options,
  // then "--" and the placeholders. For example, qpdf({"--encrypt","u","o","40"}, true) gives qpdf
  // --allow-weak-crypto --object-streams=generate --encrypt u o 40 -- {in} {out}.
  auto qpdf = [&](std::vector<std::string> encrypt, bool objectStreams) {
    std::vector<std::string> argv = weak;
    if (objectStreams) argv.push_back("--object-streams=generate");
    argv.insert(argv.end(), encrypt.begin(), encrypt.end());
    argv.insert(argv.end(), {"--", "{in}", "{out}"});
    return argv;
  };
  std::vector<TEncryptedCase> cases;
  for (bool objectStreams : {false, true}) {
    const std::string suffix = objectStreams ? " with object streams" : "";
    cases.push_back({"qpdf RC4 40" + suffix, qpdf({"--encrypt", "u", "o", "40"}, objectStreams), "u", "o"});
    cases.push_back({"qpdf RC4 128" + suffix, qpdf({"--encrypt", "u", "o", "128", "--use-aes=n"}, objectStreams),
                     "u", "o"});
    cases.push_back({"qpdf RC4 128 V4" + suffix,
                     qpdf({"--encrypt", "u", "o", "128", "--force-V4", "--use-aes=n"}, objectStreams), "u", "o"});
  }
  // With an empty user password the file opens without one, which is why the no-password check in
  // the first test is skipped for this case.
  cases.push_back({"qpdf empty user password", qpdf({"--encrypt", "", "o", "128", "--use-aes=n"}, false), "", "o"});
  // Ghostscript takes its output before its input; MakeFile substitutes the placeholders wherever
  // they sit in the argument list.
  for (const char* bits : {"40", "56"}) {
    cases.push_back({std::string("Ghostscript R3 ") + bits,
                     {"gs", "-q", "-sDEVICE=pdfwrite", "-sOwnerPassword=o", "-sUserPassword=u", "-dEncryptionR=3",
                      std::string("-dKeyLength=") + bits, "-o", "{out}", "{in}"},
                     "u",
                     "o"});
  }
  cases.push_back({"LibreOffice sample", {}, "openpassword", "permissionpassword"});
  return cases;
}

// The plain four-page input that every maker encrypts; the tests that need it skip when it is
// absent.
fs::path SourceFile() { return orvtest::CorpusDir() / "pdflatex-4-pages.pdf"; }

// The case's file, made in scratch when it has a maker; empty path when the
// maker is not installed.
fs::path MakeFile(const TEncryptedCase& c, const fs::path& scratch, int index) {
  // The exit code of the maker is not checked here; the caller asserts that the output exists. The
  // index in the name keeps each case from overwriting another's file.
  if (c.make.empty()) return orvtest::CorpusDir() / "libreoffice-writer-password.pdf";
  if (!orvtest::HaveTool(c.make[0])) return {};
  const fs::path out = scratch / ("encrypted-" + std::to_string(index) + ".pdf");
  std::vector<std::string> argv = c.make;
  for (std::string& arg : argv) {
    if (arg == "{in}") arg = SourceFile().string();
    if (arg == "{out}") arg = out.string();
  }
  orvtest::Run(argv);
  return out;
}

// The password is set before LoadFromFile, so it is in place while the file is read; a refused
// password surfaces as an exception from the load.
std::unique_ptr<TovPDDocument> Open(const fs::path& file, const std::string& password) {
  auto document = std::make_unique<TovPDDocument>();
  document->SetSecurity({}, password);
  document->LoadFromFile(file.string());
  return document;
}

// Returns the exception text, or "opened" on success, so a failed comparison shows what actually
// happened. Only EPDFProcessor is caught; any other exception fails the test.
std::string LoadFailure(const fs::path& file, const std::string& password) {
  try {
    Open(file, password);
  } catch (const EPDFProcessor& e) {
    return e.what();
  }
  return "opened";
}

// Empty for a null or non-stream object. Otherwise the stream is rewound and read byte by byte
// until GetChar returns a negative value.
std::string Decoded(TovPDBaseObject* object) {
  std::string data;
  if (!object || !object->IsStream()) return data;
  auto& stream = static_cast<TovPDStream&>(*object);
  stream.Reset();
  for (int32_t c = stream.GetChar(); c >= 0; c = stream.GetChar()) data.push_back(static_cast<char>(c));
  return data;
}

// Every content stream of every page against qpdf's decoding of it.
void ExpectContentsLikeQpdf(TovPDDocument& document, const fs::path& file, const std::string& password) {
  // A document that loads with no pages would otherwise pass the loop trivially.
  ASSERT_GT(document.GetPageCount(), 0);
  for (int32_t i = 1; i <= document.GetPageCount(); ++i) {
    TovPDDictionary* page = document.GetPage(i)->GetDictionary();
    std::vector<std::pair<TovPDBaseObject*, TovPDBaseObject*>> streams;  // reference, stream
    TovPDBaseObject* contents = page->GetValue("Contents");
    // Contents is either an array or a single value. The raw item keeps the indirect reference,
    // whose object number qpdf needs, while GetItem gives the resolved stream.
    if (contents && contents->IsArray()) {
      auto* array = static_cast<TovPDArray*>(contents);
      for (int32_t k = 0; k < array->GetCount(); ++k) streams.emplace_back(array->GetRawItem(k), array->GetItem(k));
    } else {
      streams.emplace_back(page->GetRawValue("Contents"), contents);
    }
    for (auto [reference, stream] : streams) {
      // Each content entry must be an indirect reference, since qpdf is asked for it by object
      // number.
      ASSERT_TRUE(reference && reference->IsIndirectRef()) << "page " << i;
      const std::string expected =
          orvtest::Run({"qpdf", "--password=" + password, "--show-object=" + std::to_string(reference->GetObjectNumber()),
                        "--filtered-stream-data", file.string()})
              .output;
      EXPECT_EQ(Decoded(stream), expected) << "page " << i << " object " << reference->GetObjectNumber();
    }
  }
}

// qpdf keeps the first identifier of its input, whatever its length.
fs::path EncryptWithIdentifier(const fs::path& scratch, const std::string& hexID,
                               const std::vector<std::string>& method) {
  // Adds /ID to the trailer right after the root entry; 11 is the length of "/Root 1 0 R". Names
  // carry the identifier's byte count and the method's first option, so "0102030405" with 40 bits
  // gives id-5.pdf and id-5-40-encrypted.pdf.
  std::string pdf = orvtest::MakeSimplePdf("BT /F1 12 Tf 72 700 Td (Hello) Tj ET");
  pdf.replace(pdf.find("/Root 1 0 R"), 11, "/Root 1 0 R /ID [<" + hexID + "> <" + hexID + ">]");
  const fs::path in = scratch / ("id-" + std::to_string(hexID.size() / 2) + ".pdf");
  const fs::path out = scratch / ("id-" + std::to_string(hexID.size() / 2) + "-" + method.front() + "-encrypted.pdf");
  orvtest::WriteFile(in, pdf);
  std::vector<std::string> argv = {"qpdf", "--allow-weak-crypto", "--encrypt", "u", "o"};
  argv.insert(argv.end(), method.begin(), method.end());
  argv.insert(argv.end(), {"--", in.string(), out.string()});
  orvtest::Run(argv);
  return out;
}

}  // namespace

// Both passwords of every case must open the file and decrypt contents equal to qpdf's. A wrong
// password, and an empty one where a user password exists, must raise kPasswordRequired.
TEST(Passwords, UserAndOwnerOpenOthersAreAskedFor) {
  if (!orvtest::HaveTool("qpdf") || !fs::exists(SourceFile())) GTEST_SKIP() << "qpdf or sample missing";
  const fs::path scratch = orvtest::ScratchDir();
  int index = 0;
  for (const TEncryptedCase& c : EncryptedCases()) {
    SCOPED_TRACE(c.name);
    const fs::path file = MakeFile(c, scratch, index++);
    if (file.empty()) continue;
    ASSERT_TRUE(fs::exists(file));
    for (const std::string& password : {c.user, c.owner}) {
      SCOPED_TRACE("password '" + password + "'");
      std::unique_ptr<TovPDDocument> document;
      ASSERT_NO_THROW(document = Open(file, password));
      EXPECT_TRUE(document->IsEncrypted());
      ExpectContentsLikeQpdf(*document, file, password);
    }
    if (!c.user.empty()) {
      EXPECT_EQ(LoadFailure(file, ""), kPasswordRequired) << "no password";
    }
    EXPECT_EQ(LoadFailure(file, "wrong"), kPasswordRequired) << "wrong password";
  }
}

// Identifiers of 5, 16 and 32 bytes with 40- and 128-bit RC4; both passwords must open each file
// and a wrong one must not.
TEST(Passwords, FileIdentifierOfAnyLengthEntersTheKeyWhole) {
  if (!orvtest::HaveTool("qpdf")) GTEST_SKIP() << "qpdf missing";
  const fs::path scratch = orvtest::ScratchDir();
  // Cut or padded to 16 bytes, a short or long identifier would give another key.
  const std::string hexIDs[] = {"0102030405", "00112233445566778899aabbccddeeff",
                                "00112233445566778899aabbccddeeff0123456789abcdef0123456789abcdef"};
  const std::vector<std::string> methods[] = {{"40"}, {"128", "--use-aes=n"}};
  for (const std::string& hexID : hexIDs) {
    for (const auto& method : methods) {
      SCOPED_TRACE(std::to_string(hexID.size() / 2) + "-byte identifier, " + method.front() + " bits");
      const fs::path file = EncryptWithIdentifier(scratch, hexID, method);
      // Without this check a changed identifier would leave the test exercising only the usual
      // length.
      ASSERT_NE(orvtest::ReadFile(file).find("/ID [<" + hexID + ">"), std::string::npos) << "qpdf kept it";
      for (const char* password : {"u", "o"}) {
        std::unique_ptr<TovPDDocument> document;
        ASSERT_NO_THROW(document = Open(file, password)) << password;
        ExpectContentsLikeQpdf(*document, file, password);
      }
      EXPECT_EQ(LoadFailure(file, "wrong"), kPasswordRequired);
    }
  }
}

TEST(Passwords, AllFourBytesOfThePermissionsEnterTheKey) {
  if (!orvtest::HaveTool("qpdf")) GTEST_SKIP() << "qpdf missing";
  const fs::path scratch = orvtest::ScratchDir();
  // Denying printing and modifying makes qpdf write a /P entry that the assertion below requires
  // to be negative.
  const fs::path file =
      EncryptWithIdentifier(scratch, "0102030405", {"128", "--use-aes=n", "--print=none", "--modify=none"});
  std::string pdf = orvtest::ReadFile(file);
  // The search starts at the standard handler's /Filter so that the /P found is the encryption
  // dictionary's.
  const size_t at = pdf.find("/P ", pdf.find("/Filter /Standard"));
  ASSERT_NE(at, std::string::npos);
  const size_t start = at + 3;
  const size_t end = pdf.find_first_not_of("-0123456789", start);
  const int32_t permissions = std::stoi(pdf.substr(start, end - start));
  ASSERT_LT(permissions, 0) << "upper bytes 0xFFFF, as writers set them";
  for (const char* password : {"u", "o"}) ASSERT_NO_THROW(Open(file, password)) << password;

  // The same low bytes, which alone grant the permissions, with zero upper
  // bytes; the same length keeps the cross-reference offsets.
  const std::string lowBytesOnly = std::to_string(static_cast<uint32_t>(permissions) & 0xFFFFu);
  ASSERT_EQ(lowBytesOnly.size(), end - start) << permissions;
  pdf.replace(start, end - start, lowBytesOnly);
  const fs::path changed = scratch / "upper-bytes-changed.pdf";
  orvtest::WriteFile(changed, pdf);
  // The low bytes are unchanged, so only a key derived from all four bytes tells the files apart,
  // and neither password must open the changed one.
  for (const char* password : {"u", "o"}) EXPECT_EQ(LoadFailure(changed, password), kPasswordRequired) << password;
}

// AES-128 and AES-256 files must raise ExUnsupportedEncryption with this exact message for every
// password, including empty and wrong ones. Any other exception type escapes the catch and fails
// the test.
TEST(Passwords, AesFilesAreRefusedClearly) {
  if (!orvtest::HaveTool("qpdf") || !fs::exists(SourceFile())) GTEST_SKIP() << "qpdf or sample missing";
  const fs::path scratch = orvtest::ScratchDir();
  const std::vector<std::vector<std::string>> methods = {{"128", "--use-aes=y"}, {"256"}};
  for (const auto& method : methods) {
    const std::string bits = method[0];
    const fs::path out = scratch / ("aes-" + bits + ".pdf");
    std::vector<std::string> argv = {"qpdf", "--encrypt", "u", "o"};
    argv.insert(argv.end(), method.begin(), method.end());
    argv.insert(argv.end(), {"--", SourceFile().string(), out.string()});
    ASSERT_EQ(orvtest::Run(argv).exitCode, 0) << bits;
    for (const char* password : {"u", "o", "", "wrong"}) {
      try {
        Open(out, password);
        ADD_FAILURE() << bits << "-bit AES opened with '" << password << "'";
      } catch (const ExUnsupportedEncryption& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Unsupported encryption method: only the RC4 standard security handler is supported");
      }
    }
  }
}
