#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orv {
class TovPDDocument;
}

namespace docfix {

// One cross-reference entry: type 0 free, 1 in use (second = offset),
// 2 compressed (second = object stream, third = index).
struct TEntry {
  int number;
  int type;
  long second;
  int third;
};

// Writes a PDF piece by piece, remembering where each object starts, so that
// tests can build tables, streams, hybrids and incremental updates by hand.
class TPdfWriter {
 public:
  explicit TPdfWriter(std::string_view header = "%PDF-1.5\n") : text_(header) {}

  // Appends "N 0 obj\n<body>\nendobj\n".
  void Object(int number, std::string_view body);
  void Raw(std::string_view bytes) { text_ += bytes; }
  size_t Offset(int number) const { return offsets_.at(number); }
  // An in-use entry for an object written before.
  TEntry InUse(int number) const { return {number, 1, static_cast<long>(Offset(number)), 0}; }
  // Appends a classic table of entries (contiguous numbers form one
  // subsection) and "trailer <<trailerBody>>"; answers the table's offset.
  size_t Table(const std::vector<TEntry>& entries, std::string_view trailerBody);
  // Appends a cross-reference stream object with W [1 2 1] (or widths) and
  // /Index from the entries; answers its offset.
  size_t XRefStream(int number, const std::vector<TEntry>& entries, std::string_view dictionaryExtra,
                    std::vector<int> widths = {1, 2, 1}, bool withIndex = true);
  // Appends "startxref\n<offset>\n%%EOF\n".
  void StartXRef(size_t offset);
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
  std::map<int, size_t> offsets_;
};

// "<< /Type /ObjStm /N .. /First .. /Length .. >> stream .. endstream" for
// objects given as (number, body).
std::string ObjectStreamBody(const std::vector<std::pair<int, std::string>>& objects);

// A PDF of the given "N 0 obj ... endobj" texts, object 1 the catalog, with
// a table and trailer filled in.
std::string PdfFromObjects(std::string_view objects);

// A document loaded from bytes in memory with a password.
std::unique_ptr<orv::TovPDDocument> LoadDocument(std::string_view bytes, const std::string& password = "");

// Loads bytes and walks every page: boxes, rotation, resources and decoded
// contents. "ok", or the text of the engine exception that ended it; any
// other failure propagates.
std::string LoadAndWalk(std::string_view bytes);
// The decoded (first) content stream of a document of one page; else its
// page count in brackets, or the text of the engine exception.
std::string OnlyPageContent(std::string_view bytes);

}  // namespace docfix
