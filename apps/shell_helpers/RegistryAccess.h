#pragma once

#include <filesystem>
#include <string>

// Readers of the values the installer leaves in the registry stand-in
// (see TRegistryFile). They keep no state, so any thread may call them; every
// failure gives an empty string and the caller decides what that means.
namespace orv {

inline constexpr char kFreeProductKey[] = "Free Orvandel";
inline constexpr char kProProductKey[] = "Quenzor Orvandel Pro";

// The registry file: $ORVANDEL_REGISTRY, or /etc/orvandel/registry.reg.
std::filesystem::path RegistryFilePath();

// "Version" of HKEY_LOCAL_MACHINE\Software\Velmora\<productKey>.
std::string ReadInstalledVersion(const std::string& productKey);
// "Website" of the same key.
std::string ReadInstalledWebsite(const std::string& productKey);
// "InstallPath" of HKEY_LOCAL_MACHINE\SOFTWARE\Velmora\<productKey>, which
// the pro edition's installer writes.
std::string ReadInstallPath(const std::string& productKey);

}  // namespace orv
