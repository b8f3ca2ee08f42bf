#pragma once

#include <memory>
#include <string>
#include <vector>

namespace orv {

// Opens a written document in the desktop's default application.
class TShellOpener {
 public:
  virtual ~TShellOpener() = default;
  // Starts the opener detached; does not wait. Raises TException when the
  // program cannot be started.
  virtual void Open(const std::string& fileName) = 0;
};

// Runs "xdg-open <file>" with the file as one argument (no shell), in its
// own session so that the document outlives the conversion.
class TXdgOpener : public TShellOpener {
 public:
  void Open(const std::string& fileName) override;
};

// Starts argv[0] (searched on PATH) with the arguments, detached, without a
// shell; the child's output goes to /dev/null, and its exit is collected in
// the background. Raises TException on failure.
void SpawnDetached(const std::vector<std::string>& argv);

}  // namespace orv
