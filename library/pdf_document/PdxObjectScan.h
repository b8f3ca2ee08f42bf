#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Finds the objects of a PDF whose cross-reference data cannot be trusted,
// by the "N G obj" headers in its text; the document rebuilds its index
// from what this finds.
namespace orv::pdx {

struct TPDFObjectHeader {
  int32_t ObjNum = 0;
  int32_t Generation = 0;
  int64_t Offset = 0;  // of the object number's first digit
};

class TPDFObjectScan {
 public:
  // text must outlive the scan.
  explicit TPDFObjectScan(std::string_view text) : text_(text) {}

  // Whether "objNum generation obj" starts exactly at offset.
  bool HoldsHeader(int64_t offset, int32_t objNum, int32_t generation) const;
  // The header of that object nearest to offset within the slip bound,
  // -1 when there is none; offset itself when it holds the header.
  int64_t FindHeaderNear(int64_t offset, int32_t objNum, int32_t generation) const;

  // Every header of the file in file order (scanned on first use); a number
  // may occur more than once, the last one being the newest.
  const std::vector<TPDFObjectHeader>& Headers();
  // The last header of that number, nullptr when it has none.
  const TPDFObjectHeader* Newest(int32_t objNum);
  // The end of a header's object: the next header, or the end of the file.
  int64_t EndOf(size_t headerIndex);
  // The text of the last "trailer" dictionary, or of a later cross-reference
  // stream dictionary, that names a /Root; empty when there is none.
  std::string LastTrailerText();

 private:
  bool HeaderBefore(size_t keyword, TPDFObjectHeader& header) const;
  std::string LastTrailerKeywordText(int64_t& at) const;

  std::string_view text_;
  std::vector<TPDFObjectHeader> headers_;
  std::unordered_map<int32_t, size_t> newest_;  // number -> its last header
  bool scanned_ = false;
};

}  // namespace orv::pdx
