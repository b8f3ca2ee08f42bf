/*
 * Unit tests of container serialisation on a small document loaded from memory. They cover which
 * objects reach the output when only modified ones are asked for, when streams are copied or
 * compressed again, how JBIG2 data keeps its bytes, and how strings and stream data are encrypted
 * under each object's new number. Each test serialises one object through objtest::Serialise with
 * a RecordingXRef and searches the text. Stream data is inflated with zlib, and encrypted text is
 * turned back through an EncryptingDocument's own encrypter.
 */
#include "PDContainerWriter.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <memory>
#include <string>

#include "DocumentFixture.h"
#include "Encrypt.h"
#include "FlateEncode.h"
#include "MemoryStream.h"
#include "ObjectTestSupport.h"
#include "PDArray.h"
#include "PDBaseDoc.h"
#include "PDDictionary.h"
#include "PDDocument.h"
#include "PDIndirectRef.h"
#include "PDInteger.h"
#include "PDName.h"
#include "PDStream.h"
#include "PDString.h"
#include "PDUtils.h"
#include "PdfFixture.h"

namespace orv {
namespace {

using objtest::RecordingXRef;
using objtest::Serialise;

std::string Inflate(std::string_view data) {
  // The output buffer holds 4096 bytes; larger data makes uncompress fail the expectation below.
  std::string out(4096, '\0');
  uLongf size = static_cast<uLongf>(out.size());
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                       static_cast<uLong>(data.size())),
            Z_OK);
  // uncompress sets size to the bytes it produced, so the buffer is cut to the data.
  out.resize(size);
  return out;
}

// The data of the last stream object written.
std::string StreamData(const std::string& written) {
  // 12 is the length of ">>\r\nstream\r\n". rfind picks the last stream, whose data runs up to the
  // last "\r\nendstream".
  const size_t start = written.rfind(">>\r\nstream\r\n") + 12;
  return written.substr(start, written.rfind("\r\nendstream") - start);
}

constexpr std::string_view kContent = "0 0 m 10 10 l S";

// A catalog, a page tree of one page, its Flate contents, a font and the
// information dictionary, loaded from a file.
std::string SmallFile() {
  std::string flate;
  {
    auto platform = std::make_shared<TMemoryStream>();
    TovMemoryStream target(platform, 0, 0, false);
    // The contents are compressed with the engine's own Flate encoder, so the file holds what the
    // reader will decode.
    TovFlateEncode(&target).Encode(reinterpret_cast<const uint8_t*>(kContent.data()),
                                   static_cast<int32_t>(kContent.size()));
    flate = platform->ToString();
  }
  // Objects 1 to 5 are the catalog, the page tree, the page, its contents stream and the font.
  return docfix::PdfFromObjects(
      "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
      "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
      "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Contents 4 0 R /Resources << /Font << /F1 5 0 "
      "R >> >> >>\nendobj\n" +
      orvtest::StreamObject(4, "/Filter /FlateDecode", flate) +
      "5 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>\nendobj\n");
}

TovPDDictionary& Object(TovPDDocument& document, int32_t number) {
  // The cast is unchecked; callers pass only numbers of dictionary objects (1, 3 and 5).
  return *static_cast<TovPDDictionary*>(document.GetBaseDoc()->FetchObject(number));
}

