/*
 * Reads one string value per call from a product's key under HKEY_LOCAL_MACHINE, loading and
 * parsing the registry file afresh each time, so edits to the file or to its setting show on the
 * next read.
 */
#include "RegistryAccess.h"

#include <cstdlib>

#include "RegistryFile.h"

namespace orv {

namespace {

constexpr char kDefaultRegistryFile[] = "/etc/orvandel/registry.reg";

std::string ReadMachineValue(const std::string& subKey, const char* valueName) {
  return TRegistryFile::Load(RegistryFilePath()).ReadString("HKEY_LOCAL_MACHINE" + subKey, valueName);
}

}  // namespace

std::filesystem::path RegistryFilePath() {
  const char* setting = std::getenv("ORVANDEL_REGISTRY");
  // An empty setting counts as unset.
  return setting != nullptr && *setting != '\0' ? setting : kDefaultRegistryFile;
}

std::string ReadInstalledVersion(const std::string& productKey) {
  return ReadMachineValue("\\Software\\Velmora\\" + productKey, "Version");
}

std::string ReadInstalledWebsite(const std::string& productKey) {
  return ReadMachineValue("\\Software\\Velmora\\" + productKey, "Website");
}

std::string ReadInstallPath(const std::string& productKey) {
  // Key paths match ignoring case, so this spelling finds the same key as the other readers.
  return ReadMachineValue("\\SOFTWARE\\Velmora\\" + productKey, "InstallPath");
}

}  // namespace orv
