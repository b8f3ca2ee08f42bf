#include "LibreOffice.h"

#include <algorithm>
#include <chrono>

#include "RunCache.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace orvtest {

namespace fs = std::filesystem;

std::vector<fs::path> ConvertWithOffice(const std::vector<fs::path>& files, const std::string& format) {
  const fs::path folder = SharedFolder(ContentKey("soffice --convert-to " + format, files), [&](const fs::path& out) {
    // A profile of its own, so that parallel runs and a running office do
    // not take each other's jobs; it goes once the run is over.
    const fs::path profile = out / "lo-profile";
    std::vector<std::string> argv{"soffice", "-env:UserInstallation=file://" + profile.string(), "--headless",
                                  "--convert-to", format, "--outdir", out.string()};
    for (const fs::path& file : files) argv.push_back(file.string());
    // A first start builds the profile; a few documents take seconds each.
    Run(argv, false, {}, std::chrono::minutes(15));
    fs::remove_all(profile);
  });
  const std::string extension = "." + format.substr(0, format.find(':'));
  std::vector<fs::path> results;
  for (const fs::path& file : files) results.push_back(folder / (file.stem().string() + extension));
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
