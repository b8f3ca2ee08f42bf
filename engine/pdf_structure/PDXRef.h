#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "PDXRefEntry.h"
#include "PDXRefIntf.h"
#include "ovObject.h"

namespace orv {

class TovFileStream;
class TovPDBaseObject;
class TovPDDictionary;
class TovPDDocumentIntf;
class TovPDParser;
class TovPDStream;
class TovPDXRef;

// The objects of one object stream (ISO 32000-1, 7.5.7), parsed at once.
// A stream that cannot be read stays empty.
class TovObjectStream : public TovObject {
 public:
  TovObjectStream(TovPDXRef& xref, int32_t streamNumber);
  ~TovObjectStream() override;

  // A copy of the object at index (the caller owns it). Where index holds
  // another object number, the first object the header lists by that number
  // (a cross-reference stream with a two-byte index field lists index 65541
  // as 5); a new TovPDError when the header lists the number nowhere.
  std::unique_ptr<TovPDBaseObject> GetObject(int32_t index, int32_t objectNumber) const;
  int32_t GetNumber() const { return number_; }
  int32_t GetCount() const { return static_cast<int32_t>(objects_.size()); }
  // The number of the object at index (0 .. GetCount() - 1).
  int32_t GetObjectNumberAt(int32_t index) const { return objectNumbers_.at(static_cast<size_t>(index)); }

 private:
  void Parse(const std::string& data, int32_t count, int32_t first, TovPDDocumentIntf* document);
  void IndexNumbers();
  // The index of objectNumber: index when it holds it, else the first listing it, else -1.
  int32_t IndexOf(int32_t objectNumber, int32_t index) const;

  int32_t number_;
  std::vector<std::unique_ptr<TovPDBaseObject>> objects_;
  std::vector<int32_t> objectNumbers_;
  // (object number, index) for every object, sorted: one search a lookup.
  std::vector<std::pair<int32_t, int32_t>> byNumber_;
};

// The objects a scan of the file found, in file order. Each one's bytes run
// to the next one's header, so the windows share the file out once and
// searches in all of them stay linear in its size.
class TovScannedObjects {
 public:
  // scanned: offset and generation by object number; text must outlive this.
  TovScannedObjects(std::string_view text, const std::map<int32_t, TovPDXRefEntry>& scanned);

  size_t Count() const { return headers_.size(); }
  int32_t Number(size_t index) const { return headers_[index].second; }
  int64_t Offset(size_t index) const { return headers_[index].first; }
  // Whether the bytes of the object at index hold word.
  bool Holds(size_t index, std::string_view word) const;

 private:
  std::string_view text_;
  std::vector<std::pair<int32_t, int32_t>> headers_;  // offset, object number
};

// The cross-reference reader: finds the newest section through "startxref",
// follows /Prev back through older sections (tables, streams, hybrids) into
// one entry table, keeps the newest trailer and fetches objects by number.
class TovPDXRef : public TovObject, public TovPDXRefIntf {
 public:
  // document resolves references of fetched objects and tells whether they
  // are encrypted; both are borrowed.
  TovPDXRef(TovPDDocumentIntf* document, std::shared_ptr<TovFileStream> stream);
  ~TovPDXRef() override;

  // Reads the section chain; false when a section was malformed or the
  // chain led back to a section read (the entries read so far stay usable,
  // and objects they miss are found by a scan of the file). When no section
  // can be read at all, or the trailer's /Root leads to no page tree, the
  // table is rebuilt from a scan of the file (false as well). Raises
  // PDBaseExceptions::ExInvalidPDFFile, or ExStartXrefNotFound and
  // ExImproperCrossRefTableOrStream when the scan finds no catalog either.
  bool Read();
  // Offset named by the last "startxref" of the file.
  int32_t FindStartXRef();
  // Reads the section at offset; true when it names an older one (offset
  // then holds it).
  bool ReadSection(int32_t& offset);
  // A new object the caller owns; a TovPDError when it cannot be had.
  std::unique_ptr<TovPDBaseObject> Fetch(int32_t objectNumber);

  // The entry of an object number; an unset entry when no section or scan named it.
  const TovPDXRefEntry& GetEntry(int32_t index) const;
  // One past the highest object number the table covers.
  int32_t GetSize() const { return size_; }
  TovPDDictionary* GetTrailer() const { return trailer_.get(); }
  void EnsureSize(int32_t size);
  int32_t GetLastObjectNumber() override { return lastObjectNumber_; }
  void SetLastObjectNumber(int32_t number) override { lastObjectNumber_ = number; }
  void SetEntry(int32_t index, int32_t offset, int32_t generation, uint8_t type) override;
  TovPDDocumentIntf* GetDocument() const { return document_; }

