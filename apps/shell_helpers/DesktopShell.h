#pragma once

#include <memory>
#include <string>

namespace orv {

class TShellOpener;

// What the windows hand to the desktop: documents, folders and web or mail
// links go to the desktop's opener; a program file (the pro edition at its
// install path) is started itself, as the opener does not run programs.
// Nothing is reported back: a target that cannot be opened does nothing
// visible. Tests put a recorder in its place.
class TDesktopShell {
 public:
  virtual ~TDesktopShell() = default;
  virtual void OpenInShell(const std::string& target) = 0;
  virtual void StartProgram(const std::string& programPath) = 0;
};

// The real desktop: xdg-open, and programs started detached, both without a shell.
class TSystemShell : public TDesktopShell {
 public:
  TSystemShell();
  // The opener to use in place of xdg-open.
  explicit TSystemShell(std::unique_ptr<TShellOpener> opener);
  ~TSystemShell() override;

  void OpenInShell(const std::string& target) override;
  void StartProgram(const std::string& programPath) override;

 private:
  std::unique_ptr<TShellOpener> opener_;
};

}  // namespace orv
