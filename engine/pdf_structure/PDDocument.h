#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "ovObject.h"

namespace orv {

class TCMapFileCache;
class TStream;
class TovEncryptionSettings;
class TovPDBaseDoc;
class TovPDCatalog;
class TovPDContentLayer;
class TovPDDocInfo;
class TovPDExportDevice;
class TovPDPage;

// Permissions and passwords for writing an encrypted document.
struct TovPDPermissions {
  bool print = false;
  bool highResPrint = false;
  bool modify = false;
  bool copy = false;
  bool annotate = false;
  bool fillForms = false;
  bool assemble = false;
  bool accessibility = false;
  std::string ownerPassword;
  std::string userPassword;
  uint8_t level = 1;  // 0: 40-bit, 1: 128-bit
  bool enabled = false;
};

// An open PDF document: its base document, catalog, page tree and
// information. Pages and everything reached from them belong to the
// document and die with the next load or Close. One thread at a time.
class TovPDDocument : public TovObject {
 public:
  TovPDDocument();
  ~TovPDDocument() override;

  // Raises PDBaseExceptions::ExFileNotFound or ExFileOpenError, and what
  // LoadFromStream raises.
  void LoadFromFile(const std::string& fileName);
  // Loads stream with the open password. A wrong or missing password raises
  // PDModelException::ExPasswordRequired; structural failures pass unchanged
  // and leave the document unloaded.
  void LoadFromStream(std::shared_ptr<TStream> stream);
  void SetSecurity(const TovPDPermissions& permissions, const std::string& password);

  int32_t GetPageCount();
  // The page (1-based), or nullptr; see TovPDPageTree::GetPage.
  TovPDPage* GetPage(int32_t pageNumber);
  void RenderPage(TovPDExportDevice* device, int32_t pageNumber, double resolutionX, double resolutionY,
                  int32_t rotation, bool useMediaBox, bool crop, bool reserved, bool renderAnnotations);
  // Frees pages, catalog, information, base document and input, in that
  // order; the document may be loaded again.
  void Close();

  TovPDBaseDoc* GetBaseDoc() const { return baseDoc_.get(); }
  TovPDCatalog* GetCatalog() const { return catalog_.get(); }
  TovPDDocInfo* GetDocInfo();
  int32_t GetLastObjectNumber() const;
  void SetLastObjectNumber(int32_t number);
  const std::string& GetCMapFolder() const { return cmapFolder_; }
  // The CMap files the document's fonts read, each parsed once; kept until
  // Close, after the pages that borrow them.
  TCMapFileCache& CMapFiles();
  // The digit of a "%PDF-1.x" header for x in 0..7; 0 before the first load.
  uint8_t GetVersion();
  bool IsEncrypted() const { return encrypted_; }
  const std::string& GetFileName() const { return fileName_; }
  const TovEncryptionSettings* GetSecuritySettings() const { return securitySettings_.get(); }

  // The layer that makes fonts, XObjects, graphics states and colour spaces
  // and renders pages (borrowed; must outlive the document's pages).
  TovPDContentLayer* GetContentLayer() const { return contentLayer_; }
  void SetContentLayer(TovPDContentLayer* layer) { contentLayer_ = layer; }
  // What the content layer built from an indirect object, for every element
  // that names the object (one tint transform under many colour spaces);
  // empty until filled, kept until Close.
  std::shared_ptr<const TovObject>& SharedElement(int32_t objectNumber, int32_t generation) {
    return shared_[{objectNumber, generation}];
  }

  // The engine needs no graphics library start-up on this platform; kept so
  // the page loop reads as it does elsewhere.
  static void StartGDIPlus() {}
  static void StopGDIPlus() {}

 private:
  std::unique_ptr<TovPDBaseDoc> baseDoc_;
  std::unique_ptr<TovPDCatalog> catalog_;
  uint8_t version_ = 0;
  std::string fileName_;
  std::shared_ptr<TStream> input_;
  std::unique_ptr<TovPDDocInfo> docInfo_;
  std::string openPassword_;
  TovPDPermissions permissions_;
  std::unique_ptr<TovEncryptionSettings> securitySettings_;
  bool encrypted_ = false;
  std::string cmapFolder_;
  std::unique_ptr<TCMapFileCache> cmapFiles_;
  TovPDContentLayer* contentLayer_ = nullptr;
  std::map<std::pair<int32_t, int32_t>, std::shared_ptr<const TovObject>> shared_;
};

}  // namespace orv
