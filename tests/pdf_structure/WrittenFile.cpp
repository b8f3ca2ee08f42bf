/*
 * Serialises a loaded document to PDF bytes, either as a whole new file or as an update appended
 * to the bytes it was loaded from. Both paths write the catalog and the information dictionary
 * through their WriteTo methods with a TFrameXRef, which records the byte offset of each object
 * number written and the last number given out. Each then builds a cross-reference table from
 * those offsets and a trailer, and ends with startxref naming the table's offset. The whole write
 * lists every number with free gaps. The update lists only what it wrote and chains to the file's
 * table through /Prev.
 */
#include "WrittenFile.h"

#include <cstdio>
#include <map>
#include <memory>

#include "Encrypt.h"
#include "MemoryStream.h"
#include "PDArray.h"
#include "PDBaseDoc.h"
#include "PDDictionary.h"
#include "PDDocument.h"
#include "PDIndirectRef.h"
#include "PDInteger.h"
#include "PDString.h"
#include "PDUtils.h"
#include "PDXRefIntf.h"
#include "Streams.h"

namespace docfix {

using namespace orv;

namespace {

// The cross-reference table the serialisers renumber into, starting past
// every number the document uses.
class TFrameXRef : public TovPDXRefIntf {
 public:
  // Starts from the document's last number. The serialisers raise it through SetLastObjectNumber
  // as they give new numbers.
  explicit TFrameXRef(int32_t last) : last_(last) {}
  int32_t GetLastObjectNumber() override { return last_; }
  void SetLastObjectNumber(int32_t number) override { last_ = number; }
  // Only the offset is kept. Every entry is written later with generation 00000.
  void SetEntry(int32_t index, int32_t offset, int32_t, uint8_t) override { offsets_[index] = offset; }

  // Every number from 0 to the last, free where nothing was written.
  std::string WholeTable() const {
    // Entry 0 heads the free list with generation 65535. For example, with a last number of 3 and
    // offsets for 1 and 3, the table is "0 4", then a free entry, 1's line, a free entry and 3's
    // line.
    std::string table = "xref\r\n0 " + std::to_string(last_ + 1) + "\r\n0000000000 65535 f\r\n";
    for (int32_t i = 1; i <= last_; ++i) {
      auto found = offsets_.find(i);
      table += found == offsets_.end() ? "0000000000 65535 f\r\n" : Line(found->second);
    }
    return table;
  }
  // Only the numbers written, consecutive ones in one subsection.
  std::string UpdateTable() const {
    std::string table = "xref\r\n";
    // The map is sorted, so runs of consecutive numbers form one subsection each. For example,
    // offsets for 4, 5 and 9 give "4 2" with two lines, then "9 1" with one.
    for (auto at = offsets_.begin(); at != offsets_.end();) {
      auto end = std::next(at);
      while (end != offsets_.end() && end->first == std::prev(end)->first + 1) ++end;
      table += std::to_string(at->first) + " " + std::to_string(std::distance(at, end)) + "\r\n";
      for (; at != end; ++at) table += Line(at->second);
    }
    return table;
  }
  // Numbers run from 0 to last_, so the count is one more than the last number.
  int32_t Size() const { return last_ + 1; }

 private:
  static std::string Line(int32_t offset) {
    char line[32];
    // A 10-digit zero-padded offset, "00000 n" and CRLF make each entry 20 bytes long, as PDF
    // cross-reference entries must be.
    std::snprintf(line, sizeof line, "%010d 00000 n\r\n", offset);
    return line;
  }

