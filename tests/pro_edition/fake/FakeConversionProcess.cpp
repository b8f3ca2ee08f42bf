// A stand-in for the conversion run while its real body is not in the tree:
// every checked row "converts" at once and successfully, through the same
// calls to the window the real run makes, so the window's locking, row
// statuses and freeing can be driven.
#include <QMetaObject>
#include <QObject>

#include "BatchList.h"
#include "ConversionProcess.h"

namespace orv {

TConversionProcess::TConversionProcess(QObject* uiContext, TConversionHost& host, std::vector<TConversionRow> rows,
                                       TConversionOptions options)
    : uiContext_(uiContext), host_(host), rows_(std::move(rows)), options_(std::move(options)) {}

TConversionProcess::~TConversionProcess() {
  Stop();
  if (worker_.joinable()) worker_.join();
}

void TConversionProcess::Start() {
  running_ = true;
  worker_ = std::thread([this] { Execute(); });
}

void TConversionProcess::Execute() {
  const int total = static_cast<int>(rows_.size());
  Post([this, total] { host_.LockUserInterface(total); });
  int started = 0;
  for (const TConversionRow& row : rows_) {
    if (stopped_) break;
    const bool withPassword = !row.password.empty();
    const int index = row.index;
    const std::string path = row.path;
    ++started;
    Post([this, index, path, started, withPassword] {
      host_.ShowCurrentRow(index);
      host_.ShowRowStatus(index, static_cast<int>(withPassword ? ItemStatus::ConvertingWithPassword
                                                               : ItemStatus::Converting),
                          false);
      host_.ShowCurrentFile(path);
      host_.ShowProgress(started);
      host_.ShowRowStatus(index, static_cast<int>(withPassword ? ItemStatus::SuccessfulWithPassword
                                                               : ItemStatus::Successful),
                          true);
    });
  }
  const bool open = !stopped_ && options_.openOutputFolder && !options_.outputFolder.empty();
  const std::string folder = options_.outputFolder;
  Post([this, open, folder] {
    host_.UnlockUserInterface();
    if (open) host_.OpenOutputFolder(folder);
  });
  running_ = false;
  Post([this] { host_.ConversionFinished(); });
}

void TConversionProcess::Post(std::function<void()> call) const {
  QMetaObject::invokeMethod(uiContext_, std::move(call), Qt::QueuedConnection);
}

}  // namespace orv
