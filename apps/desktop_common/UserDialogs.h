#pragma once

#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace orv {

enum class TBoxKind { Warning, Error, Information, Confirmation };
enum class TBoxButtons { Ok, OkCancel, YesNo };
enum class TBoxAnswer { Ok, Cancel, Yes, No };

// The About box's result word after a click through to the website.
inline constexpr char kAboutGoToWeb[] = "gotoweb";

// The question Stop asks while a conversion runs; the window closes it when
// the conversion ends first.
inline constexpr char kCancelConversionQuestion[] = "Are you sure you want to cancel the conversion?";

// What a click on the About box's logo or labels does: close it with the
// result word kAboutGoToWeb, or nothing (plain labels).
enum class TAboutClicks { GoToWeb, None };

// The texts the About box shows.
struct TAboutTexts {
  std::string productName;
  std::string version;
  std::string linkText;
  std::string description;
  TAboutClicks clicks = TAboutClicks::GoToWeb;
};

// Every message box and dialog the window opens goes through here, so tests
// can script the answers. Message, caption, prompt and title texts are shown
// text, in the paths' native encoding (ProgramText.h), so that one naming a
// file shows its name whatever the script; the values typed into a query are
// the program's Windows-1252; file names are native paths. Each box and
// dialog is modal and centred on its owner.
class TUserDialogs {
 public:
  virtual ~TUserDialogs() = default;

  virtual TBoxAnswer ShowMessage(QWidget* owner, TBoxKind kind, const std::string& text, TBoxButtons buttons) = 0;
  // Closes the box open on owner that shows text, as Escape would: its
  // ShowMessage answers No or Cancel. Nothing when no such box is open.
  virtual void CloseMessage(QWidget* owner, const std::string& text) = 0;
  // A masked one-line query; nothing on Cancel. The answer is Windows-1252.
  virtual std::optional<std::string> AskPassword(QWidget* owner, const std::string& caption,
                                                 const std::string& prompt) = 0;
  // filter: "Description (*.ext)|*.ext"; defaultExtension: ".ext"; an
  // empty title leaves the toolkit's own.
  virtual std::optional<std::string> ChooseOpenFile(QWidget* owner, const std::string& filter,
                                                    const std::string& defaultExtension,
                                                    const std::string& title = {}) = 0;
  virtual std::optional<std::string> ChooseSaveFile(QWidget* owner, const std::string& filter,
                                                    const std::string& defaultExtension,
                                                    const std::string& title = {}) = 0;
  // Shows the About box; returns its result word (kAboutGoToWeb or empty).
  virtual std::string ShowAbout(QWidget* owner, const TAboutTexts& texts) = 0;

  // Dialogs only the pro window opens; an edition that never asks them
  // answers as Cancel.
  // Several existing files, in the dialog's order; empty on Cancel.
  virtual std::vector<std::string> ChooseOpenFiles(QWidget* /*owner*/, const std::string& /*filter*/) { return {}; }
  virtual std::optional<std::string> ChooseFolder(QWidget* /*owner*/) { return std::nullopt; }
  // A plain one-line query with an initial value; nothing on Cancel.
  virtual std::optional<std::string> AskText(QWidget* /*owner*/, const std::string& /*caption*/,
                                             const std::string& /*prompt*/, const std::string& /*initialValue*/) {
    return std::nullopt;
  }
};

}  // namespace orv
