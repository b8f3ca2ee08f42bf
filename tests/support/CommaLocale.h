#pragma once

#include <filesystem>
#include <string>

namespace orvtest {

// Compiles the German locale, which writes decimals with a comma, into
// folder, so a test needs no locale installed on the machine. Point LOCPATH
// at folder before setlocale(..., kCommaLocale). Empty on success, else why not.
inline constexpr const char* kCommaLocale = "de_DE.UTF-8";
std::string CompileCommaLocale(const std::filesystem::path& folder);

}  // namespace orvtest
