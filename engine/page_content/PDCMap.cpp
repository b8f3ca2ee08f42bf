#include "PDCMap.h"

#include <algorithm>

#include "CMapFiles.h"
#include "Exception.h"
#include "Limits.h"
#include "PDStream.h"
#include "Streams.h"

namespace orv {

namespace {

bool IsIdentity(std::string_view name) { return name == "Identity" || name == "Identity-H" || name == "Identity-V"; }

std::unique_ptr<TovPDCMapParser> Parse(std::string_view program) {
  TMemoryStream stream(program);
  return std::make_unique<TovPDCMapParser>(stream);
}

}  // namespace

TovPDCMap::TovPDCMap(std::string_view program, std::string_view name, std::string_view ucs2Name)
    : name_(name), ucs2Name_(ucs2Name), parser_(Parse(program)) {
  vertical_ = parser_->GetWMode() == 1 ? 1 : 0;
}

TovPDCMap::TovPDCMap(const std::filesystem::path& path, std::string_view name, std::string_view ucs2Name)
    : name_(name), ucs2Name_(ucs2Name) {
  if (IsIdentity(name)) {
    vertical_ = name == "Identity-V" ? 1 : 0;
    if (path.has_parent_path() && IsPlainCMapName(ucs2Name_)) ReadCompanion(path.parent_path() / ucs2Name_);
    return;
  }
  parser_ = ReadCMapFile(path);
  if (!parser_) return;
  vertical_ = parser_->GetWMode() == 1 ? 1 : 0;
  std::string companion = parser_->GetRegistry() + "-" + parser_->GetOrdering() + "-UCS2";
  if (IsPlainCMapName(companion)) ReadCompanion(path.parent_path() / companion);
}

void TovPDCMap::ReadCompanion(const std::filesystem::path& path) { unicodeParser_ = ReadCMapFile(path); }

std::unique_ptr<TovPDCMap> TovPDCMap::CreateEncodingCMapFromStream(TovPDStream& stream, std::string_view ucs2Name,
                                                                   std::string_view name) {
  std::string program;
  try {
    stream.Reset();
    for (int32_t c = stream.GetChar(); c >= 0 && program.size() < limits::kMaxFontProgramSize; c = stream.GetChar()) {
      program += static_cast<char>(c);
    }
  } catch (const TException&) {
    return nullptr;
  }
  return std::make_unique<TovPDCMap>(std::string_view(program), name, ucs2Name);
}

std::unique_ptr<TovPDCMap> TovPDCMap::CreateNamedEncodingCMap(std::string_view ucs2Name, std::string_view name,
                                                              const std::filesystem::path& folder) {
  bool plain = IsPlainCMapName(name);
  std::filesystem::path path = folder.empty() || !plain ? std::filesystem::path() : folder / std::string(name);
  std::error_code ec;
  if (!path.empty() && !IsIdentity(name) && std::filesystem::is_regular_file(path, ec)) {
    auto cmap = std::make_unique<TovPDCMap>(path, name, ucs2Name);
    return cmap->GetParser() ? std::move(cmap) : nullptr;
  }
  // Without a CMap folder an Identity CMap has no companion to look for.
  if (IsIdentity(name)) return std::make_unique<TovPDCMap>(folder.empty() ? folder : folder / std::string(name), name, ucs2Name);
  return nullptr;
}

int32_t TovPDCMap::Decode(std::u16string_view text, size_t pos, int32_t& advance) const {
  int32_t value = 0;
  if (parser_) {
    advance = 1;
    value = pos < text.size() ? parser_->LookupRange(text[pos]) : -1;
  } else {
    advance = 2;
    if (pos >= text.size()) return 0;
    value = pos + 1 >= text.size() ? text[pos] : (text[pos] & 0xFF) * 256 + (text[pos + 1] & 0xFF);
  }
  return value;
}

}  // namespace orv
