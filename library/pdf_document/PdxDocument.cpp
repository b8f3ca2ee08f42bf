#include "PdxDocument.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <unordered_map>
#include <unordered_set>

#include "Limits.h"
#include "PdfSyntax.h"
#include "PdxDigest.h"
#include "PdxObjectScan.h"
#include "PdxPageTree.h"
#include "PdxTextEncoding.h"
#include "PdxXMP.h"
#include "PdxXRef.h"

namespace orv::pdx {

namespace {

constexpr size_t kHeaderWindow = 1024;
constexpr size_t kVersionWindow = 10;
constexpr size_t kPostScriptWindow = 20;
constexpr std::string_view kPdfMarker = "%PDF-";

std::string VersionText(std::string_view after) {
  const std::string_view window = after.substr(0, kVersionWindow);
  return std::string(window.substr(0, window.find_first_not_of("0123456789.")));
}

}  // namespace

TPDFDocument::TPDFDocument() : Structure(std::make_unique<TPDFStructure>()) {
  Structure->Damage = &Damage;
  Structure->OnResolveReference = [this](TPDFIndRef& ref, int32_t objNum, int32_t genNum) {
    return LookupObject(ref, objNum, genNum);
  };
  Structure->OnNewIndirectObject = [this](void*, int32_t& objNum, int32_t& genNum, TPDFObject* obj) {
    const TPDFIndObj* added = AddIndirectObject(obj);
    objNum = added->ObjNum;
    genNum = added->Generation;
  };
  Reset();
}

TPDFDocument::~TPDFDocument() {
  // The page tree points into the structure: it goes first.
  PageTree.reset();
  Objects.clear();
  Structure.reset();
}

void TPDFDocument::Reset() {
  PageTree.reset();
  ExtraObjects.clear();
  Fonts.clear();
  Structure->Reset();
  Trailer = Structure->NewDictionary();
  hasTrailer_ = false;
  Objects.clear();
  SortedNumbers.clear();
  SortedPositions.clear();
  FileText.clear();
  Damage.Clear();
  Security.Reset();
  PageTree = std::make_unique<TPDFPageTree>(nullptr, &ExtraObjects);
}

TPDFOpenResult TPDFDocument::OpenFromStream(TStream& stream, const std::string& password) {
  try {
    const int64_t size = stream.GetSize();
    // Offsets in the cross-reference are 32-bit: a larger file cannot be read.
    if (size < 0 || size > limits::kMaxProDocumentSize) {
      Reset();
      return TPDFOpenResult::Damaged;
    }
    std::string text(static_cast<size_t>(size), '\0');
    stream.SetPosition(0);
    for (size_t done = 0; done < text.size();) {
      const auto piece = static_cast<int32_t>(std::min<size_t>(text.size() - done, 1 << 30));
      const int32_t got = stream.Read(text.data() + done, piece);
      if (got <= 0) break;
      done += static_cast<size_t>(got);
    }
    return OpenFromText(std::move(text), password);
  } catch (const std::exception&) {
    Reset();
    return TPDFOpenResult::Damaged;
  }
}

TPDFOpenResult TPDFDocument::OpenFromText(std::string fileText, const std::string& password) {
  TPDFOpenResult result = TPDFOpenResult::Damaged;
  try {
    if (fileText.size() > static_cast<uint64_t>(limits::kMaxProDocumentSize)) {
      Reset();
      return TPDFOpenResult::Damaged;
    }
    FileText = std::move(fileText);
    result = OpenWithPassword(password);
    // Leading garbage: cut it and try once more, but only when the first
    // header is not at the start, so a damaged file that embeds another PDF
    // never opens as the embedded one.
    const size_t header = FileText.find(kPdfMarker);
    if (result == TPDFOpenResult::Damaged && header != std::string::npos && header > 0) {
      SeenNumbers.Clear();
      SectionOffsets.clear();
      FileText.erase(0, header);
      result = OpenWithPassword(password);
    }
    // A damaged header line: what the cross-reference or the object scan
    // finds still makes the document, as the other readers have it.
    if (result == TPDFOpenResult::Damaged && header == std::string::npos) {
      SeenNumbers.Clear();
      SectionOffsets.clear();
      result = OpenWithPassword(password, false);
    }
  } catch (const std::exception&) {
    result = TPDFOpenResult::Damaged;
  }
  if (result != TPDFOpenResult::Opened) Reset();
  return result;
}

TPDFOpenResult TPDFDocument::OpenWithPassword(const std::string& password, bool headerNeeded) {
  if (headerNeeded && !CheckHeader()) return TPDFOpenResult::Damaged;
  ReadXRef();
  if (Trailer->GetValue("Encrypt")) {
    // The given password decides: an accepted empty one does not carry over
    // to a wrong given one.
    Security.Authenticate("", *Trailer);
    if (!Security.Authenticate(password, *Trailer)) return TPDFOpenResult::PasswordNeeded;
  }
  // After the password, so that object streams read.
  if (!LeadsToPageTree(Trailer->GetValue("Root", true)) && !RebuildFromScan()) return TPDFOpenResult::Damaged;
  PageTree = std::make_unique<TPDFPageTree>(GetPages(), &ExtraObjects);
  PageTree->ActivatePage(1);
  return TPDFOpenResult::Opened;
}

bool TPDFDocument::DecryptIndirectObject(TPDFIndObj& indObj) {
  if (!Security.IsDecrypting(*Trailer)) return false;
  const std::string key = Security.ObjectKey(indObj.ObjNum, indObj.Generation);
  if (!key.empty()) Security.DecryptObjectData(key, indObj.Obj);
  return true;
}

bool TPDFDocument::CheckHeader() {
  const std::string_view head = std::string_view(FileText).substr(0, kHeaderWindow);
  std::string version;
  const size_t pdf = head.find(kPdfMarker);
  const size_t postScript = head.find("%!PS-Adobe-");
  if (pdf != std::string_view::npos) {
    version = VersionText(std::string_view(FileText).substr(pdf + kPdfMarker.size()));
  } else if (postScript != std::string_view::npos) {
    const std::string_view after = std::string_view(FileText).substr(postScript + 11);
    const size_t inner = after.substr(0, kPostScriptWindow).find("PDF-");
    if (inner == std::string_view::npos) return false;
    version = VersionText(after.substr(inner + 4));
  } else {
    return false;
  }
  if (std::count(version.begin(), version.end(), '.') > 1) return false;
  Version = version;
  return true;
}

void TPDFDocument::ReadXRef() {
  Trailer = Structure->NewDictionary();
  hasTrailer_ = false;
  Security.Reset();
  Entries.clear();
  TPDFXRefReader reader(FileText);
  reader.OnXRefEntry = [this](int32_t n, int32_t o, char t, int32_t g) { XRefEntryHandler(n, o, t, g); };
  reader.OnXRefTrailer = [this](const std::string& text) { XRefTrailerHandler(text); };
  reader.OnXRefOffset = [this](int32_t offset) { XRefOffsetHandler(offset); };
  MendXRef(reader.ReadXRefSection(reader.FindStartXRef()), reader.StartXRefPosition());
}

// Beyond the cross-reference reader: a chain that could not be read whole,
// or offsets that miss their objects, are mended as the other readers of
// such files do. Offsets a few bytes off move to their header; what stays
// missing comes from a scan of the file for object headers and object
// streams, and a missing trailer from the last one the file holds. Objects
// after the startxref read may be an update the chain does not reach (a
// download cut inside it, its startxref lost): the file is rebuilt from the
// scan with its last trailer, as other readers do, unless it is encrypted
// (its object streams cannot be read before the password is).
void TPDFDocument::MendXRef(bool chainRead, size_t startXRef) {
  TPDFObjectScan scan(FileText);
  MendEntryOffsets(scan);
  if (!Trailer->GetValue("Encrypt") && UpdateFollows(startXRef, chainRead)) {
    ForgetTheChain();
    chainRead = false;
  }
  chainRead_ = chainRead;
  // Numbers the sections read did not list. What a broken chain lists is
  // one copy among those the scan finds.
  scannedFrom_ = chainRead ? Entries.size() : 0;
  if (!chainRead) AddScannedEntries(scan);
  if (!hasTrailer_) {
    if (const std::string text = scan.LastTrailerText(); !text.empty()) XRefTrailerHandler(text);
  }
  BuildObjectIndex();
  // An encrypted object stream cannot be read before the password is known.
  if (!chainRead && !Trailer->GetValue("Encrypt")) AddObjectStreamEntries(scan);
}

void TPDFDocument::ForgetTheChain() {
  Entries.clear();
  SeenNumbers.Clear();
  Trailer = Structure->NewDictionary();
  hasTrailer_ = false;
}

bool TPDFDocument::UpdateFollows(size_t position, bool chainRead) const {
  if (position >= FileText.size()) return false;
  const std::string_view text = std::string_view(FileText).substr(position);
  if (chainRead && !UpdateOutrunsTheStartXRef(text)) return false;
  TPDFObjectScan tail(text);
  return !tail.Headers().empty();
}

void TPDFDocument::AddScannedEntries(TPDFObjectScan& scan) {
  for (const TPDFObjectHeader& header : scan.Headers())
    if (scan.Newest(header.ObjNum) == &header)
      XRefEntryHandler(header.ObjNum, static_cast<int32_t>(header.Offset), TPDFXRefReader::kInUse, header.Generation);
}

// A trailer that is missing or unusable, or a /Root that leads to no page
// tree: what a chain read whole lists stands, the scan adds every object
// header and object stream it lacks (all of the index, after a broken
// chain), and the newest catalog with a page tree is the root, as other
// readers rebuild such files. The trailer's other entries stay.
bool TPDFDocument::RebuildFromScan() {
  TPDFObjectScan scan(FileText);
  if (chainRead_) {
    KeepEntriesThatLead();
  } else {
    Entries.clear();
    SeenNumbers.Clear();
  }
  scannedFrom_ = Entries.size();
  AddScannedEntries(scan);
  BuildObjectIndex();
  AddObjectStreamEntries(scan);
  if (LeadsToPageTree(Trailer->GetValue("Root", true))) return true;
  const TPDFIndObj* catalog = NewestCatalog();
  if (!catalog) return false;
  Trailer->SetValue("Root", Structure->NewIndRef(catalog->ObjNum, catalog->Generation));
  return true;
}

void TPDFDocument::KeepEntriesThatLead() {
  std::unordered_set<int32_t> plain;
  for (const TPDFXRefEntry& entry : Entries)
    if (!entry.Compressed) plain.insert(entry.ObjNum);
  std::vector<TPDFXRefEntry> listed = std::move(Entries);
  Entries.clear();
  SeenNumbers.Clear();
  for (const TPDFXRefEntry& entry : listed) {
    if (entry.Compressed && !plain.contains(entry.StreamNumber)) continue;
    SeenNumbers.Add(static_cast<uint32_t>(entry.ObjNum));
    Entries.push_back(entry);
  }
}

TPDFIndObj* TPDFDocument::NewestCatalog() {
  std::vector<std::pair<int64_t, TPDFIndObj*>> named;
  for (const auto& object : Objects)
    if (TextHolds(*object, "/Catalog")) named.emplace_back(FilePosition(*object), object.get());
  std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& [position, object] : named) {
    auto* catalog = PdxCast<TPDFDictionary>(object->GetObject());
    if (catalog && catalog->GetTypeName() == "Catalog" && LeadsToPageTree(catalog)) return object;
  }
  return nullptr;
}