 private:
  // A parser of the section at offset.
  std::unique_ptr<TovPDParser> SectionParser(int32_t offset) const;
  bool ReadTable(TovPDParser& parser, int32_t& offset);
  bool ReadTableSubsection(TovPDParser& parser, int32_t first, int32_t count);
  bool ReadTrailer(TovPDParser& parser, int32_t& offset);
  bool ReadXRefStream(TovPDStream& stream, int32_t& offset);
  bool ReadStreamSubsection(std::span<const uint8_t> data, size_t& position, const int32_t (&widths)[3],
                            int32_t first, int32_t count);
  // Grows the table for first + count entries by doubling from 1024; false
  // when the file is too small to hold count entries, or first + count
  // passes limits::kMaxObjectNumber.
  bool Grow(int64_t first, int64_t count);
  // Stores an entry the section chain has not set yet (newest wins). An
  // entry the current hybrid table marked free may be replaced from its
  // /XRefStm.
  void StoreIfUnset(int32_t index, int32_t offset, int32_t generation, uint8_t type);
  void TakeTrailer(const TovPDDictionary& dictionary);
  std::unique_ptr<TovPDBaseObject> FetchUncompressed(int32_t objectNumber, const TovPDXRefEntry& entry);
  // The object whose "N G obj" header stands at offset, or a TovPDError.
  std::unique_ptr<TovPDBaseObject> ParseAt(int32_t offset, int32_t objectNumber, int32_t generation);
  // Looks for "N G obj" headers in the whole file (once) and lists the last
  // of each number; entries the sections left unset take them.
  void ScanObjects();
  void ScanObjectsIn(const std::string& text);
  // What a broken chain leaves unlisted: the last object of each number the
  // scan finds, then the objects of the object streams among them.
  void ListScannedObjects();
  // The chain's table and trailer stand when its /Root leads to a page tree
  // or the file is encrypted; otherwise they are rebuilt.
  void RebuildUnlessTheRootLeads();
  // The table and trailer rebuilt, those of the chain kept when the rebuild
  // finds no root.
  void RebuildOrKeepTheChain();
  // Whether object headers after the "startxref" read are an update the
  // chain does not reach: the chain broke off, or the update outruns that
  // startxref. Objects after a whole chain that other readers pass over
  // (stray ones, a small update cut short) leave it standing.
  bool UpdateFollowsTheStartXRef();
  // The table and trailer from the whole file, as other readers rebuild
  // them: every object header, the objects of the object streams among
  // them, /Root, /Info, /Encrypt and /ID of the last trailer dictionary or
  // cross-reference stream dictionary (its /Root when that leads to a page
  // tree), else the last catalog object that does. False when no root is
  // found.
  bool Rebuild();
  // The objects of the object streams among objects: unset entries take
  // them, and so do entries of the scan's copies written before the stream.
  void AddObjectStreamEntries(const TovScannedObjects& objects);
  void AddObjectStreamEntries(int32_t streamNumber, int64_t streamOffset);
  // The catalog with a page tree that stands last in the file, plain or in
  // an object stream; -1 when there is none.
  int32_t NewestCatalog(const TovScannedObjects& objects);
  // The last trailer dictionary of text that names a root, and where its
  // keyword stands (-1 when there is none).
  std::unique_ptr<TovPDDictionary> LastTrailerDictionary(const std::string& text, int64_t& at);
  // A copy of value, or the object it refers to fetched anew; nullptr for none.
  std::unique_ptr<TovPDBaseObject> Resolved(const TovPDBaseObject* value);
  // Whether catalog is a dictionary whose /Pages is (or refers to) one.
  bool HasPageTree(const TovPDBaseObject* catalog);
  // Whether the object is a /Type /Catalog dictionary with a page tree.
  bool IsCatalog(int32_t number);
  std::unique_ptr<TovPDBaseObject> FetchCompressed(int32_t objectNumber, const TovPDXRefEntry& entry);
  const TovObjectStream& CachedObjectStream(int32_t streamNumber);
  void ForgetObjectStream(int32_t streamNumber);
  // The parsed object streams held, all of them (a rebuild's scan starts afresh).
  void ForgetObjectStreams();
  static size_t HeldObjects(const TovObjectStream& objectStream);
  int64_t FileSize() const;
  std::string FileText() const;

  // By object number, only the numbers named: producers number objects
  // sparsely, far past the file's size, and the table costs what is listed.
  std::map<int32_t, TovPDXRefEntry> entries_;
  int32_t size_ = 0;
  int32_t startXRef_ = 0;
  // Where the "startxref" read stands; -1 before it is found.
  int64_t startXRefAt_ = -1;
  std::shared_ptr<TovFileStream> stream_;
  std::unique_ptr<TovPDDictionary> trailer_;
  bool ok_ = true;
  // Parsed object streams by number, each parsed once; the oldest go when
  // the objects held pass limits::kMaxCachedStreamObjects.
  std::map<int32_t, std::unique_ptr<TovObjectStream>> objectStreams_;
  std::deque<int32_t> objectStreamOrder_;
  size_t cachedStreamObjects_ = 0;
  TovPDDocumentIntf* document_;
  int32_t lastObjectNumber_ = 0;
  // Objects found by ScanObjects, by number (offset and generation).
  std::map<int32_t, TovPDXRefEntry> scanned_;
  // Entries the scan set rather than a section.
  std::set<int32_t> scanFilled_;
  bool scanDone_ = false;
  // Entries the hybrid table being read marked free.
  std::set<int32_t> tableFree_;
  // Objects whose fetch is under way: a fetch that needs itself (a /Length
  // naming its own object, an object stream listing itself) answers an error.
  std::set<int32_t> fetching_;
};

}  // namespace orv
