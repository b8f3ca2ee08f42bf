#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace orv {

class TovDocumentParser;
class TovFormatter;
class TStream;

using TovOnNeedPassword = std::function<void(void* sender, std::string& password)>;
using TovParserNotifyEvent = std::function<void(TovDocumentParser* sender)>;
using TovParserPageEvent = std::function<void(TovDocumentParser* sender, int32_t pageNumber)>;

// A parser opens an input document and feeds its pages, in order, to the
// layout formatter (not owned). One thread; one parse at a time.
class TovDocumentParser {
 public:
  explicit TovDocumentParser(TovFormatter* formatter) : formatter_(formatter) {}
  virtual ~TovDocumentParser() = default;
  TovDocumentParser(const TovDocumentParser&) = delete;
  TovDocumentParser& operator=(const TovDocumentParser&) = delete;

  virtual int32_t GetPageCount() { return 1; }
  virtual int32_t GetConvertedPageCount() { return 0; }
  virtual int32_t GetPagesInRangeCount() { return 0; }
  virtual void OpenFile(const std::string& fileName, const std::string& password) = 0;
  virtual void OpenStream(TStream&, const std::string&) {}
  virtual void Parse() = 0;
  virtual void Close() = 0;
  virtual void DoBeginParse();
  virtual void DoEndParse();
  virtual void DoStartPage(int32_t pageNumber);
  virtual void DoEndPage(int32_t pageNumber);
  // Once the page loop has ended, before the formatter's document is ended
  // and written; an exception of the hook leaves the document unwritten.
  void DoEndPages();

  void SetOnEndPage(TovParserPageEvent handler) { onEndPage_ = std::move(handler); }
  void SetOnEndPages(TovParserNotifyEvent handler) { onEndPages_ = std::move(handler); }
  void SetOnStartPage(TovParserPageEvent handler) { onStartPage_ = std::move(handler); }
  void SetOnNeedPassword(TovOnNeedPassword handler) { onNeedPassword_ = std::move(handler); }
  void SetPageRange(const std::string& range) { pageRange_ = range; }
  void SetOptions(uint8_t options) { options_ = options; }
  void SetFormatter(TovFormatter* formatter) { formatter_ = formatter; }

 protected:
  uint8_t options_ = 0;
  std::string pageRange_;
  TovOnNeedPassword onNeedPassword_;
  TovParserNotifyEvent onBeginParse_;
  TovParserNotifyEvent onEndParse_;
  TovParserPageEvent onEndPage_;
  TovParserNotifyEvent onEndPages_;
  TovParserPageEvent onStartPage_;
  TovFormatter* formatter_;
};

}  // namespace orv
