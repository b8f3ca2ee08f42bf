#include "DesktopShell.h"

#include "Exception.h"
#include "ExecuteCMD.h"
#include "ShellOpener.h"

namespace orv {

TSystemShell::TSystemShell() : TSystemShell(std::make_unique<TXdgOpener>()) {}

TSystemShell::TSystemShell(std::unique_ptr<TShellOpener> opener) : opener_(std::move(opener)) {}

TSystemShell::~TSystemShell() = default;

void TSystemShell::OpenInShell(const std::string& target) {
  try {
    opener_->Open(AsOperand(target));
  } catch (const TException&) {
    // No opener on this desktop: like an unknown target, nothing happens.
  }
}

void TSystemShell::StartProgram(const std::string& programPath) {
  // A bare name would be searched on PATH; the install path names a file.
  std::string path = programPath.find('/') == std::string::npos ? "./" + programPath : programPath;
  try {
    SpawnDetached({path});
  } catch (const TException&) {
    // A program that cannot start does nothing visible, as with the opener.
  }
}

}  // namespace orv