int64_t TPDFDocument::FilePosition(const TPDFIndObj& object) const {
  if (!object.Compressed) return object.Start;
  const TPDFIndObj* container = FindIndObj(object.StreamNumber);
  return container && !container->Compressed ? container->Start : 0;
}

bool TPDFDocument::TextHolds(TPDFIndObj& object, std::string_view word) {
  if (object.Compressed) return GetObjectText(object).find(word) != std::string::npos;
  const auto start = std::min(static_cast<size_t>(std::max(object.Start, 0)), FileText.size());
  return std::string_view(FileText).substr(start, static_cast<size_t>(std::max(object.Length, 0))).find(word) !=
         std::string_view::npos;
}

bool TPDFDocument::LeadsToPageTree(TPDFObject* root) {
  auto* catalog = PdxCast<TPDFDictionary>(root);
  return catalog && PdxCast<TPDFDictionary>(catalog->GetValue("Pages", true));
}

std::string_view TPDFDocument::ScannedText(TPDFObjectScan& scan, size_t headerIndex) const {
  const auto start = static_cast<size_t>(scan.Headers()[headerIndex].Offset);
  return std::string_view(FileText).substr(start, static_cast<size_t>(scan.EndOf(headerIndex)) - start);
}

// An offset that misses its object moves to its header a few bytes away,
// or else to the one a scan finds for its number.
void TPDFDocument::MendEntryOffsets(TPDFObjectScan& scan) {
  for (TPDFXRefEntry& entry : Entries) {
    if (entry.Compressed) continue;
    const int64_t near = scan.FindHeaderNear(entry.Offset, entry.ObjNum, entry.Generation);
    if (near >= 0) {
      entry.Offset = static_cast<int32_t>(near);
      continue;
    }
    if (const TPDFObjectHeader* found = scan.Newest(entry.ObjNum)) {
      entry.Offset = static_cast<int32_t>(found->Offset);
      entry.Generation = found->Generation;
    }
  }
}

