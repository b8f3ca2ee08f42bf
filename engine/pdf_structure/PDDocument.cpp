/*
 * Loads a PDF into the document model and answers page, render and version queries. LoadFromFile
 * checks and opens the file; LoadFromStream reads a TovPDBaseDoc with the stored open password,
 * builds the catalog and information dictionary, then reads the header version. SetSecurity stores
 * the password and, when enabled, encryption settings that the base document borrows now or at its
 * next load. Close frees everything with the input last, and each load and the destructor call it.
 */
#include "PDDocument.h"

#include <filesystem>
#include <string_view>

#include "CMapFiles.h"
#include "EncryptionSettings.h"
#include "PDBaseDoc.h"
#include "PDBaseExceptions.h"
#include "PDCatalog.h"
#include "PDDocInfo.h"
#include "PDModelException.h"
#include "PDPage.h"
#include "PDPageTree.h"
#include "PDReader.h"
#include "PDXRef.h"
#include "Streams.h"

namespace orv {

namespace {

constexpr std::string_view kHeader = "%PDF-1.";

// The explicit length 12 keeps the leading NUL in the set; a view built from the literal alone
// would stop at it and be empty.
bool IsHeaderDelimiter(char c) {
  return std::string_view("\0\t\n\r ()/<>[]", 12).find(c) != std::string_view::npos;
}

// Each flag that is set adds its permission; a flag not set adds nothing.
TovUserPermissions GrantedPermissions(const TovPDPermissions& permissions) {
  TovUserPermissions granted;
  const std::pair<bool, TovUserPermissionsType> grants[] = {
      {permissions.print, TovUserPermissionsType::AllowPrint},
      {permissions.highResPrint, TovUserPermissionsType::AllowHighResPrint},
      {permissions.modify, TovUserPermissionsType::AllowModify},
      {permissions.copy, TovUserPermissionsType::AllowCopy},
      {permissions.annotate, TovUserPermissionsType::AllowAnnotation},
      {permissions.fillForms, TovUserPermissionsType::AllowFormFill},
      {permissions.assemble, TovUserPermissionsType::AllowDocAssembly},
      {permissions.accessibility, TovUserPermissionsType::AllowAccessibility},
  };
  for (const auto& [allowed, type] : grants) {
    if (allowed) granted.Add(type);
  }
  return granted;
}

}  // namespace

TovPDDocument::TovPDDocument() = default;

TovPDDocument::~TovPDDocument() { Close(); }

void TovPDDocument::LoadFromFile(const std::string& fileName) {
  Close();
  std::error_code error;
  // The error_code overload makes a path that cannot be checked count as not found instead of
  // throwing.
  if (!std::filesystem::exists(fileName, error)) throw PDBaseExceptions::ExFileNotFound();
  fileName_ = fileName;
  std::shared_ptr<TStream> stream;
  try {
    stream = std::make_shared<TFileStream>(fileName, TFileMode::OpenRead);
  } catch (const EFOpenError&) {
    throw PDBaseExceptions::ExFileOpenError();
  }
  LoadFromStream(std::move(stream));
}

void TovPDDocument::LoadFromStream(std::shared_ptr<TStream> stream) {
  // What the previous load made refers to its input: free it first, the
  // input last (a password retry loads the same document again).
  Close();
  input_ = std::move(stream);
  auto baseDoc = std::make_unique<TovPDBaseDoc>();
  // A wrong or missing password surfaces as ExPasswordRequired; the caller can call SetSecurity
  // with a password and load again.
  try {
    baseDoc->Load(input_, openPassword_);
  } catch (const PDBaseExceptions::ExInvalidPassword&) {
    throw PDModelException::ExPasswordRequired();
  }
  encrypted_ = baseDoc->IsEncrypted();
  baseDoc->SetWriteSecurity(securitySettings_.get());
  baseDoc_ = std::move(baseDoc);
  // If the catalog or information dictionary fails, the partly built model is dropped so the
  // document reads as unloaded; input_ stays until the next Close.
  try {
    catalog_ = std::make_unique<TovPDCatalog>(this, baseDoc_->GetRoot());
    GetDocInfo();
  } catch (...) {
    docInfo_.reset();
    catalog_.reset();
    baseDoc_.reset();
    throw;
  }
  GetVersion();
}

void TovPDDocument::SetSecurity(const TovPDPermissions& permissions, const std::string& password) {
  openPassword_ = password;
  permissions_ = permissions;
  // When disabled, the password and permissions are still stored, but earlier encryption settings
  // stay as they were.
  if (!permissions.enabled) return;
  securitySettings_ = std::make_unique<TovEncryptionSettings>();
  securitySettings_->SetEnabled(true);
  securitySettings_->SetOwnerPassword(permissions.ownerPassword);
  securitySettings_->SetUserPassword(permissions.userPassword);
  // Any other level keeps the settings' default level.
  if (permissions.level == 0) securitySettings_->SetLevel(TovPDFEncryptionLevel::el40Bit);
  else if (permissions.level == 1) securitySettings_->SetLevel(TovPDFEncryptionLevel::el128Bit);
  securitySettings_->SetUserPermissions(GrantedPermissions(permissions));
  if (baseDoc_) baseDoc_->SetWriteSecurity(securitySettings_.get());
}

int32_t TovPDDocument::GetPageCount() { return catalog_ ? catalog_->GetPageTree()->GetPageCount() : 0; }

TovPDPage* TovPDDocument::GetPage(int32_t pageNumber) {
  return catalog_ ? catalog_->GetPageTree()->GetPage(pageNumber) : nullptr;
}

void TovPDDocument::RenderPage(TovPDExportDevice* device, int32_t pageNumber, double resolutionX,
                               double resolutionY, int32_t rotation, bool useMediaBox, bool crop, bool,
                               bool renderAnnotations) {
  TovPDPage* page = GetPage(pageNumber);
  if (!page) return;
  page->RenderToDevice(device, rotation, resolutionX, resolutionY, useMediaBox, crop, -1, -1, -1, -1,
                       renderAnnotations);
  if (!page->HasInheritedProperty()) page->ReleaseCaches();
}

// shared_ goes first and the input last, since what loading made refers to the input; CMapFiles
// rebuilds the CMap cache on demand.
void TovPDDocument::Close() {
  shared_.clear();
  docInfo_.reset();
  catalog_.reset();
  baseDoc_.reset();
  input_.reset();
  cmapFiles_.reset();
}

TCMapFileCache& TovPDDocument::CMapFiles() {
  if (!cmapFiles_) cmapFiles_ = std::make_unique<TCMapFileCache>();
  return *cmapFiles_;
}

TovPDDocInfo* TovPDDocument::GetDocInfo() {
  if (!docInfo_ && baseDoc_) docInfo_ = std::make_unique<TovPDDocInfo>(this, catalog_.get());
  return docInfo_.get();
}

int32_t TovPDDocument::GetLastObjectNumber() const { return baseDoc_ ? baseDoc_->GetLastObjectNumber() : 0; }

void TovPDDocument::SetLastObjectNumber(int32_t number) {
  TovPDReader* reader = baseDoc_ ? baseDoc_->GetReader() : nullptr;
  // Without a reader or cross-reference table the number is dropped.
  if (reader && reader->GetXRef()) reader->GetXRef()->SetLastObjectNumber(number);
}

uint8_t TovPDDocument::GetVersion() {
  if (!input_) return version_;
  // Only a token of at most 8 bytes can lie inside "%PDF-1." or be the header.
  char head[9] = {};
  input_->SetPosition(0);
  const int32_t read = input_->Read(head, 8);
  std::string token;
  for (int32_t i = 0; i < read && !IsHeaderDelimiter(head[i]); ++i) token.push_back(head[i]);
  const size_t found = token.empty() ? std::string_view::npos : kHeader.find(token);
  // A file starting "%PDF-1.4" gives the token "%PDF-1.4", too long to lie in kHeader, so the
  // digit is read at offset 7 and version_ becomes 4; a token found inside kHeader adds its
  // position plus one to that offset.
  const int64_t at = static_cast<int64_t>(kHeader.size()) + (found == std::string_view::npos ? 0 : found + 1);
  char digit = 0;
  input_->SetPosition(at);
  // A failed read or a byte outside '0'..'7' leaves version_ unchanged.
  if (input_->Read(&digit, 1) == 1 && digit >= '0' && digit <= '7') version_ = static_cast<uint8_t>(digit - '0');
  return version_;
}

}  // namespace orv
