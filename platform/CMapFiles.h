#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string_view>

#include "PDCMapParser.h"

// CMap files on disk: the predefined CMaps both engines read from the
// installed set, and the folders a document's settings name.
namespace orv {

// Where the predefined CMaps and their Unicode companions are installed
// (Debian's poppler-data), read when a document names no CMap folder of its own.
inline constexpr const char* kInstalledCMapFolder = "/usr/share/poppler/cMap";

// True for a name that can only name a file inside a folder.
bool IsPlainCMapName(std::string_view name);

// The folder a character collection's CMaps are read from: its own
// sub-folder of folder where there is one (the installed set keeps one per
// collection, "Adobe-Japan1"), else folder itself.
std::filesystem::path CollectionCMapFolder(const std::filesystem::path& folder, std::string_view collection);

// The file of a CMap named name, in folder or in one of its collections'
// sub-folders (the installed set keeps "Adobe-Korea1-UCS2" in
// "Adobe-Korea1"); empty when none holds it or the name is no plain name.
std::filesystem::path FindCMapFile(const std::filesystem::path& folder, std::string_view name);

// A CMap file over the CMap files it uses ("/Name usecmap", beside it), as
// deep as the limit goes: a -V map holds only its vertical forms. nullptr
// when the file cannot be read or is larger than a font program may be.
// depth: how many CMaps deep the file is used already (an embedded CMap's
// chain may lead into the files).
std::unique_ptr<TovPDCMapParser> ReadCMapFile(const std::filesystem::path& path, int depth = 0);

// CMap files as one document reads them: each read (ReadCMapFile) once, on
// first use, and kept while the cache lives, a file that cannot be read
// included; a document's fonts name the same installed maps hundreds of
// times. One thread at a time.
class TCMapFileCache {
 public:
  // Borrowed, valid while the cache lives; nullptr when the file cannot be read.
  const TovPDCMapParser* Read(const std::filesystem::path& path);

 private:
  std::map<std::filesystem::path, std::unique_ptr<TovPDCMapParser>> files_;
};

}  // namespace orv
