#include "ConversionProcess.h"

#include <QMetaObject>
#include <QObject>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <map>
#include <optional>

#include "ConversionEngine.h"
#include "TextHelpers.h"

namespace orv {

namespace {

namespace fs = std::filesystem;

constexpr char kUnknownFailure[] = "The conversion stopped with an unknown error.";
// Rows hold ".pdf" files only (the list takes no others).
constexpr size_t kPdfExtensionLength = 4;

// The row states of the list's small images; a row with a password shows
// the odd image of its pair.
enum class TRowState { Converting = 2, Successful = 4, Unsuccessful = 6 };

int ItemStatus(TRowState state, bool withPassword) { return static_cast<int>(state) + (withPassword ? 1 : 0); }

// The engine works in the program folder, so a path relative to ours would
// name another file there.
fs::path Absolute(const std::string& path) {
  std::error_code failed;
  fs::path absolute = fs::absolute(path, failed);
  return failed ? fs::path(path) : absolute;
}

// The PDF's name without its extension, with ".doc", in the output folder
// or else beside the PDF.
std::string DocumentPath(const fs::path& pdf, const std::string& outputFolder) {
  std::string name = pdf.filename().string();
  name.resize(name.size() - std::min(name.size(), kPdfExtensionLength));
  const fs::path folder = outputFolder.empty() ? pdf.parent_path() : Absolute(outputFolder);
  return (folder / (name + ".doc")).string();
}

// One key for every spelling of a file's path, links resolved where they exist.
std::string SameFileKey(const std::string& path) {
  std::error_code failed;
  fs::path canonical = fs::weakly_canonical(path, failed);
  return (failed ? fs::path(path).lexically_normal() : canonical).string();
}

using TPoster = std::function<void(std::function<void()>)>;

// The rows' conversions, on the worker thread: every change of the window is
// posted to it.
class TBatch {
 public:
  TBatch(TConversionHost& host, const TConversionOptions& options, TPoster post)
      : host_(host), options_(options), post_(std::move(post)) {}

  // False when the row's failure ends the batch ("Stop on error").
  bool Convert(const TConversionRow& row) {
    const TEngineJob job = JobFor(row);
    const bool withPassword = !job.password.empty();
    ShowStart(row, withPassword);
    const std::string failure = Run(job, row.path);
    if (failure.empty()) {
      Show(&TConversionHost::ShowRowStatus, row.index, ItemStatus(TRowState::Successful, withPassword), true,
           std::string());
      return true;
    }
    Show(&TConversionHost::ShowRowStatus, row.index, ItemStatus(TRowState::Unsuccessful, withPassword), false,
         failure);
    if (!options_.stopOnError) return true;
    Show(&TConversionHost::ShowErrorMessage, FailedRowText(row.path, failure));
    return false;
  }

 private:
  template <typename... TArgs, typename... TValues>
  void Show(void (TConversionHost::*call)(TArgs...), TValues... values) {
    post_([&host = host_, call, values...] { (host.*call)(values...); });
  }

  TEngineJob JobFor(const TConversionRow& row) const {
    return {Absolute(row.path).string(),
            RowDocumentPath(row, options_),
            std::string(TrimBlanks(row.password)),
            std::string(TrimBlanks(row.pageRange)),
            options_.formattedWithTabs,
            options_.includeImages};
  }

  void ShowStart(const TConversionRow& row, bool withPassword) {
    Show(&TConversionHost::ShowCurrentRow, row.index);
    Show(&TConversionHost::ShowRowStatus, row.index, ItemStatus(TRowState::Converting, withPassword), false,
         std::string());
    Show(&TConversionHost::ShowCurrentFile, row.path);
    Show(&TConversionHost::ShowProgress, ++started_);
  }

  // Two rows of one name and one output folder would write one document:
  // the later row fails instead of replacing what the earlier one wrote.
  std::string Run(const TEngineJob& job, const std::string& pdf) {
    const std::string key = SameFileKey(job.output);
    if (auto earlier = written_.find(key); earlier != written_.end())
      return AlreadyWrittenText(job.output, earlier->second);
    std::string failure = RunConversionEngine(job, options_.programFolder);
    if (failure.empty()) failure = MissingDocumentText(job.output);
    if (failure.empty()) written_.emplace(key, pdf);
    return failure;
  }

  TConversionHost& host_;
  const TConversionOptions& options_;
  TPoster post_;
  int started_ = 0;
  std::map<std::string, std::string> written_;  // document → the PDF converted into it
};

}  // namespace

std::string AlreadyWrittenText(const std::string& document, const std::string& earlierPdf) {
  return "Not converted: " + document + " was already written from " + earlierPdf + " in this batch.";
}

// A silent engine that left no document, or an empty one, did not convert
// the row: the user must not find a green row and no file.
std::string MissingDocumentText(const std::string& document) {
  std::error_code failed;
  const uintmax_t size = fs::file_size(document, failed);
  if (!failed && size > 0) return {};
  return "Not converted: the engine printed nothing, but " + document + " is missing or empty.";
}

std::string FailedRowText(const std::string& pdf, const std::string& failure) {
  return pdf + "\r\n\r\n" + failure;
}

std::string RowDocumentPath(const TConversionRow& row, const TConversionOptions& options) {
  return DocumentPath(Absolute(row.path), std::string(TrimBlanks(options.outputFolder)));
}

TConversionProcess::TConversionProcess(QObject* uiContext, TConversionHost& host, std::vector<TConversionRow> rows,
                                       TConversionOptions options)
    : uiContext_(uiContext), host_(host), rows_(std::move(rows)), options_(std::move(options)) {}

TConversionProcess::~TConversionProcess() {
  Stop();
  if (worker_.joinable()) worker_.join();
  *alive_ = false;
}

void TConversionProcess::Start() {
  if (worker_.joinable()) return;
  running_ = true;
  worker_ = std::thread([this] { Execute(); });
}

void TConversionProcess::Execute() {
  Post([&host = host_, total = static_cast<int>(rows_.size())] { host.LockUserInterface(total); });
  std::optional<std::string> error;
  // No failure may leave the thread: it would end the program.
  try {
    TBatch batch(host_, options_, [this](std::function<void()> call) { Post(std::move(call)); });
    for (const TConversionRow& row : rows_) {
      if (stopped_) break;
      if (!batch.Convert(row)) Stop();
    }
  } catch (const std::exception& failure) {
    error = failure.what();
  } catch (...) {
    error = kUnknownFailure;
  }
  Post([this] {
    running_ = false;
    host_.UnlockUserInterface();
  });
  const std::string folder(TrimBlanks(options_.outputFolder));
  if (error)
    Post([&host = host_, text = *error] { host.ShowErrorMessage(text); });
  else if (!stopped_ && !folder.empty() && options_.openOutputFolder)
    Post([&host = host_, folder] { host.OpenOutputFolder(folder); });
  Post([&host = host_] { host.ConversionFinished(); });
}

void TConversionProcess::Post(std::function<void()> call) const {
  QMetaObject::invokeMethod(
      uiContext_,
      [alive = alive_, call = std::move(call)] {
        if (*alive) call();
      },
      Qt::QueuedConnection);
}

}  // namespace orv