// Objects that only a lost cross-reference stream listed live in object
// streams: each one found lists its objects, the newest stream first. Of
// the copies the scan finds, the later in the file wins, in an object
// stream or not (an update may rewrite a page into one); what a whole chain
// lists stands.
void TPDFDocument::AddObjectStreamEntries(TPDFObjectScan& scan) {
  std::unordered_map<int32_t, size_t> entryOf;
  for (size_t i = 0; i < Entries.size(); ++i) entryOf[Entries[i].ObjNum] = i;
  const auto& headers = scan.Headers();
  for (size_t i = headers.size(); i-- > 0;) {
    if (ScannedText(scan, i).find("/ObjStm") == std::string_view::npos) continue;
    TPDFIndObj* container = FindIndObj(headers[i].ObjNum);
    if (!container || container->Compressed || container->Start != headers[i].Offset) continue;
    const TPDFObjectStream* cache = ObjectStreamOf(*container);
    const int32_t pairs = cache ? cache->Pairs() : 0;
    for (int32_t index = 0; index < pairs; ++index) {
      const int32_t number = cache->NumberAt(index);
      const size_t before = Entries.size();
      XRefEntryHandler(number, container->ObjNum, TPDFXRefReader::kCompressed, index);
      if (Entries.size() > before) {
        // Not in the sorted index until the end: no older stream displaces it.
        entryOf[number] = before;
        AppendIndObj(Entries.back(), 0);
        continue;
      }
      const auto listed = entryOf.find(number);
      TPDFIndObj* older = FindIndObj(number);
      if (listed != entryOf.end() && listed->second >= scannedFrom_ && older && FilePosition(*older) < container->Start)
        Supersede(listed->second, *older, container->ObjNum, index);
    }
  }
  SortObjectIndex();
}

