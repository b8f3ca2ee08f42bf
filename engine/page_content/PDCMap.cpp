#include "PDCMap.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "CMapFiles.h"
#include "Exception.h"
#include "Limits.h"
#include "PDDictionary.h"
#include "PDName.h"
#include "PDStream.h"
#include "Streams.h"

namespace orv {

namespace {

bool IsIdentity(std::string_view name) { return name == "Identity" || name == "Identity-H" || name == "Identity-V"; }

std::unique_ptr<TovPDCMapParser> Parse(std::string_view program) {
  TMemoryStream stream(program);
  return std::make_unique<TovPDCMapParser>(stream);
}

// The decoded bytes of a stream, bounded like any embedded font program;
// nullopt when the stream cannot be read.
std::optional<std::string> ReadProgram(TovPDStream& stream) {
  std::string program;
  try {
    stream.Reset();
    for (int32_t c = stream.GetChar(); c >= 0 && program.size() < limits::kMaxFontProgramSize; c = stream.GetChar()) {
      program += static_cast<char>(c);
    }
  } catch (const TException&) {
    return std::nullopt;
  }
  return program;
}

// The embedded CMaps from the font's own down to the one being read.
using TCMapChain = std::vector<const TovPDStream*>;

std::unique_ptr<TovPDCMapParser> ParseStream(TovPDStream& stream, const std::filesystem::path& folder,
                                             TCMapChain& chain);

// The CMap an embedded one builds on (ISO 32000-1, 9.7.5.3): its stream's
// /UseCMap where that is another embedded CMap (the data at hand, whatever
// name the program gives), else the one its program names ("/Name
// usecmap"), else the /UseCMap name. Names are read from the installed
// files in folder. A stream already in the chain ends it: its lines are
// read already.
std::unique_ptr<TovPDCMapParser> ParseUsed(const TovPDCMapParser& parser, TovPDStream& stream,
                                           const std::filesystem::path& folder, TCMapChain& chain) {
  // The chain holds this stream: the levels above it are one fewer.
  const auto depth = static_cast<int>(chain.size()) - 1;
  if (depth >= limits::kMaxUseCMapDepth) return nullptr;
  TovPDDictionary* dictionary = stream.GetDictionary();
  TovPDBaseObject* entry = dictionary ? dictionary->GetValue("UseCMap") : nullptr;
  if (entry && entry->IsStream()) {
    auto* used = static_cast<TovPDStream*>(entry);
    if (std::find(chain.begin(), chain.end(), used) != chain.end()) return nullptr;
    return ParseStream(*used, folder, chain);
  }
  std::string used = parser.GetUseCMap();
  if (used.empty() && entry && entry->IsName()) used = static_cast<TovPDName*>(entry)->GetValue();
  if (folder.empty() || !IsPlainCMapName(used)) return nullptr;
  return ReadCMapFile(folder / used, depth + 1);
}

// An embedded CMap over the CMaps it uses, as deep as the limit goes.
std::unique_ptr<TovPDCMapParser> ParseStream(TovPDStream& stream, const std::filesystem::path& folder,
                                             TCMapChain& chain) {
  const std::optional<std::string> program = ReadProgram(stream);
  if (!program) return nullptr;
  std::unique_ptr<TovPDCMapParser> parser = Parse(*program);
  chain.push_back(&stream);
  if (const auto below = ParseUsed(*parser, stream, folder, chain)) parser->Inherit(*below);
  return parser;
}

}  // namespace

TovPDCMap::TovPDCMap(std::string_view program, std::string_view name, std::string_view ucs2Name)
    : TovPDCMap(Parse(program), name, ucs2Name) {}

TovPDCMap::TovPDCMap(std::unique_ptr<TovPDCMapParser> parser, std::string_view name, std::string_view ucs2Name)
    : name_(name), ucs2Name_(ucs2Name), parser_(std::move(parser)) {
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
                                                                   std::string_view name,
                                                                   const std::filesystem::path& folder) {
  TCMapChain chain;
  std::unique_ptr<TovPDCMapParser> parser = ParseStream(stream, folder, chain);
  if (!parser) return nullptr;
  auto cmap = std::make_unique<TovPDCMap>(std::move(parser), name, ucs2Name);
  // The font's collection's Unicode companion names its CIDs, as for a
  // named CMap.
  if (!folder.empty() && IsPlainCMapName(ucs2Name)) cmap->ReadCompanion(folder / std::string(ucs2Name));
  return cmap;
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

int32_t TovPDCMap::Decode(std::u32string_view text, size_t pos, int32_t& advance) const {
  int32_t value = 0;
  if (parser_) {
    advance = 1;
    value = pos < text.size() ? parser_->Lookup(text[pos]) : -1;
  } else {
    advance = 2;
    if (pos >= text.size()) return 0;
    value = pos + 1 >= text.size() ? text[pos] : (text[pos] & 0xFF) * 256 + (text[pos + 1] & 0xFF);
  }
  return value;
}

}  // namespace orv
