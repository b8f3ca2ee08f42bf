#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "CMapFiles.h"
#include "PDCMapParser.h"

namespace orv {

class TovPDStream;

// The encoding CMap of a composite font: an embedded or named CMap, or one
// of the Identity CMaps, with an optional CID-to-Unicode companion.
class TovPDCMap {
 public:
  // An embedded CMap program (its decoded bytes).
  TovPDCMap(std::string_view program, std::string_view name, std::string_view ucs2Name);
  // A CMap file, or (for the Identity names) only the companion found beside path.
  TovPDCMap(const std::filesystem::path& path, std::string_view name, std::string_view ucs2Name);

  // A parsed CMap program (not null).
  TovPDCMap(std::unique_ptr<TovPDCMapParser> parser, std::string_view name, std::string_view ucs2Name);

  // The decoded bytes of a stream object as an embedded CMap, over the CMap
  // it uses (a file of folder by its name, or a stream) and with the
  // companion ucs2Name from folder; nullptr when the stream
  // cannot be read. An empty folder reads no files.
  static std::unique_ptr<TovPDCMap> CreateEncodingCMapFromStream(TovPDStream& stream, std::string_view ucs2Name,
                                                                 std::string_view name,
                                                                 const std::filesystem::path& folder);
  // A named /Encoding: a file of that name in folder, or an Identity CMap;
  // nullptr otherwise. Names are looked up only inside folder and only when
  // they are plain file names, so a PDF cannot point at other files.
  static std::unique_ptr<TovPDCMap> CreateNamedEncodingCMap(std::string_view ucs2Name, std::string_view name,
                                                            const std::filesystem::path& folder);

  // The next CID of a show string given one character per code (a CMap
  // program's codes, of up to four bytes, through its single codes and
  // ranges), or per byte or two-byte code (Identity); sets advance to the
  // characters used. The caller keeps the low 16 bits.
  int32_t Decode(std::u32string_view text, size_t pos, int32_t& advance) const;

  const std::string& GetName() const { return name_; }
  const std::string& GetUCS2Name() const { return ucs2Name_; }
  uint8_t GetVertical() const { return vertical_; }
  const TovPDCMapParser* GetParser() const { return parser_.get(); }
  const TovPDCMapParser* GetUnicodeParser() const { return unicodeParser_.get(); }

 private:
  void ReadCompanion(const std::filesystem::path& path);

  std::string name_;
  std::string ucs2Name_;
  uint8_t vertical_ = 0;
  std::unique_ptr<TovPDCMapParser> parser_;
  std::unique_ptr<TovPDCMapParser> unicodeParser_;
};

}  // namespace orv
