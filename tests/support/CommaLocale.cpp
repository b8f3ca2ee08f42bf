/*
 * Runs localedef to build de_DE in UTF-8 under folder, answering an empty string on success or a
 * reason carrying the tool's output.
 */
#include "CommaLocale.h"

#include "Subprocess.h"

namespace orvtest {

std::string CompileCommaLocale(const std::filesystem::path& folder) {
  if (!HaveTool("localedef")) return "localedef is missing";
  auto made = Run({"localedef", "-i", "de_DE", "-f", "UTF-8", (folder / kCommaLocale).string()}, true);
  return made.exitCode == 0 ? "" : "cannot compile a German locale: " + made.output;
}

}  // namespace orvtest