void TPDFDocument::Supersede(size_t entry, TPDFIndObj& object, int32_t streamNumber, int32_t streamIndex) {
  // An object already read (an object stream itself) stays as read.
  if (object.Loaded) return;
  TPDFXRefEntry& listed = Entries[entry];
  listed = {.ObjNum = listed.ObjNum, .StreamNumber = streamNumber, .StreamIndex = streamIndex, .Compressed = true};
  object.Generation = 0;
  object.Start = 0;
  object.Length = 0;
  object.Compressed = true;
  object.StreamNumber = streamNumber;
  object.StreamIndex = streamIndex;
}

void TPDFDocument::XRefEntryHandler(int32_t objNum, int32_t offsetOrStream, char typeChar, int32_t genOrIndex) {
  // The newest section comes first: the first sighting of a number wins.
  // Free entries do not mark the number, so an older in-use entry counts.
  if (typeChar != TPDFXRefReader::kInUse && typeChar != TPDFXRefReader::kCompressed) return;
  if (objNum < 0 || !SeenNumbers.Add(static_cast<uint32_t>(objNum))) return;
  TPDFXRefEntry entry;
  entry.ObjNum = objNum;
  if (typeChar == TPDFXRefReader::kInUse) {
    entry.Generation = genOrIndex;
    entry.Offset = offsetOrStream;
  } else {
    entry.Compressed = true;
    entry.StreamNumber = offsetOrStream;
    entry.StreamIndex = genOrIndex;
  }
  Entries.push_back(entry);
}