  int32_t last_;
  std::map<int32_t, int32_t> offsets_;
};

// An output stream over memory, and what was written to it.
struct TOutput {
  std::shared_ptr<TMemoryStream> platform = std::make_shared<TMemoryStream>();
  // A window at offset 0 with length 0 on a new empty platform. It grows as bytes are written, and
  // Text reads the platform back.
  TovMemoryStream stream{platform, 0, 0, false};
  std::string Text() const { return platform->ToString(); }
};

std::unique_ptr<TovPDIndirectRef> ReferenceTo(const TovPDBaseObject& object) {
  // Always generation 0. The number is read from the object, so call this only after WriteTo has
  // numbered it.
  return std::make_unique<TovPDIndirectRef>(object.GetObjectNumber(), 0);
}

std::string Reference(const TovPDBaseObject& object) { return std::to_string(object.GetObjectNumber()) + " 0 R"; }

// The offset the last "startxref" of a file names.
long StartXRef(std::string_view file) {
  // rfind finds the last startxref, and 9 is the length of that word. strtol skips the line break
  // and reads the digits, so "startxref\r\n1234" gives 1234. With no match, the result is 0.
  const size_t at = file.rfind("startxref");
  return at == std::string_view::npos ? 0 : std::strtol(std::string(file.substr(at + 9, 32)).c_str(), nullptr, 10);
}

// The raw text of a trailer value that must stay as the file has it.
std::string KeptTrailerEntry(TovPDDictionary& trailer, const char* key) {
  // An indirect value is kept as a reference. An array becomes an array of hex strings, skipping
  // items that are not strings. Any other value, or a missing key, gives an empty string.
  TovPDBaseObject* value = trailer.GetRawValue(key);
  if (!value) return {};
  if (value->IsIndirectRef()) return " /" + std::string(key) + " " + Reference(*value);
  if (!value->IsArray()) return {};
  auto& ids = static_cast<TovPDArray&>(*value);
  std::string text = " /" + std::string(key) + " [";
  for (int32_t i = 0; i < ids.GetCount(); ++i) {
    const TovPDBaseObject* id = ids.GetRawItem(i);
    if (!id || !id->IsString()) continue;
    const auto& string = static_cast<const TovPDString&>(*id);
    const std::string& bytes = string.GetValue();
    // Hex strings already hold hex text and are kept as they are. Literal strings are converted
    // byte by byte.
    text += "<" + (string.IsHex() ? bytes : BufferToHex(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                         static_cast<int32_t>(bytes.size()))) + ">";
  }
  return text + "]";
}

}  // namespace

std::string WriteWhole(TovPDDocument& document) {
  TovPDBaseDoc& base = *document.GetBaseDoc();
  TOutput out;
  // The second line is a comment of four bytes above 127, which marks the file as binary.
  out.stream.WriteString("%PDF-1.4\r\n%\xE2\xE3\xCF\xD3\r\n");
  TFrameXRef xref(document.GetLastObjectNumber());
  // false asks for a full write. Root goes first, and each call adds its objects' offsets and
  // numbers to xref.
  base.GetRoot()->WriteTo(&out.stream, false, xref);
  base.GetInfo()->WriteTo(&out.stream, false, xref);
  // The trailer is no object of the document: its references carry the
  // numbers just given and are written as they are.
  TovPDDictionary trailer(nullptr);
  // Both references are read after the writes above, so they carry the numbers just assigned.
  trailer.AddValue("Root", ReferenceTo(*base.GetRoot()));
  trailer.AddValue("Info", ReferenceTo(*base.GetInfo()));
  if (TovEncrypt* encrypter = base.GetEncrypter()) {
    std::unique_ptr<TovPDDictionary> encrypt = encrypter->CreateEncryptDictionary(&base);
    encrypt->SetObjectNumber(0);  // indirect: the writer numbers it
    encrypt->SetGenerationNumber(0);
    encrypt->WriteTo(&out.stream, false, xref);
    trailer.AddValue("Encrypt", ReferenceTo(*encrypt));
    // The same file identifier fills both slots of /ID as hex, matching what the encrypter was set
    // up with.
    const std::vector<uint8_t>& fileID = encrypter->GetFileID();
    const std::string id = BufferToHex(fileID.data(), static_cast<int32_t>(fileID.size()));
    auto ids = std::make_unique<TovPDArray>(nullptr);
    ids->Add(std::make_unique<TovPDString>(id, true));
    ids->Add(std::make_unique<TovPDString>(id, true));
    trailer.AddValue("ID", std::move(ids));
  }
  // Taken after every write, so Size also counts the number given to the encryption dictionary.
  trailer.AddValue("Size", std::make_unique<TovPDInteger>(xref.Size()));
  TOutput trailerText;
  // The trailer is rendered into its own output, so its text can follow the table.
  trailer.WriteTo(&trailerText.stream, false, xref);
  // The table starts right where the output ends now, and startxref must name that offset.
  const size_t tableAt = out.Text().size();
  out.stream.WriteString(xref.WholeTable() + "trailer\r\n" + trailerText.Text() + "\r\nstartxref\r\n" +
                         std::to_string(tableAt) + "\r\n%%EOF\r\n");
  return out.Text();
}

std::string WriteOnlyModified(TovPDDocument& document, std::string_view original) {
  TovPDBaseDoc& base = *document.GetBaseDoc();
  TOutput out;
  // The original bytes come first, so every offset recorded below is absolute in the combined
  // file. The CRLF keeps the first new object off the original's last line.
  out.stream.WriteString(std::string(original) + "\r\n");
  TFrameXRef xref(document.GetLastObjectNumber());
  // true asks for only-modified writing of the catalog and the information dictionary.
  base.GetRoot()->WriteTo(&out.stream, true, xref);
  base.GetInfo()->WriteTo(&out.stream, true, xref);
  TovPDDictionary& trailer = *base.GetTrailer();
  // The trailer is built as text. /Prev names the original's last table offset, and Encrypt and ID
  // are copied as the loaded trailer holds them.
  const std::string trailerText = "<< /Size " + std::to_string(xref.Size()) + " /Root " + Reference(*base.GetRoot()) +
                                  " /Info " + Reference(*base.GetInfo()) + " /Prev " +
                                  std::to_string(StartXRef(original)) + KeptTrailerEntry(trailer, "Encrypt") +
                                  KeptTrailerEntry(trailer, "ID") + " >>";
  // Same as in the whole write: the new table starts where the output ends.
  const size_t tableAt = out.Text().size();
  out.stream.WriteString(xref.UpdateTable() + "trailer\r\n" + trailerText + "\r\nstartxref\r\n" +
                         std::to_string(tableAt) + "\r\n%%EOF\r\n");
  return out.Text();
}

}  // namespace docfix
