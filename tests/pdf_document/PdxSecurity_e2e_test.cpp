/*
 * End-to-end check of decryption against qpdf. MakeEncryptedFiles has qpdf encrypt one corpus PDF
 * in eleven ways, each with and without object streams. It adds two Ghostscript revision-3 files
 * when gs is present and a LibreOffice file when that is in the corpus. Each file must refuse an
 * empty or wrong password unless its user password is empty, and must open with both its user and
 * owner passwords. It must then give the same decoded first page content and /Info /Producer as
 * qpdf shows with that password. A second test edits an AES-256 file in place, cutting its /UE and
 * blanking its /ID.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "PdxDocument.h"
#include "PdxPageTree.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace orv::pdx {
namespace {

namespace fs = std::filesystem;

// One encrypted file: a label for failure messages, its path and its two passwords.
struct TEncrypted {
  std::string name;
  fs::path file;
  std::string user;
  std::string owner;
};

// The first content stream of page 1 and the /Producer of /Info must read
// as qpdf reads them with the same password.
void ExpectSameAsQpdf(TPDFDocument& document, const TEncrypted& row, const std::string& password) {
  TPDFPageTree& tree = document.GetPageTree();
  ASSERT_FALSE(tree.Contents.empty()) << row.name;
  // Contents[0] is the first content stream of page 1, and its object number is what qpdf is asked
  // to show.
  TPDFStream* content = tree.Contents[0];
  const orvtest::RunResult peer =
      orvtest::Run({"qpdf", "--password=" + password, "--show-object=" + std::to_string(content->ObjectNumber),
                    "--filtered-stream-data", row.file.string()});
  EXPECT_EQ(content->DecodeStreamData(), peer.output) << row.name << " page 1 content";

  // The true argument resolves the indirect reference, so the /Info dictionary itself is read.
  auto* info = PdxCast<TPDFDictionary>(document.Trailer->GetValue("Info", true));
  ASSERT_NE(info, nullptr) << row.name;
  auto* producer = PdxCast<TPDFString>(info->GetValue("Producer", true));
  ASSERT_NE(producer, nullptr) << row.name;
  const orvtest::RunResult shown = orvtest::Run(
      {"qpdf", "--password=" + password, "--show-object=" + std::to_string(info->ObjectNumber), row.file.string()});
  TPDFStructure scratch;
  // qpdf's printout of the /Info object is parsed in a separate structure so that its /Producer
  // can be compared by value.
  auto* peerInfo = PdxCast<TPDFDictionary>(scratch.StringToObject(shown.output));
  ASSERT_NE(peerInfo, nullptr) << shown.output;
  auto* peerProducer = PdxCast<TPDFString>(peerInfo->GetValue("Producer"));
  ASSERT_NE(peerProducer, nullptr) << shown.output;
  EXPECT_EQ(producer->Value, peerProducer->Value) << row.name << " /Info /Producer";
}

std::vector<TEncrypted> MakeEncryptedFiles(const fs::path& dir) {
  const fs::path source = orvtest::CorpusDir() / "pdflatex-4-pages.pdf";
  std::vector<TEncrypted> files;
  struct Qpdf {
    std::string name;
    std::string user;
    std::vector<std::string> options;
  };
  const std::vector<Qpdf> qpdfRows = {
      {"rc4-40", "usr", {"40"}},
      {"rc4-128", "usr", {"128"}},
      {"rc4-128-v4", "usr", {"128", "--use-aes=n", "--force-V4"}},
      {"aes-128", "usr", {"128", "--use-aes=y"}},
      {"aes-128-clear-metadata", "usr", {"128", "--use-aes=y", "--cleartext-metadata"}},
      {"aes-256-r5", "usr", {"256", "--force-R5"}},
      {"aes-256", "usr", {"256"}},
      {"aes-256-empty-user", "", {"256"}},
      {"rc4-128-empty-user", "", {"128"}},
      {"aes-128-umlauts", "p\xc3\xa4sw\xc3\xb6rt", {"128", "--use-aes=y"}},
      {"aes-256-umlauts", "p\xc3\xa4sw\xc3\xb6rt", {"256"}},
  };
  for (const Qpdf& row : qpdfRows) {
    for (bool objectStreams : {false, true}) {
      const std::string name = row.name + (objectStreams ? "-objstm" : "");
      const fs::path out = dir / (name + ".pdf");
      // --allow-weak-crypto lets qpdf write the RC4 rows. The encrypt arguments then follow as
      // user password, owner password, key length and the row's options, closed by --.
      std::vector<std::string> argv = {"qpdf", "--allow-weak-crypto"};
      if (objectStreams) argv.push_back("--object-streams=generate");
      argv.insert(argv.end(), {"--encrypt", row.user, "own"});
      argv.insert(argv.end(), row.options.begin(), row.options.end());
      argv.insert(argv.end(), {"--", source.string(), out.string()});
      orvtest::Run(argv);
      // Run's outcome is not checked; a row counts only if qpdf actually wrote its file.
      if (fs::exists(out)) files.push_back({name, out, row.user, "own"});
    }
  }
  if (orvtest::HaveTool("gs")) {
    for (const char* bits : {"40", "56"}) {
      const fs::path out = dir / (std::string("gs-r3-") + bits + ".pdf");
      orvtest::Run({"gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite", "-dEncryptionR=3",
                    std::string("-dKeyLength=") + bits, "-sOwnerPassword=own", "-sUserPassword=usr",
                    "-sOutputFile=" + out.string(), source.string()});
      if (fs::exists(out)) files.push_back({out.stem().string(), out, "usr", "own"});
    }
  }
  const fs::path libreOffice = orvtest::CorpusDir() / "libreoffice-writer-password.pdf";
  if (fs::exists(libreOffice)) files.push_back({"libreoffice", libreOffice, "openpassword", "permissionpassword"});
  return files;
}

TEST(PdxSecurityPeers, EncryptedFilesOpenWithTheirPasswordsAndReadLikeQpdf) {
  if (!orvtest::HaveTool("qpdf")) GTEST_SKIP() << "qpdf missing";
  const std::vector<TEncrypted> files = MakeEncryptedFiles(orvtest::ScratchDir());
  // The 11 qpdf rows times two object-stream settings give 22 files, and the Ghostscript and
  // LibreOffice files come on top of those when present.
  ASSERT_GE(files.size(), 22u);
  for (const TEncrypted& row : files) {
    const std::string text = orvtest::ReadFile(row.file);
    {
      TPDFDocument document;
      const TPDFOpenResult none = document.OpenFromText(text, "");
      // With an empty user password, the empty string opens the file; otherwise opening must ask
      // for a password.
      EXPECT_EQ(none, row.user.empty() ? TPDFOpenResult::Opened : TPDFOpenResult::PasswordNeeded) << row.name;
    }
    {
      TPDFDocument document;
      EXPECT_EQ(document.OpenFromText(text, "wrong"), TPDFOpenResult::PasswordNeeded) << row.name;
    }
    // Both passwords must open the file and read the same as qpdf.
    for (const std::string& password : {row.user, row.owner}) {
      TPDFDocument document;
      ASSERT_EQ(document.OpenFromText(text, password), TPDFOpenResult::Opened) << row.name << " with " << password;
      EXPECT_GT(document.GetPageTree().CountPages(), 0) << row.name;
      ExpectSameAsQpdf(document, row, password);
    }
  }
}

// Same-length edits of a qpdf-made AES-256 file: its /UE cut by one byte
// (padded with blanks so every offset stays), and its /ID blanked out.
TEST(PdxSecurityPeers, WrappedKeysOfTheWrongLengthAndMissingIdentifiers) {
  if (!orvtest::HaveTool("qpdf")) GTEST_SKIP() << "qpdf missing";
  const fs::path dir = orvtest::ScratchDir();
  const fs::path file = dir / "r6.pdf";
  orvtest::Run({"qpdf", "--object-streams=disable", "--encrypt", "usr", "own", "256", "--",
                (orvtest::CorpusDir() / "minimal-document.pdf").string(), file.string()});
  const std::string text = orvtest::ReadFile(file);
  const size_t ue = text.find("/UE <");
  ASSERT_NE(ue, std::string::npos);
  std::string shortUe = text;
  // The hex body starts 5 characters after "/UE", past "/UE <". The first replace blanks the two
  // hex digits after the first 62 (31 bytes). The second writes '>' over the first blank and
  // blanks over the second blank and the old '>'. The length, and every later offset, stay the
  // same.
  shortUe.replace(ue + 5 + 62, 2, "  ");
  shortUe.replace(ue + 5 + 62, 3, ">  ");
  TPDFDocument cut;
  EXPECT_EQ(cut.OpenFromText(shortUe, "usr"), TPDFOpenResult::PasswordNeeded) << "a 31-byte /UE wraps no key";
  TPDFDocument owner;
  EXPECT_EQ(owner.OpenFromText(shortUe, "own"), TPDFOpenResult::Opened) << "/OE is whole";

  const size_t id = text.find("/ID [");
  ASSERT_NE(id, std::string::npos);
  std::string noId = text;
  const size_t close = noId.find(']', id);
  // The whole /ID array, brackets included, becomes the same number of blanks, so the file's
  // offsets stay valid.
  noId.replace(id, close - id + 1, std::string(close - id + 1, ' '));
  TPDFDocument document;
  EXPECT_EQ(document.OpenFromText(noId, "usr"), TPDFOpenResult::Opened) << "no identifier is made up";
  auto* encrypt = PdxCast<TPDFDictionary>(document.Trailer->GetValue("Encrypt", true));
  ASSERT_NE(encrypt, nullptr);
  EXPECT_EQ(PdxCast<TPDFString>(encrypt->GetValue("U"))->Value, document.Security.Encryption.U)
      << "the encryption dictionary's own strings keep their bytes";
}

}  // namespace
}  // namespace orv::pdx