void TPDFDocument::XRefTrailerHandler(const std::string& text) {
  if (hasTrailer_) return;
  auto* trailer = PdxCast<TPDFDictionary>(Structure->StringToObject(text));
  if (!trailer) return;
  for (const char* key : {"Prev", "Type", "W", "Index", "Length", "Filter"}) trailer->DeleteKey(key);
  Trailer = trailer;
  hasTrailer_ = true;
}

void TPDFDocument::XRefOffsetHandler(int32_t offset) {
  if (offset >= 0) SectionOffsets.push_back(offset);
  else std::replace(SectionOffsets.begin(), SectionOffsets.end(), -offset, 0);
}

// Every object gets the bytes from its offset up to the next offset known
// (another object or a cross-reference section).
void TPDFDocument::BuildObjectIndex() {
  struct TMark {
    int64_t offset;
    int32_t entry;  // -1 for a section
  };
  std::vector<TMark> marks;
  marks.reserve(SectionOffsets.size() + Entries.size());
  for (int32_t offset : SectionOffsets) marks.push_back({offset, -1});
  for (size_t i = 0; i < Entries.size(); ++i)
    marks.push_back({Entries[i].Compressed ? 0 : Entries[i].Offset, static_cast<int32_t>(i)});
  // Equal offsets: a section before the entries, then the lower number, so
  // of two objects at one offset the lower gets an empty text.
  std::sort(marks.begin(), marks.end(), [this](const TMark& a, const TMark& b) {
    if (a.offset != b.offset) return a.offset < b.offset;
    if ((a.entry < 0) != (b.entry < 0)) return a.entry < 0;
    return a.entry >= 0 && Entries[static_cast<size_t>(a.entry)].ObjNum < Entries[static_cast<size_t>(b.entry)].ObjNum;
  });
  Objects.clear();
  for (size_t i = 0; i < marks.size(); ++i) {
    if (marks[i].entry < 0) continue;
    const TPDFXRefEntry& entry = Entries[static_cast<size_t>(marks[i].entry)];
    if (!entry.InUse || entry.Generation < 0) continue;
    const int64_t end = i + 1 < marks.size() ? marks[i + 1].offset : static_cast<int64_t>(FileText.size());
    AppendIndObj(entry, end - marks[i].offset);
  }
  SortObjectIndex();
}

void TPDFDocument::AppendIndObj(const TPDFXRefEntry& entry, int64_t length) {
  auto object = std::make_unique<TPDFIndObj>(this);
  object->ObjNum = entry.ObjNum;
  object->Generation = entry.Generation;
  object->Start = entry.Compressed ? 0 : entry.Offset;
  object->Length = static_cast<int32_t>(std::clamp<int64_t>(length, 0, INT32_MAX));
  object->Compressed = entry.Compressed;
  object->StreamNumber = entry.StreamNumber;
  object->StreamIndex = entry.StreamIndex;
  Objects.push_back(std::move(object));
}

void TPDFDocument::SortObjectIndex() {
  SortedPositions.resize(Objects.size());
  for (size_t i = 0; i < Objects.size(); ++i) SortedPositions[i] = static_cast<int32_t>(i);
  std::stable_sort(SortedPositions.begin(), SortedPositions.end(), [this](int32_t a, int32_t b) {
    return Objects[static_cast<size_t>(a)]->ObjNum < Objects[static_cast<size_t>(b)]->ObjNum;
  });
  SortedNumbers.resize(Objects.size());
  for (size_t i = 0; i < Objects.size(); ++i) SortedNumbers[i] = Objects[static_cast<size_t>(SortedPositions[i])]->ObjNum;
}

TPDFIndObj* TPDFDocument::FindIndObj(int32_t objNum) const {
  const auto it = std::lower_bound(SortedNumbers.begin(), SortedNumbers.end(), objNum);
  if (it == SortedNumbers.end() || *it != objNum) return nullptr;
  return Objects[static_cast<size_t>(SortedPositions[static_cast<size_t>(it - SortedNumbers.begin())])].get();
}

