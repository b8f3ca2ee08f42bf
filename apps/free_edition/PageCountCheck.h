#pragma once

#include <filesystem>
#include <optional>
#include <string>

class QWidget;

namespace orv {

class TUserDialogs;

struct TPageCountResult {
  std::optional<int> pageCount;  // nothing when the check failed or was given up
  std::string password;          // the password the tool accepted, or empty
};

// Learns a PDF's page count from the outside information tool "pdfi.bin",
// asking for a password for as long as the tool reports a wrong one. Runs on
// the user-interface thread and waits for each run of the tool; the warnings
// and the prompt are shown on owner.
class TPageCountCheck {
 public:
  TPageCountCheck(TUserDialogs& dialogs, QWidget* owner, std::filesystem::path toolFolder)
      : dialogs_(dialogs), owner_(owner), toolFolder_(std::move(toolFolder)) {}

  TPageCountResult Run(const std::string& pdfPath);

 private:
  // Everything the tool printed for one attempt.
  std::string AskTool(const std::string& pdfPath, const std::string& password) const;
  // False when the user gave up (Cancel, or OK with a blank password).
  bool AskForPassword(std::string& password);

  TUserDialogs& dialogs_;
  QWidget* owner_;
  std::filesystem::path toolFolder_;
};

}  // namespace orv
