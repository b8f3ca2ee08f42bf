#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvtest {

// Results that the test processes of one ctest run share: under ctest every
// test is a process of its own, so a suite's set-up would otherwise repeat
// its LibreOffice or peer runs once per test. The folders live under the
// build tree; tests/CMakeLists.txt empties them before and after each run.

// A key for work on these files: their names and contents and the kind of
// work, so that changed input never meets an old result.
std::string ContentKey(std::string_view work, const std::vector<std::filesystem::path>& files);

// The folder of key, filled once by fill(folder): a process that finds
// another one filling it waits until it is done. A fill that ends early
// (the process killed) leaves no result behind; the next one starts over.
// Callers only read what is in it.
std::filesystem::path SharedFolder(const std::string& key, const std::function<void(const std::filesystem::path&)>& fill);

}  // namespace orvtest