// References resolve by object number alone; the generation is not compared.
TPDFObject* TPDFDocument::LookupObject(TPDFIndRef&, int32_t objNum, int32_t) {
  TPDFIndObj* indObj = FindIndObj(objNum);
  return indObj ? indObj->GetObject() : nullptr;
}

TPDFIndObj* TPDFDocument::AddIndirectObject(TPDFObject* obj) {
  if (!PdxCast<TPDFNumeric>(Trailer->GetValue("Size"))) Trailer->SetValue("Size", Structure->NewNumeric(1));
  const int32_t number = (SortedNumbers.empty() ? 0 : SortedNumbers.back()) + 1;
  auto indObj = std::make_unique<TPDFIndObj>(this);
  indObj->ObjNum = number;
  indObj->Obj = obj;
  indObj->Loaded = true;
  indObj->Decrypted = true;
  obj->SetIndirect(number, 0);
  TPDFIndObj* added = indObj.get();
  Objects.push_back(std::move(indObj));
  SortObjectIndex();
  Trailer->SetValue("Size", Structure->NewNumeric(number + 1.0));
  return added;
}

TPDFIndRef* TPDFDocument::AddObjectRef(TPDFObject* obj) {
  return Structure->NewIndRef(AddIndirectObject(obj)->ObjNum, 0);
}

TPDFDictionary* TPDFDocument::GetRoot() {
  if (auto* root = PdxCast<TPDFDictionary>(Trailer->GetValue("Root", true))) return root;
  TPDFDictionary* root = Structure->NewDictionary();
  Trailer->SetValue("Root", AddObjectRef(root));
  return root;
}

TPDFDictionary* TPDFDocument::GetPages() { return PdxCast<TPDFDictionary>(GetRoot()->GetValue("Pages", true)); }

TPDFDictionary* TPDFDocument::GetInfo() {
  if (auto* info = PdxCast<TPDFDictionary>(Trailer->GetValue("Info", true))) return info;
  TPDFDictionary* info = Structure->NewDictionary();
  Trailer->SetValue("Info", AddObjectRef(info));
  return info;
}

namespace {

// The local date and time as days since 30 December 1899, the day count the
// file identifier is made from.
double NowAsDayCount() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const double offset = static_cast<double>(local.tm_gmtoff);
  const double unixSeconds = std::chrono::duration<double>(now.time_since_epoch()).count() + offset;
  constexpr double kDaysFrom1899To1970 = 25569;
  return kDaysFrom1899To1970 + unixSeconds / 86400;
}

using TInfoSetter = void (TPdxXMP::*)(const std::u16string&);

struct TInfoProperty {
  std::string_view Key;
  TInfoSetter Setter;
};

constexpr TInfoProperty kInfoProperties[] = {
    {"Title", &TPdxXMP::SetTitle},       {"Author", &TPdxXMP::SetAuthor},
    {"Subject", &TPdxXMP::SetSubject},   {"Keywords", &TPdxXMP::SetKeywords},
    {"Creator", &TPdxXMP::SetCreator},   {"Producer", &TPdxXMP::SetProducer},
    {"CreationDate", &TPdxXMP::SetCreationDate}, {"ModDate", &TPdxXMP::SetModDate},
};

bool IsName(TPDFObject* object, std::string_view name) {
  auto* value = PdxCast<TPDFName>(object);
  return value && value->Value == name;
}

}  // namespace

