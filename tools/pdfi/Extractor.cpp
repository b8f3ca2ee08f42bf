// pdfi.dat: a self-extractor. pdfi.bin rides after the extractor's own bytes,
// followed by its size (8 bytes, little-endian) and a marker; run with the
// archive password as -p<password>, it writes pdfi.bin into the working
// folder with its run bit.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "ReplacingFile.h"

namespace {

constexpr char kToolName[] = "pdfi.bin";
constexpr char kMarker[8] = {'O', 'R', 'V', 'P', 'D', 'F', 'I', '1'};

bool ReadPayload(std::vector<char>& payload) {
  std::ifstream self("/proc/self/exe", std::ios::binary | std::ios::ate);
  auto total = static_cast<int64_t>(self.tellg());
  if (!self || total < 16) return false;
  char trailer[16];
  self.seekg(total - 16);
  self.read(trailer, 16);
  if (!self || std::string(trailer + 8, 8) != std::string(kMarker, 8)) return false;
  uint64_t size = 0;
  for (int i = 7; i >= 0; --i) size = (size << 8) | static_cast<unsigned char>(trailer[i]);
  if (size > static_cast<uint64_t>(total - 16)) return false;
  payload.resize(size);
  self.seekg(total - 16 - static_cast<int64_t>(size));
  self.read(payload.data(), static_cast<std::streamsize>(size));
  return static_cast<bool>(self);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || std::string(argv[1]) != std::string("-p") + ORV_PDFI_ARCHIVE_PASSWORD) {
    std::puts("Wrong password");
    return 2;
  }
  std::vector<char> payload;
  if (!ReadPayload(payload)) {
    std::puts("Archive damaged");
    return 1;
  }
  // A new file renamed into place: a link or a file already named pdfi.bin
  // is replaced, never written through.
  try {
    orv::TReplacingFile out(kToolName, orv::TReplaceRule::AnyEntry, 0755);
    out.Write(std::string_view(payload.data(), payload.size()));
    out.Commit();
  } catch (const orv::EFileReplaceError& error) {
    std::printf("Cannot write %s: %s\n", kToolName, error.what());
    return 1;
  }
  return 0;
}
