#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

// A read-only stand-in for the system registry: a text file in the ".reg"
// export form, written by the install step:
//   [HKEY_LOCAL_MACHINE\Software\Velmora\Free Orvandel]
//   "Version"="1.5"
// Key paths and value names match ignoring letter case, as the registry does.
// Only quoted string values are read ("\\" and "\"" are their escapes);
// "dword:", "hex:" and every other form count as values of another type.
class TRegistryFile {
 public:
  // A file that is missing or unreadable, anything but a regular file (a
  // folder, a device, a FIFO) and a file past limits::kMaxRegistryFileSize
  // give an empty registry.
  static TRegistryFile Load(const std::filesystem::path& path);
  static TRegistryFile Parse(std::string_view text);

  // The string value, or empty for a missing key, a missing value or a value
  // of another type. A key path may carry leading and trailing backslashes.
  // When a value is given twice, the later one counts, as on import.
  std::string ReadString(std::string_view keyPath, std::string_view valueName) const;

 private:
  struct TValue {
    std::string key;
    std::string name;
    std::string data;
    bool isString = false;
  };

  void ParseLine(std::string_view line, std::string& currentKey);

  std::vector<TValue> values_;
};

}  // namespace orv