bool TPDFDocument::NewBlankDocument() {
  Reset();
  Version = "1.4";
  TPDFDictionary* node = Structure->NewDictionary();
  node->SetValue("Type", Structure->NewName("Pages"));
  node->SetValue("Count", Structure->NewNumeric(1));
  TPDFArray* kids = Structure->NewArray();
  node->SetValue("Kids", kids);
  TPDFDictionary* page = Structure->NewDictionary();
  page->SetValue("Type", Structure->NewName("Page"));
  TPDFIndRef* nodeRef = AddObjectRef(node);
  page->SetValue("Parent", nodeRef);
  page->SetValue("MediaBox", Structure->NewIntegerArray({0, 0, 612, 792}));
  page->SetValue("CropBox", Structure->NewIntegerArray({0, 0, 612, 792}));
  TPDFDictionary* resources = Structure->NewDictionary();
  resources->SetValue("ProcSet", Structure->NewArrayOf({Structure->NewName("PDF"), Structure->NewName("Text"),
                                                        Structure->NewName("ImageB"), Structure->NewName("ImageC"),
                                                        Structure->NewName("ImageI")}));
  page->SetValue("Resources", resources);
  kids->Add(AddObjectRef(page));
  TPDFDictionary* catalog = Structure->NewDictionary();
  catalog->SetValue("Type", Structure->NewName("Catalog"));
  catalog->SetValue("Pages", Structure->NewIndRef(nodeRef->RefNumber, 0));
  Trailer->SetValue("Root", AddObjectRef(catalog));
  Trailer->SetValue("Info", AddObjectRef(Structure->NewDictionary()));
  SetNewFileID();
  PageTree = std::make_unique<TPDFPageTree>(node, &ExtraObjects);
  return true;
}

void TPDFDocument::SetNewFileID() {
  const auto digest = MD5OfString(PdxFloatToStr(NowAsDayCount()));
  const std::string id = digest ? std::string(digest->begin(), digest->end()) : std::string();
  Trailer->SetValue("ID", Structure->NewArrayOf({Structure->NewString(id, TPDFStringForm::Hexadecimal),
                                                 Structure->NewString(id, TPDFStringForm::Hexadecimal)}));
}

TPDFArray* TPDFDocument::GetFileID() {
  if (auto* id = PdxCast<TPDFArray>(Trailer->GetValue("ID", true))) return id;
  Trailer->RemoveKey("ID");
  SetNewFileID();
  return PdxCast<TPDFArray>(Trailer->GetValue("ID"));
}

void TPDFDocument::SetInfo(std::string_view key, const std::u16string& value) {
  SetInfoString(key, EncodePDFTextString(value, false));
  TPdxXMP xmp;
  xmp.LoadPacket(GetXMPText());
  for (const auto& property : kInfoProperties)
    if (property.Key == key) (xmp.*property.Setter)(value);
  // A packet that does not parse is kept as it is, not replaced by nothing.
  std::string packet;
  if (xmp.SavePacket(packet)) SetXMPText(packet);
}

void TPDFDocument::SetInfoString(std::string_view key, std::string_view bytes) {
  TPDFDictionary* info = GetInfo();
  TPDFObject* value = info->GetValue(key, true);
  if (auto* text = PdxCast<TPDFString>(value)) {
    text->SetValue(bytes);
    return;
  }
  if (auto* stream = PdxCast<TPDFStream>(value)) stream->SetRawData({});
  info->SetValue(key, Structure->NewString(bytes, TPDFStringForm::Literal));
}

std::string TPDFDocument::GetXMPText() {
  auto* stream = PdxCast<TPDFStream>(GetRoot()->GetValue("Metadata", true));
  if (!stream || !IsName(stream->Dictionary->GetValue("Type", true), "Metadata")) return {};
  if (!IsName(stream->Dictionary->GetValue("Subtype", true), "XML") &&
      !IsName(stream->Dictionary->GetValue("SubType", true), "XML"))
    return {};
  return stream->DecodeStreamData();
}

void TPDFDocument::SetXMPText(std::string_view text) {
  if (Security.EncryptionState(*Trailer) != TPDFEncryptionState::None) return;
  TPDFDictionary* catalog = GetRoot();
  auto* stream = PdxCast<TPDFStream>(catalog->GetValue("Metadata", true));
  if (!stream) {
    stream = Structure->NewStream("", false);
    catalog->SetValue("Metadata", AddObjectRef(stream));
  }
  stream->Dictionary->SetValue("Type", Structure->NewName("Metadata"));
  stream->Dictionary->SetValue("Subtype", Structure->NewName("XML"));
  stream->SetData(text, false);
}

