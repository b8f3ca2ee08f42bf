#include "InfoToolFolder.h"

#include <stdlib.h>

#include <string>
#include <system_error>

#include "Exception.h"
#include "ExecuteCMD.h"
#include "RuntimeFolder.h"

namespace orv {

namespace {

constexpr char kArchiveName[] = "pdfi.dat";
constexpr char kToolName[] = "pdfi.bin";

std::filesystem::path MakePrivateFolder() {
  try {
    std::string pattern = (UserRuntimeFolder() / "orvandel-pdfi-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) return pattern;
  } catch (const TException&) {
  }
  return {};
}

}  // namespace

TInfoToolFolder::TInfoToolFolder(const std::filesystem::path& programFolder) : folder_(MakePrivateFolder()) {
  if (folder_.empty()) return;
  // The archive's password is an argument, not part of a shell command.
  RunProgram({(programFolder / kArchiveName).string(), std::string("-p") + ORV_PDFI_ARCHIVE_PASSWORD},
             folder_.string());
}

TInfoToolFolder::~TInfoToolFolder() {
  if (folder_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove(folder_ / kToolName, ignored);
  std::filesystem::remove(folder_, ignored);
}

}  // namespace orv
