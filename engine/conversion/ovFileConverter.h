#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ovConvClasses.h"
#include "ovConverterFactory.h"
#include "ovDocSettings.h"
#include "ovDocumentparser.h"
#include "ovEvents.h"
#include "ovFormatterElements.h"

namespace orv {

class TovFileConverter;
class TovFormatter;

using TovOnStartJob = std::function<void(TovFileConverter* sender, TovStartJobEventArgs& args)>;
using TovOnEndJob = std::function<void(TovFileConverter* sender, TovEndJobEventArgs& args)>;
using TovOnProgress = std::function<void(TovFileConverter* sender, TovProgressEventArgs& args)>;
using TovOnStartPage = std::function<void(TovFileConverter* sender, TovPageEventArgs& args)>;
using TovOnEndPage = TovOnStartPage;
using TovOnEndPages = std::function<void(TovFileConverter* sender, TovConverterEventArgs& args)>;

// The conversion engine's entry point: converts one PDF into an RTF
// document through a parser, a layout formatter and the RTF writer, made
// anew per conversion by the factory (the parser is kept with Preload).
// Opening and conversion errors propagate unchanged, with every object of
// the conversion released and no document written. One thread.
class TovFileConverter : public TovComponent {
 public:
  explicit TovFileConverter(TovComponent* owner);
  ~TovFileConverter() override;

  void ConvertFile(const std::string& inputFile, const std::string& password, const std::string& outputFile);
  void Convert() { ConvertFile(inputFileName_, {}, outputFileName_); }

  const std::string& GetInputFileName() const { return inputFileName_; }
  void SetInputFileName(const std::string& value);
  const std::string& GetOutputFileName() const { return outputFileName_; }
  void SetOutputFileName(const std::string& value) { outputFileName_ = value; }
  bool GetOpenAfterCreate() const { return openAfterCreate_; }
  void SetOpenAfterCreate(bool value) { openAfterCreate_ = value; }
  TovDocSettings& GetOutputSettings() { return settings_; }
  void SetOutputSettings(const TovDocSettings& value) { settings_.Assign(value); }
  int32_t GetInputFilePageCount() const { return inputPageCount_; }
  bool GetPreload() const { return preload_; }
  void SetPreload(bool value);

  void SetOnNeedPassword(TovOnNeedPassword handler) { onNeedPassword_ = std::move(handler); }
  void SetOnStartJob(TovOnStartJob handler) { onStartJob_ = std::move(handler); }
  void SetOnEndJob(TovOnEndJob handler) { onEndJob_ = std::move(handler); }
  void SetOnProgress(TovOnProgress handler) { onProgress_ = std::move(handler); }
  void SetOnStartPage(TovOnStartPage handler) { onStartPage_ = std::move(handler); }
  void SetOnEndPage(TovOnEndPage handler) { onEndPage_ = std::move(handler); }
  // Raised once every page of the range is laid out (damaged pages left
  // out), before the document is written and replaces the target; an
  // exception of the handler ends the conversion with nothing written.
  void SetOnEndPages(TovOnEndPages handler) { onEndPages_ = std::move(handler); }
  void SetOnFontSubstituting(TovOnFontSubstituting handler) { onFontSubstituting_ = std::move(handler); }
  void SetOnElementDetected(TovOnElementDetected handler) { onElementDetected_ = std::move(handler); }

 private:
  void PrepareConversion();
  void CreateConversionObjects();
  void AssignEventHandlers();
  void RunConversion();
  void FreeConversionObjects();
  void FillArgs(TovConverterEventArgs& args);
  void FillPageArgs(TovPageEventArgs& args);
  void DoStartJob();
  void DoEndJob();
  void DoStartPage();
  void DoEndPage();
  void DoEndPages();
  void DoProgress();

  std::unique_ptr<TovDocumentWriter> document_;
  std::unique_ptr<TovFormatter> formatter_;
  std::unique_ptr<TovDocumentParser> ownedParser_;
  TovDocumentParser* parser_ = nullptr;
  TovStartJobEventArgs startJobArgs_;
  TovEndJobEventArgs endJobArgs_;
  TovPageEventArgs pageArgs_;
  TovProgressEventArgs progressArgs_;
  TovConverterEventArgs endPagesArgs_;
  std::string jobInputName_;
  std::string jobOutputName_;
  uint8_t progressPhase_ = 0;
  int32_t currentPageNumber_ = 0;
  int32_t pageIndex_ = 0;
  int32_t inputPageCount_ = 0;
  std::string inputFileName_;
  TovDocSettings settings_;
  std::string outputFileName_;
  uint8_t outputKind_ = 0;
  TovOnNeedPassword onNeedPassword_;
  bool openAfterCreate_ = false;
  TovOnEndPage onEndPage_;
  TovOnEndPages onEndPages_;
  TovOnStartJob onStartJob_;
  TovOnEndJob onEndJob_;
  TovOnStartPage onStartPage_;
  TovOnProgress onProgress_;
  TovOnElementDetected onElementDetected_;
  TovOnFontSubstituting onFontSubstituting_;
  bool preload_ = false;
  TovConverterFactory factory_;
};

}  // namespace orv