TEST(PDContainerWriter, OnlyModifiedWritesTheChangedObjectsAndThoseThatLeadToThem) {
  struct TCase {
    const char* what;
    void (*change)(TovPDDocument&);
    std::vector<const char*> written;  // a text each written object holds
    std::vector<const char*> notWritten;
  };
  const TCase cases[] = {
      {"nothing changed", [](TovPDDocument&) {}, {}, {"/Catalog", "/Type /Pages", "/Type /Page ", "/Helvetica", "stream"}},
      {"the font",
       [](TovPDDocument& d) { Object(d, 5).SetValue("BaseFont", std::make_unique<TovPDName>("Courier")); },
       {"/Courier", "/Type /Page ", "/Type /Pages", "/Catalog"},
       {"stream"}},
      {"the contents",
       [](TovPDDocument& d) {
         static_cast<TovPDStream*>(d.GetBaseDoc()->FetchObject(4))->SetData("1 1 m 2 2 l S");
       },
       {"stream", "/Type /Page ", "/Type /Pages", "/Catalog"},
       {"/Helvetica"}},
      {"the page, reached through the catalog's open action before its tree",
       [](TovPDDocument& d) {
         auto action = std::make_unique<TovPDArray>(d.GetBaseDoc());
         action->Add(std::make_unique<TovPDIndirectRef>(3, 0));
         action->Add(std::make_unique<TovPDName>("Fit"));
         Object(d, 1).SetValue("OpenAction", std::move(action));
         Object(d, 1).GetValue("Type");  // a lookup sorts the keys: /OpenAction before /Pages
         // Clearing the catalog's flag leaves the page's change as the only reason to write. The
         // writer must still notice it when it reaches the page through /OpenAction before the
         // page tree.
         Object(d, 1).SetModified(false);
         Object(d, 3).SetValue("Rotate", std::make_unique<TovPDInteger>(90));
       },
       {"/Rotate 90", "/Type /Pages", "/Catalog"},
       {"/Helvetica", "stream"}},
      {"the catalog alone",
       [](TovPDDocument& d) { Object(d, 1).SetValue("Lang", std::make_unique<TovPDString>("en", false)); },
       {"/Catalog", "(en)"},
       {"/Type /Pages", "/Type /Page ", "/Helvetica", "stream"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto document = docfix::LoadDocument(SmallFile());
    // Loading may leave objects marked modified, since dictionaries start that way, so every flag
    // is cleared before each change.
    for (int32_t number = 1; number <= 5; ++number) document->GetBaseDoc()->FetchObject(number)->SetModified(false);
    c.change(*document);
    RecordingXRef xref;
    // New numbers follow the file's last object number, so first marks where this case's numbering
    // begins.
    const int32_t first = xref.last = document->GetLastObjectNumber();
    const std::string written = Serialise(Object(*document, 1), true, xref);
    for (const char* text : c.written) EXPECT_NE(written.find(text), std::string::npos) << text << "\n" << written;
    for (const char* text : c.notWritten) EXPECT_EQ(written.find(text), std::string::npos) << text << "\n" << written;
    // Each number handed out (last minus first) needs an offset entry; a number taken without an
    // object written would break this.
    EXPECT_EQ(static_cast<int32_t>(xref.offsets.size()), xref.last - first) << "every number taken is an object written";
  }
}

TEST(PDContainerWriter, StreamsAreCopiedOrWrittenAnewByTheirState) {
  auto document = docfix::LoadDocument(SmallFile());
  auto& contents = *static_cast<TovPDStream*>(document->GetBaseDoc()->FetchObject(4));
  RecordingXRef xref;
  // Unchanged and filtered: the file's bytes as they are.
  contents.SetModified(false);
  // Unchanged and filtered, the stream keeps the file's compressed bytes.
  const std::string copied = Serialise(contents, false, xref);
  EXPECT_EQ(Inflate(StreamData(copied)), kContent);
  // The trailing space makes the match exact: /Length 2 would not match a true length of 23.
  EXPECT_NE(copied.find("/Length " + std::to_string(StreamData(copied).size()) + " "), std::string::npos) << copied;

  // New data without a filter is compressed, its parameters dropped.
  contents.GetDictionary()->AddValue("DecodeParms", std::make_unique<TovPDDictionary>(nullptr));
  contents.SetData("BT ET");
  const std::string rewritten = Serialise(contents, false, xref);
  EXPECT_EQ(Inflate(StreamData(rewritten)), "BT ET");
  EXPECT_NE(rewritten.find("/Filter /FlateDecode"), std::string::npos) << rewritten;
  EXPECT_EQ(rewritten.find("DecodeParms"), std::string::npos) << rewritten;
  // The stream is framed by CRLF line ends through endobj.
  EXPECT_NE(rewritten.find("\r\nendstream\r\nendobj\r\n"), std::string::npos);
}

TEST(PDContainerWriter, JBIG2DataKeepsItsFilterAndBytes) {
  // These bytes are not real JBIG2, so only an unchanged copy can pass the test.
  const std::string jbig2 = "\x97JB2 not decoded here";
  auto document = docfix::LoadDocument(docfix::PdfFromObjects(
      "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
      "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n" +
      orvtest::StreamObject(3, "/Filter /JBIG2Decode /DecodeParms << /JBIG2Globals 4 0 R >>", jbig2) +
      orvtest::StreamObject(4, "", "globals")));
  auto& stream = *static_cast<TovPDStream*>(document->GetBaseDoc()->FetchObject(3));
  stream.SetModified(true);  // written anew, yet JBIG2 cannot be made again
  RecordingXRef xref;
  const std::string written = Serialise(stream, false, xref);
  EXPECT_EQ(StreamData(written), jbig2);
  EXPECT_NE(written.find("/Filter /JBIG2Decode"), std::string::npos) << written;
  // The stream takes number 11 and its globals object (4 in the file) takes 12, yet the globals
  // are written first.
  EXPECT_NE(written.find("/JBIG2Globals 12 0 R"), std::string::npos) << written;
  EXPECT_LT(written.find("12 0 obj"), written.find("11 0 obj")) << "the globals go first";
}

// A document whose strings are written through an encrypter.
class EncryptingDocument : public objtest::TableDocument {
 public:
  // Encryption is enabled with user password "u", so TovEncrypt derives its keys from these
  // settings.
  EncryptingDocument() {
    settings_.SetEnabled(true);
    settings_.SetUserPassword("u");
    encrypter_ = std::make_unique<TovEncrypt>(nullptr, 0, 0, settings_, "");
  }
  TovEncrypt* GetEncrypter() override { return encrypter_.get(); }
  // text as the reader decrypts it from object (number, 0).
  std::string Decrypted(const std::string& hex, int32_t number) {
    // SetObject selects the key for object (number, 0) before the call.
    encrypter_->SetObject(number, 0);
    const std::vector<uint8_t> bytes = HexTextToBytes(hex);
    return encrypter_->Encrypt(std::string(bytes.begin(), bytes.end()));  // RC4 both ways
  }

 private:
  TovEncryptionSettings settings_;
  std::unique_ptr<TovEncrypt> encrypter_;
};

// The hex text between the first "<" after key and its ">".
std::string HexAfter(const std::string& written, const std::string& key) {
  // The search starts after the key's text, so an earlier "<" elsewhere is skipped; the key must
  // be present.
  const size_t at = written.find("<", written.find(key) + key.size());
  return written.substr(at + 1, written.find('>', at) - at - 1);
}

TEST(PDContainerWriter, StringsAreEncryptedWithTheirObjectsKeyButOAndUAndTheFileIdentifier) {
  EncryptingDocument document;
  TovPDDictionary dictionary(7, 0, &document);
  // The raw text holds parentheses and a backslash; decryption must give them back unescaped.
  dictionary.AddValue("T", std::make_unique<TovPDString>("a(b)\\", false));
  dictionary.AddValue("H", std::make_unique<TovPDString>("414243", true));
  dictionary.AddValue("Title", std::make_unique<TovPDString>("Ab", false));
  dictionary.AddValue("O", std::make_unique<TovPDString>("owner", false));
  dictionary.AddValue("U", std::make_unique<TovPDString>("7573", true));
  dictionary.AddValue("E", std::make_unique<TovPDString>("", false));
  auto nested = std::make_unique<TovPDArray>(&document);
  nested->Add(std::make_unique<TovPDString>("in array", false));
  dictionary.AddValue("A", std::move(nested));
  auto ids = std::make_unique<TovPDArray>(&document);
  ids->Add(std::make_unique<TovPDString>("0102", true));
  dictionary.AddValue("ID", std::move(ids));
  RecordingXRef xref;
  const std::string written = Serialise(dictionary, false, xref);
  const int32_t number = dictionary.GetObjectNumber();
  // The dictionary was built as object 7 and is renumbered to 10 + 1 = 11, and that new number
  // keys its strings.
  EXPECT_EQ(number, 11);

  EXPECT_EQ(document.Decrypted(HexAfter(written, "/T "), number), "a(b)\\");
  // The hex digits 414243 are encrypted as the bytes they encode, so decryption gives "ABC".
  EXPECT_EQ(document.Decrypted(HexAfter(written, "/H "), number), "ABC") << "hex digits are encrypted as bytes";
  // "Ab" becomes FE FF 00 41 00 62: six bytes, including two zero bytes.
  EXPECT_EQ(document.Decrypted(HexAfter(written, "/Title "), number), std::string("\xFE\xFF\0A\0b", 6))
      << "information texts go as UTF-16";
  EXPECT_EQ(document.Decrypted(HexAfter(written, "/A "), number), "in array")
      << "a direct container's strings take the key of the object that holds it";
  // /O and /U are written as they were, literal and hex, without encryption; so are an empty
  // string and the /ID array's strings.
  EXPECT_NE(written.find("/O (owner) /U <7573> "), std::string::npos) << written;
  EXPECT_NE(written.find("/E <> "), std::string::npos) << written;
  EXPECT_NE(written.find("/ID [ <0102> ]"), std::string::npos) << written;
}

TEST(PDContainerWriter, AStreamIsEncryptedWithItsNewNumber) {
  EncryptingDocument document;
  auto dictionary = std::make_unique<TovPDDictionary>(&document);
  // Built as object 3; the writer renumbers it to 11, and its data must be encrypted with 11, not
  // 3.
  TovPDStream stream(nullptr, std::move(dictionary), 3, 0);
  stream.SetData("q Q");
  RecordingXRef xref;
  const std::string written = Serialise(stream, false, xref);
  ASSERT_EQ(stream.GetObjectNumber(), 11);
  const std::string data = StreamData(written);
  // The data was compressed and then encrypted, so it is decrypted first and inflated after.
  EXPECT_EQ(Inflate(document.Decrypted(BufferToHex(reinterpret_cast<const uint8_t*>(data.data()),
                                                   static_cast<int32_t>(data.size())),
                                       11)),
            "q Q");
}

}  // namespace
}  // namespace orv