TPDFFont* TPDFDocument::AddBuiltInFont(int32_t fontIndex) {
  auto font = std::make_unique<TPDFFont>(Structure.get(), "PdxF" + NewRandomTag());
  font->SetupStandardFont(StandardFontName(fontIndex), fontIndex);
  Fonts.push_back(std::move(font));
  return Fonts.back().get();
}

TPDFFont* TPDFDocument::FontByIndex(int32_t index) const {
  return index >= 0 && index < FontCount() ? Fonts[static_cast<size_t>(index)].get() : nullptr;
}

bool TPDFDocument::HasFont(const TPDFFont* font) const {
  return std::any_of(Fonts.begin(), Fonts.end(), [&](const auto& own) { return own.get() == font; });
}

TPDFObject* TPDFDocument::ExtraObject(int32_t index) const {
  return index >= 0 && index < ExtraObjectCount() ? ExtraObjects[static_cast<size_t>(index)].get() : nullptr;
}

namespace {

std::string DefaultCompressedText(const TPDFIndObj& indObj) {
  return std::to_string(indObj.ObjNum) + " " + std::to_string(indObj.Generation) + " obj\rnull\rendobj";
}

}  // namespace

// Any stream that lists objects (/N and /First) is read as an object stream
// when an entry names it, whatever its /Type says, as other readers read it.
TPDFObjectStream* TPDFDocument::ObjectStreamOf(TPDFIndObj& container) {
  auto* stream = PdxCast<TPDFStream>(container.GetObject());
  if (!stream || stream->Dictionary->GetInteger("N", 0) <= 0 || stream->Dictionary->GetInteger("First", 0) <= 0)
    return nullptr;
  if (auto* cache = dynamic_cast<TPDFObjectStream*>(stream->Linked.get())) return cache;
  auto cache = std::make_unique<TPDFObjectStream>();
  cache->First = stream->Dictionary->GetInteger("First", 0);
  cache->Count = stream->Dictionary->GetInteger("N", 0);
  cache->Text = stream->DecodeStreamData();
  const size_t first = static_cast<size_t>(std::clamp<int64_t>(cache->First, 0, static_cast<int64_t>(cache->Text.size())));
  cache->Offsets = PdxCast<TPDFArray>(Structure->StringToObject("[ " + cache->Text.substr(0, first) + " ]"));
  stream->Linked = std::move(cache);
  return static_cast<TPDFObjectStream*>(stream->Linked.get());
}

std::string TPDFDocument::GetObjectText(const TPDFIndObj& indObj) {
  if (!indObj.Compressed) {
    if (indObj.Start <= 0 || static_cast<size_t>(indObj.Start) >= FileText.size()) return {};
    return FileText.substr(static_cast<size_t>(indObj.Start), static_cast<size_t>(indObj.Length));
  }
  TPDFIndObj* container = FindIndObj(indObj.StreamNumber);
  TPDFObjectStream* cache = container && container != &indObj ? ObjectStreamOf(*container) : nullptr;
  const int32_t pair = cache && cache->First > 0 ? cache->PairOf(indObj.ObjNum, indObj.StreamIndex) : -1;
  if (pair < 0) return DefaultCompressedText(indObj);
  auto* offset = PdxCast<TPDFNumeric>(cache->Offsets->GetItem(2 * pair + 1));
  if (!offset) return DefaultCompressedText(indObj);
  auto* next = pair < cache->Pairs() - 1 ? PdxCast<TPDFNumeric>(cache->Offsets->GetItem(2 * pair + 3)) : nullptr;
  // A pair that goes back ends the header ("0 0" in slots a producer left
  // unused): the object before it reaches to the end of the data.
  const bool nextAhead = next && next->GetInteger() >= offset->GetInteger();
  const int64_t end = nextAhead ? next->GetInteger() : static_cast<int64_t>(cache->Text.size());
  // Offsets come from the file: out of order or out of range gives a clamped
  // (maybe empty) text, never a read outside the data.
  const int64_t start = int64_t{cache->First} + offset->GetInteger();
  const int64_t count = end - offset->GetInteger();
  return std::to_string(indObj.ObjNum) + " " + std::to_string(indObj.Generation) + " obj\r" +
         PdxCopy(cache->Text, start + 1, count);
}

}  // namespace orv::pdx
