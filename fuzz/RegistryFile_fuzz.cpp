// links: orv_shell_helpers
// Feeds arbitrary bytes to the registry stand-in's parser and reads the
// values both editions ask for.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "RegistryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  orv::TRegistryFile registry = orv::TRegistryFile::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const char* name : {"Version", "Website", "InstallPath", ""}) {
    registry.ReadString("HKEY_LOCAL_MACHINE\\Software\\Velmora\\Free Orvandel", name);
    registry.ReadString("\\HKEY_LOCAL_MACHINE\\SOFTWARE\\Velmora\\Quenzor Orvandel Pro\\", name);
  }
  return 0;
}
