#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "PdxExtra.h"
#include "PdxFont.h"
#include "PdxIndObj.h"
#include "PdxSecurity.h"
#include "PdxStructure.h"
#include "Streams.h"

namespace orv::pdx {

class TPDFObjectScan;
class TPDFPageTree;

struct TPDFXRefEntry {
  int32_t ObjNum = 0;
  int32_t Generation = 0;
  int32_t Offset = 0;
  bool InUse = true;
  int32_t StreamNumber = 0;
  int32_t StreamIndex = 0;
  bool Compressed = false;
};

// Results of opening a document.
enum class TPDFOpenResult : int32_t { Opened = 0, PasswordNeeded = 1, Damaged = 2 };

// One PDF held whole in memory: its cross-reference, its object index (each
// object parsed on first use) and its page tree. The document owns its
// structure and with it every object; nothing here throws to its caller.
class TPDFDocument : public TPDFObjectSource {
 public:
  TPDFDocument();
  ~TPDFDocument();
  TPDFDocument(const TPDFDocument&) = delete;
  TPDFDocument& operator=(const TPDFDocument&) = delete;

  TPDFOpenResult OpenFromStream(TStream& stream, const std::string& password);
  TPDFOpenResult OpenFromText(std::string fileText, const std::string& password);
  // headerNeeded: a file without a readable header line is refused.
  TPDFOpenResult OpenWithPassword(const std::string& password, bool headerNeeded = true);
  void Reset();

  bool CheckHeader();
  // The cross-reference chain with its mends; the trailer stays empty when
  // none is found.
  void ReadXRef();
  void BuildObjectIndex();
  void SortObjectIndex();
  TPDFIndObj* FindIndObj(int32_t objNum) const override;
  TPDFObject* LookupObject(TPDFIndRef& ref, int32_t objNum, int32_t genNum);
  TPDFIndObj* AddIndirectObject(TPDFObject* obj);
  TPDFIndRef* AddObjectRef(TPDFObject* obj);
  std::string GetObjectText(const TPDFIndObj& indObj) override;
  TPDFStructure& ObjectStructure() override { return *Structure; }

  TPDFDictionary* GetRoot();
  TPDFDictionary* GetPages();
  TPDFDictionary* GetInfo();
  TPDFPageTree& GetPageTree() { return *PageTree; }

  // One empty US Letter page, version 1.4, with an empty Info and a new /ID.
  bool NewBlankDocument();
  // The trailer's /ID, made when it is missing or not an array.
  TPDFArray* GetFileID();
  // The Info entry as a PDF text string, and the matching XMP property.
  void SetInfo(std::string_view key, const std::u16string& value);
  void SetInfoString(std::string_view key, std::string_view bytes);
  // The /Metadata packet of the catalog, empty when there is none.
  std::string GetXMPText();
  // Nothing for an encrypted document.
  void SetXMPText(std::string_view text);

  // A standard font (1..14) added to the fonts under a new resource name.
  TPDFFont* AddBuiltInFont(int32_t fontIndex);
  TPDFFont* FontByIndex(int32_t index) const;
  int32_t FontCount() const { return static_cast<int32_t>(Fonts.size()); }
  // Whether the font is one of this document's.
  bool HasFont(const TPDFFont* font) const;
  int32_t ExtraObjectCount() const { return static_cast<int32_t>(ExtraObjects.size()); }
  // nullptr out of range.
  TPDFObject* ExtraObject(int32_t index) const;

  TPdxSortedUniqueIntegerList SeenNumbers;
  std::vector<TPDFXRefEntry> Entries;
  std::vector<int32_t> SectionOffsets;
  std::string Version;
  std::string FileText;
  // Declared before the structure, which borrows it.
  TPDFDamageReport Damage;
  std::unique_ptr<TPDFStructure> Structure;
  std::vector<std::unique_ptr<TPDFIndObj>> Objects;
  std::vector<int32_t> SortedNumbers;
  std::vector<int32_t> SortedPositions;
  TPDFDictionary* Trailer = nullptr;
  std::unique_ptr<TPDFPageTree> PageTree;
  TPDFSecurityHandler Security;
  // Owned apart from the structure; each page tree of the document is handed
  // them. Declared after the structure, so they go before it.
  TPDFExtraObjects ExtraObjects;
  std::vector<std::unique_ptr<TPDFFont>> Fonts;

 private:
  void XRefEntryHandler(int32_t objNum, int32_t offsetOrStream, char typeChar, int32_t genOrIndex);
  void XRefTrailerHandler(const std::string& text);
  void XRefOffsetHandler(int32_t offset);
  // startXRef: where the "startxref" read stands (npos for none).
  void MendXRef(bool chainRead, size_t startXRef);
  // Its entries and trailer, for a rebuild from the scan.
  void ForgetTheChain();
  // Whether object headers at or after position, where the startxref read
  // stands, are an update the chain does not reach: the chain broke off,
  // or the update outruns that startxref. Objects after a whole chain that
  // other readers pass over (stray ones, a small update cut short) leave
  // it standing.
  bool UpdateFollows(size_t position, bool chainRead) const;
  // The newest copy of every object the scan found, for numbers not listed.
  void AddScannedEntries(TPDFObjectScan& scan);
  // False when the file holds no catalog with a page tree.
  bool RebuildFromScan();
  // A whole chain's entries, less those in object streams it does not list.
  void KeepEntriesThatLead();
  // The /Type /Catalog object with a page tree that stands last in the file,
  // plain or in an object stream.
  TPDFIndObj* NewestCatalog();
  // Where an object stands in the file: one in an object stream, where the
  // stream does.
  int64_t FilePosition(const TPDFIndObj& object) const;
  // Whether the object's text holds word.
  bool TextHolds(TPDFIndObj& object, std::string_view word);
  // Whether root is a dictionary whose /Pages is one.
  static bool LeadsToPageTree(TPDFObject* root);
  // The bytes of a scanned object, up to the next header.
  std::string_view ScannedText(TPDFObjectScan& scan, size_t headerIndex) const;
  void MendEntryOffsets(TPDFObjectScan& scan);
  void AddObjectStreamEntries(TPDFObjectScan& scan);
  // The copy of Entries[entry], object, gives way to a later one in an
  // object stream.
  void Supersede(size_t entry, TPDFIndObj& object, int32_t streamNumber, int32_t streamIndex);
  void AppendIndObj(const TPDFXRefEntry& entry, int64_t length);
  bool DecryptIndirectObject(TPDFIndObj& indObj) override;
  TPDFObjectStream* ObjectStreamOf(TPDFIndObj& container);
  void SetNewFileID();

  bool hasTrailer_ = false;
  bool chainRead_ = false;  // the cross-reference chain was read whole
  size_t scannedFrom_ = 0;  // the first of Entries that the scan found
};

}  // namespace orv::pdx
