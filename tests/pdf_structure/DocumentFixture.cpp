/*
 * Builds PDF byte strings by hand and loads them through the engine for structure tests.
 * TPdfWriter appends objects to one text buffer and records where each object starts, so that
 * cross-reference tables, cross-reference streams and startxref lines written later can point at
 * them. Callers write the objects first, then call Table or XRefStream with entries from InUse,
 * then StartXRef with the offset that call returned. PdfFromObjects instead leaves the offsets to
 * a template filler. LoadAndWalk and OnlyPageContent load bytes into a document and turn engine
 * exceptions into their text, so a test can compare plain strings.
 */
#include "DocumentFixture.h"

#include <cstdio>

#include "PDArray.h"
#include "PDDictionary.h"
#include "PDDocument.h"
#include "PDPage.h"
#include "PDStream.h"
#include "ovTypes.h"
#include "PdfFixture.h"
#include "Streams.h"

namespace docfix {

void TPdfWriter::Object(int number, std::string_view body) {
  // The offset is taken before appending, so it is where "N 0 obj" begins. Writing the same number
  // twice keeps only the later offset.
  offsets_[number] = text_.size();
  text_ += std::to_string(number) + " 0 obj\n" + std::string(body) + "\nendobj\n";
}

size_t TPdfWriter::Table(const std::vector<TEntry>& entries, std::string_view trailerBody) {
  const size_t at = text_.size();
  text_ += "xref\n";
  // i advances only inside the inner loop, so each pass of the outer loop emits one subsection of
  // consecutive numbers. For example, numbers 0,1,2,5 give "0 3" and then "5 1". Entries are
  // grouped in the order given and are never sorted.
  for (size_t i = 0; i < entries.size();) {
    size_t end = i + 1;
    while (end < entries.size() && entries[end].number == entries[end - 1].number + 1) ++end;
    text_ += std::to_string(entries[i].number) + " " + std::to_string(end - i) + "\n";
    for (; i < end; ++i) {
      char line[32];
      // Each entry is a 10-digit offset, a 5-digit third field and a letter, then a space and a
      // newline: 20 characters while the values fit. Type 1 gives 'n'; types 0 and 2 both give
      // 'f'.
      std::snprintf(line, sizeof line, "%010ld %05d %c \n", entries[i].second, entries[i].third,
                    entries[i].type == 1 ? 'n' : 'f');
      text_ += line;
    }
  }
  text_ += "trailer\n<< " + std::string(trailerBody) + " >>\n";
  // This is the offset of the "xref" keyword, which is the value StartXRef needs.
  return at;
}

size_t TPdfWriter::XRefStream(int number, const std::vector<TEntry>& entries, std::string_view dictionaryExtra,
                              std::vector<int> widths, bool withIndex) {
  std::string data;
  std::string index;
  for (const TEntry& entry : entries) {
    // Each entry becomes three big-endian fields, field f taking widths[f] bytes; higher bytes
    // that do not fit are dropped. With widths {1,2,1}, type 1, offset 300 and third 0 give the
    // bytes 01 01 2C 00.
    const long fields[3] = {entry.type, entry.second, entry.third};
    for (int f = 0; f < 3; ++f) {
      for (int b = widths[static_cast<size_t>(f)] - 1; b >= 0; --b) data.push_back(static_cast<char>((fields[f] >> (8 * b)) & 0xFF));
    }
    // Each entry gets its own "N 1" pair in /Index, so numbers need not be contiguous or grouped,
    // unlike in Table.
    index += std::to_string(entry.number) + " 1 ";
  }
  // The stream data is written unfiltered, so /Length is simply the raw byte count.
  std::string body = "<< /Type /XRef /W [" + std::to_string(widths[0]) + " " + std::to_string(widths[1]) + " " +
                     std::to_string(widths[2]) + "] /Length " + std::to_string(data.size()) +
                     (withIndex ? " /Index [" + index + "]" : std::string()) + " " + std::string(dictionaryExtra) +
                     " >>\nstream\n" + data + "\nendstream";
  Object(number, body);
  // A cross-reference stream is found through the offset of its own object, so this is what
  // StartXRef should receive.
  return Offset(number);
}

void TPdfWriter::StartXRef(size_t offset) { text_ += "startxref\n" + std::to_string(offset) + "\n%%EOF\n"; }

// The header lists "number offset" pairs, with offsets relative to the first body. /First is the
// header length, so the bodies start right after it. For example, bodies "<<>>" and "5" for
// objects 10 and 11 give the header "10 0 11 5 " and /First 10.
std::string ObjectStreamBody(const std::vector<std::pair<int, std::string>>& objects) {
  std::string header;
  std::string bodies;
  for (const auto& [number, body] : objects) {
    header += std::to_string(number) + " " + std::to_string(bodies.size()) + " ";
    bodies += body + "\n";
  }
  const std::string data = header + bodies;
  return "<< /Type /ObjStm /N " + std::to_string(objects.size()) + " /First " + std::to_string(header.size()) +
         " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

std::string PdfFromObjects(std::string_view objects) {
  // orvtest::FillPdfTemplate fills the {{xref}}, {{size}} and {{startxref}} placeholders. The
  // header here is 1.4, while TPdfWriter defaults to 1.5.
  return orvtest::FillPdfTemplate("%PDF-1.4\n" + std::string(objects) +
                                  "{{xref}}trailer\n<< /Size {{size}} /Root 1 0 R >>\nstartxref\n{{startxref}}\n%%EOF\n");
}

std::unique_ptr<orv::TovPDDocument> LoadDocument(std::string_view bytes, const std::string& password) {
  auto document = std::make_unique<orv::TovPDDocument>();
  // The password is given before LoadFromStream, so it is already in place while the bytes are
  // read.
  document->SetSecurity({}, password);
  document->LoadFromStream(std::make_shared<orv::TMemoryStream>(bytes));
  return document;
}

namespace {

// Returns an empty string for null or non-stream objects. Reset rewinds first, so a stream read
// before is read again from its start, until GetChar returns a negative value.
std::string Decoded(orv::TovPDBaseObject* object) {
  std::string data;
  if (!object || !object->IsStream()) return data;
  auto& stream = static_cast<orv::TovPDStream&>(*object);
  stream.Reset();
  for (int32_t c = stream.GetChar(); c >= 0; c = stream.GetChar()) data += static_cast<char>(c);
  return data;
}

}  // namespace

std::string LoadAndWalk(std::string_view bytes) {
  try {
    auto document = LoadDocument(bytes);
    // Pages are numbered from 1 through GetPageCount inclusive.
    for (int32_t i = 1; i <= document->GetPageCount(); ++i) {
      orv::TovPDPage& page = *document->GetPage(i);
      double width = 0;
      double height = 0;
      // The results of these calls are discarded. They are made only so that an error in reading a
      // size, rotation or resources throws here.
      page.GetPageSize(width, height);
      page.GetRotate();
      page.GetResources();
      orv::TovPDBaseObject* contents = page.GetDictionary()->GetValue("Contents");
      // Contents may be a single stream or an array of them. Decoded ignores an array, so the
      // elements are handled next.
      Decoded(contents);
      if (contents && contents->IsArray()) {
        auto* array = static_cast<orv::TovPDArray*>(contents);
        for (int32_t k = 0; k < array->GetCount(); ++k) Decoded(array->GetItem(k));
      }
    }
    return "ok";
  } catch (const orv::EPDFProcessor& e) {
    // The engine's message becomes the result, so a test can expect a specific error text instead
    // of "ok".
    return e.what();
  }
}

std::string OnlyPageContent(std::string_view bytes) {
  try {
    auto document = LoadDocument(bytes);
    // Any page count other than one is reported, for example "(pages: 0)" for a document without
    // pages.
    if (document->GetPageCount() != 1) return "(pages: " + std::to_string(document->GetPageCount()) + ")";
    orv::TovPDBaseObject* contents = document->GetPage(1)->GetDictionary()->GetValue("Contents");
    if (contents && contents->IsArray()) contents = static_cast<orv::TovPDArray*>(contents)->GetItem(0);
    return Decoded(contents);
  } catch (const orv::EPDFProcessor& e) {
    return e.what();
  }
}

}  // namespace docfix
