/*
 * Answers the user dialogs from queues filled by the test. Each call logs its kind in asked and
 * its arguments in the matching vector, then hands out the next queued answer, or a default once
 * the queue is empty. ShowMessage records the box and keeps it on the open list while whileShown
 * runs, so CloseMessage can flag it. A flagged box ignores the answer queue.
 */
#include "DialogScript.h"

namespace orvtest {

namespace {

// Pops the front answer. An empty queue answers nullopt.
std::optional<std::string> Next(std::deque<std::optional<std::string>>& script) {
  if (script.empty()) return std::nullopt;
  std::optional<std::string> answer = script.front();
  script.pop_front();
  return answer;
}

// Gives the cautious choice for a question box, Cancel or No, and Ok for a plain box. The final
// return is reached only by values outside the three cases.
orv::TBoxAnswer UnscriptedAnswer(orv::TBoxButtons buttons) {
  switch (buttons) {
    case orv::TBoxButtons::Ok:
      return orv::TBoxAnswer::Ok;
    case orv::TBoxButtons::OkCancel:
      return orv::TBoxAnswer::Cancel;
    case orv::TBoxButtons::YesNo:
      return orv::TBoxAnswer::No;
  }
  return orv::TBoxAnswer::Ok;
}

}  // namespace

orv::TBoxAnswer TDialogScript::ShowMessage(QWidget*, orv::TBoxKind kind, const std::string& text,
                                           orv::TBoxButtons buttons) {
  asked.push_back("box");
  boxes.push_back({kind, text, buttons, false});
  // Only the index is kept, because whileShown may show further boxes, and each push_back can
  // reallocate boxes.
  const size_t shown = boxes.size() - 1;
  openBoxes_.push_back(shown);
  if (whileShown) whileShown(boxes.back());
  openBoxes_.pop_back();
  // A box the window closed consumes no scripted answer, so that answer stays queued for the next
  // box.
  if (boxes[shown].closedByWindow || answers.empty()) return UnscriptedAnswer(buttons);
  orv::TBoxAnswer answer = answers.front();
  answers.pop_front();
  return answer;
}

void TDialogScript::CloseMessage(QWidget*, const std::string& text) {
  // Only boxes still up are searched, and every open box with exactly this text is flagged. Once a
  // box has returned, it can no longer match.
  for (size_t open : openBoxes_)
    if (boxes[open].text == text) boxes[open].closedByWindow = true;
}

std::optional<std::string> TDialogScript::AskPassword(QWidget*, const std::string&, const std::string& prompt) {
  asked.push_back("password");
  prompts.push_back(prompt);
  return Next(passwords);
}

std::optional<std::string> TDialogScript::ChooseOpenFile(QWidget*, const std::string& filter, const std::string&,
                                                         const std::string& title) {
  asked.push_back("open");
  filters.push_back(filter);
  titles.push_back(title);
  return Next(openFiles);
}

std::optional<std::string> TDialogScript::ChooseSaveFile(QWidget*, const std::string& filter, const std::string&,
                                                         const std::string& title) {
  asked.push_back("save");
  filters.push_back(filter);
  titles.push_back(title);
  return Next(saveFiles);
}

std::string TDialogScript::ShowAbout(QWidget*, const orv::TAboutTexts& texts) {
  asked.push_back("about");
  aboutTexts.push_back(texts);
  return {};
}

std::vector<std::string> TDialogScript::ChooseOpenFiles(QWidget*, const std::string& filter) {
  asked.push_back("open files");
  filters.push_back(filter);
  // Unlike the single-choice dialogs, an empty queue answers an empty list here.
  if (openFileSets.empty()) return {};
  std::vector<std::string> files = openFileSets.front();
  openFileSets.pop_front();
  return files;
}

std::optional<std::string> TDialogScript::ChooseFolder(QWidget*) {
  asked.push_back("folder");
  return Next(folders);
}

std::optional<std::string> TDialogScript::AskText(QWidget*, const std::string&, const std::string& prompt,
                                                  const std::string&) {
  asked.push_back("text");
  prompts.push_back(prompt);
  return Next(texts);
}

std::vector<std::string> TDialogScript::Texts() const {
  std::vector<std::string> texts;
  for (const auto& box : boxes) texts.push_back(box.text);
  return texts;
}

// owner_all replaces the folder's permissions outright, leaving group and others with none.
std::filesystem::path PrivateFolder(const std::filesystem::path& path) {
  std::filesystem::create_directories(path);
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path;
}

}  // namespace orvtest
