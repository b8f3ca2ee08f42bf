#include "LibreOffice.h"

#include <algorithm>
#include <chrono>

#include "TestPaths.h"

namespace orvtest {

namespace fs = std::filesystem;

std::vector<fs::path> ConvertWithOffice(const fs::path& profileRoot, const std::vector<fs::path>& files,
                                        const std::string& format, const fs::path& outDir) {
  fs::create_directories(outDir);
  std::vector<std::string> argv{"soffice", "-env:UserInstallation=file://" + (profileRoot / "lo-profile").string(),
                                "--headless", "--convert-to", format, "--outdir", outDir.string()};
  std::vector<fs::path> results;
  const std::string extension = "." + format.substr(0, format.find(':'));
  for (const fs::path& file : files) {
    argv.push_back(file.string());
    results.push_back(outDir / (file.stem().string() + extension));
  }
  // A first start builds the profile; a few documents take seconds each.
  Run(argv, false, {}, std::chrono::minutes(15));
  return results;
}

std::vector<fs::path> OfficeDocumentSources() {
  std::vector<fs::path> sources;
  for (const auto& entry : fs::directory_iterator(SourceDir() / "tests" / "documents"))
    if (entry.path().extension() == ".fodt" || entry.path().extension() == ".html") sources.push_back(entry.path());
  std::sort(sources.begin(), sources.end());
  return sources;
}

}  // namespace orvtest
