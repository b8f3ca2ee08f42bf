#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "PdfSyntax.h"
#include "PdxDamageReport.h"

// The pro engine's PDF objects. One TPDFStructure owns every object of a
// document; containers hold plain pointers into it, so an object lives until
// its structure is reset or destroyed, or until ReleaseObject frees it
// because nothing else holds it. Nothing here throws to its caller.
namespace orv::pdx {

class TPDFStructure;
class TPDFIndRef;

enum class TPDFObjectKind : char {
  Boolean = 'B',
  Null = '0',
  Numeric = 'n',
  Name = 'N',
  String = 's',
  Array = 'A',
  Dictionary = 'D',
  Stream = 'S',
  IndRef = 'I',
};

class TPDFObject {
 public:
  TPDFObject(TPDFStructure* owner, TPDFObjectKind tag) : Owner(owner), TypeTag(tag) {}
  virtual ~TPDFObject() = default;
  TPDFObject(const TPDFObject&) = delete;
  TPDFObject& operator=(const TPDFObject&) = delete;

  // The object as PDF text.
  virtual std::string ToText() const = 0;
  // Gives the object back to its owner; containers ask their children first.
  // The object may be freed: do not touch it afterwards.
  virtual void Release();
  virtual void Renumber(int32_t) {}
  // Whether this object directly holds obj.
  virtual bool References(const TPDFObject*) const { return false; }

  void SetIndirect(int32_t objNum, int32_t genNum);

  TPDFStructure* const Owner;
  bool Indirect = false;
  int32_t ObjectNumber = 0;
  int32_t Generation = 0;
  const TPDFObjectKind TypeTag;

 private:
  friend class TPDFStructure;
  int32_t slot_ = -1;    // index in the owner's table while live
  int32_t holders_ = 0;  // holdings by live containers of the same owner
};

// The object as T when its tag says it is one, else nullptr.
template <typename T>
T* PdxCast(TPDFObject* object) {
  return object && object->TypeTag == T::kKind ? static_cast<T*>(object) : nullptr;
}

class TPDFBoolean : public TPDFObject {
 public:
  static constexpr TPDFObjectKind kKind = TPDFObjectKind::Boolean;
  TPDFBoolean(TPDFStructure* owner, bool value) : TPDFObject(owner, kKind), Value(value) {}
  std::string ToText() const override { return Value ? "true" : "false"; }
  bool GetValue() const { return Value; }
  void SetValue(bool value) { Value = value; }
  bool Value;
};

class TPDFNull : public TPDFObject {
 public:
  static constexpr TPDFObjectKind kKind = TPDFObjectKind::Null;
  explicit TPDFNull(TPDFStructure* owner) : TPDFObject(owner, kKind) {}
  std::string ToText() const override { return "null"; }
};

class TPDFNumeric : public TPDFObject {
 public:
  static constexpr TPDFObjectKind kKind = TPDFObjectKind::Numeric;
  TPDFNumeric(TPDFStructure* owner, double value) : TPDFObject(owner, kKind), Value(value) {}
  std::string ToText() const override;
  double GetValue() const { return Value; }
  // Nearest integer (halves to even), wrapped to 32 bits as a signed value:
  // producers write unsigned 32-bit fields such as /P 4294967292 for -4.
  int32_t GetInteger() const;
  void SetValue(double value) { Value = value; }
  double Value;
};

class TPDFName : public TPDFObject {
 public:
  static constexpr TPDFObjectKind kKind = TPDFObjectKind::Name;
  TPDFName(TPDFStructure* owner, std::string value) : TPDFObject(owner, kKind), Value(std::move(value)) {}
  std::string ToText() const override;
  void SetValue(std::string_view value) { Value = value; }
  std::string Value;    // decoded, without the slash
  bool Shared = false;  // an interned key: never released
};

enum class TPDFStringForm : uint8_t { Literal = 0, Hexadecimal = 1 };

class TPDFString : public TPDFObject {
 public:
  static constexpr TPDFObjectKind kKind = TPDFObjectKind::String;
  TPDFString(TPDFStructure* owner, std::string value, TPDFStringForm form)
      : TPDFObject(owner, kKind), Value(std::move(value)), Form(form) {}
  std::string ToText() const override;
  const std::string& GetValue() const { return Value; }
  void SetValue(std::string_view value) { Value = value; }
  std::string Value;
  TPDFStringForm Form;
};

class TPDFArray : public TPDFObject {
 public:
  static constexpr TPDFObjectKind kKind = TPDFObjectKind::Array;
  explicit TPDFArray(TPDFStructure* owner) : TPDFObject(owner, kKind) {}
  std::string ToText() const override;
  void Release() override;
  void Renumber(int32_t offset) override;
  bool References(const TPDFObject* obj) const override;

  void Add(TPDFObject* item);
  int32_t GetCount() const { return static_cast<int32_t>(Items.size()) - SpareSlots; }
  TPDFObject* GetItem(int32_t index) const;
  void SetItem(int32_t index, TPDFObject* item);
  void Delete(int32_t index);
  void Reserve(int32_t n);
  bool IsAllNumeric() const;
  // Every item's value, an indirect number resolved; nothing when an item
  // is no number.
  std::optional<std::vector<double>> ResolvedNumbers() const;

  int32_t SpareSlots = 0;
  std::vector<TPDFObject*> Items;  // the last SpareSlots entries are empty
};

struct TPDFDictionaryEntry {
  TPDFName* Key = nullptr;
  TPDFObject* Value = nullptr;
};

class TPDFDictionary : public TPDFObject {
 public:
  static constexpr TPDFObjectKind kKind = TPDFObjectKind::Dictionary;
  explicit TPDFDictionary(TPDFStructure* owner) : TPDFObject(owner, kKind) {}
  std::string ToText() const override;
  void Release() override;
  void Renumber(int32_t offset) override;
  bool References(const TPDFObject* obj) const override;

  int32_t IndexOfKey(std::string_view key) const;
  void SetEntry(const TPDFDictionaryEntry& entry);
  void SetValue(std::string_view key, TPDFObject* value);
  // With resolve, a reference value is looked up once.
  TPDFObject* GetValue(std::string_view key, bool resolve = false) const;
  int32_t GetInteger(std::string_view key, int32_t fallback) const;
  std::string GetTypeName() const;
  int32_t GetCount() const { return static_cast<int32_t>(Pairs.size()); }
  TPDFDictionaryEntry GetEntry(int32_t index) const;
  void RemoveKey(std::string_view key);
  void DeleteKey(std::string_view key);
  void Clear();
  void Assign(const TPDFDictionary& other);

  // In the order the entries were first set; read only: entries change
  // through the methods above, which keep the key index in step.
  std::vector<TPDFDictionaryEntry> Pairs;

 private:
  // The entry of key, counting the keys compared to find it.
  int32_t FindKey(std::string_view key, int64_t& compared) const;
  void RebuildKeyIndex();

  // Position of each key in Pairs once a dictionary outgrows a plain search
  // (a catalog's /Dests, a page's /XObject of thousands of keys); empty
  // before.
  std::unordered_map<std::string, int32_t> keyIndex_;
};

// What the document hangs on a stream for later (the parsed objects of an
// object stream); the stream owns it.
class TPDFLinkedData {
 public:
  virtual ~TPDFLinkedData() = default;
};

class TPDFStream : public TPDFObject {
 public:
  static constexpr TPDFObjectKind kKind = TPDFObjectKind::Stream;
  explicit TPDFStream(TPDFStructure* owner);
  std::string ToText() const override;
  void Release() override;
  void Renumber(int32_t offset) override;
  bool References(const TPDFObject* obj) const override;

  void SetRawData(std::string data);
  void SetData(std::string_view data, bool compress);
  void SetDictionary(TPDFDictionary* dictionary);
  // The data passed through the stream's filters; unknown filters pass it
  // on unchanged. A predictor whose rows have no bytes ends the chain: the
  // answer is then empty, counted in the owner's damage report.
  std::string DecodeStreamData() const;

  TPDFDictionary* Dictionary;
  std::string Data;  // as stored in the file, still encoded
  std::unique_ptr<TPDFLinkedData> Linked;
};

class TPDFIndRef : public TPDFObject {
 public:
  static constexpr TPDFObjectKind kKind = TPDFObjectKind::IndRef;
  TPDFIndRef(TPDFStructure* owner, int32_t number, int32_t generation)
      : TPDFObject(owner, kKind), RefGeneration(generation), RefNumber(number) {}
  std::string ToText() const override;
  void Renumber(int32_t offset) override;
  // The object the document resolves this reference to; nullptr when none.
  TPDFObject* ResolveIndRef();

  int32_t RefGeneration;
  int32_t RefNumber;
};

// Objects a document owns itself rather than through its structure's arena.
using TPDFExtraObjects = std::vector<std::unique_ptr<TPDFObject>>;

// Resolves an indirect reference to its object (a renderer's or a font's lookup).
using TPDFLookupObject = std::function<TPDFObject*(TPDFObject*)>;
// A reference through the handler when it is set, else through the
// document; any other object as it is.
TPDFObject* ResolveThrough(const TPDFLookupObject& lookup, TPDFObject* object);
// A stream's dictionary, or the object when it is a dictionary; else null.
TPDFDictionary* DictionaryOf(TPDFObject* object);
// The key's value in the dictionary, resolved through lookup, or, when it
// is absent or null (ISO 32000-1, 7.3.9), in its /Parent chain; nullptr
// when none has it. A chain that loops back, or runs deeper than any page
// tree may, ends the walk.
TPDFObject* InheritedValue(const TPDFLookupObject& lookup, TPDFDictionary* dictionary, std::string_view key);

class TPDFStructure {
 public:
  using TResolveReference = std::function<TPDFObject*(TPDFIndRef& ref, int32_t objNum, int32_t genNum)>;
  using TNewIndirectObject = std::function<void(void* sender, int32_t& objNum, int32_t& genNum, TPDFObject* obj)>;

  TPDFStructure();
  ~TPDFStructure();
  TPDFStructure(const TPDFStructure&) = delete;
  TPDFStructure& operator=(const TPDFStructure&) = delete;

  // Frees every object; every pointer into the structure dangles afterwards.
  void Reset();

  TPDFBoolean* NewBoolean(bool value);
  TPDFNull* NewNull();
  TPDFNumeric* NewNumeric(double value);
  TPDFName* NewName(std::string_view text);
  TPDFString* NewString(std::string_view bytes, TPDFStringForm form);
  TPDFArray* NewArray();
  TPDFArray* NewArrayOf(const std::vector<TPDFObject*>& objects);
  TPDFArray* NewIntegerArray(const std::vector<int32_t>& values);
  TPDFDictionary* NewDictionary();
  TPDFStream* NewStream(std::string_view data, bool compress);
  TPDFIndRef* NewIndRef(int32_t objNum, int32_t genNum);

  // Takes ownership; the table grows a thousand slots at a time.
  template <typename T>
  T* AddObject(std::unique_ptr<T> object) {
    T* raw = object.get();
    AddOwned(std::move(object));
    return raw;
  }
  void ReserveSlots(int32_t n);
  // Frees obj unless it is a shared name or a live object still holds it;
  // true when it was freed. Constant time for the newest objects: each
  // object knows its slot and how many holdings of live containers it has.
  bool ReleaseObject(TPDFObject* obj);
  // Containers report what they start and stop holding.
  void Hold(TPDFObject* item);
  void Unhold(TPDFObject* item);

  TPDFName* FindName(std::string_view text) const;
  TPDFName* InternKeyName(std::string_view text);

  // One object from the front of text; a new null object when the text holds
  // none. used is how far the read went (0 after an error).
  TPDFObject* ParseObject(std::string_view text, int32_t& used);
  TPDFObject* StringToObject(std::string_view text);
  // The bytes of a literal string given with its parentheses.
  static std::string DecodeLiteralString(std::string_view text);
  static std::string DecodeHexString(std::string_view text);

  int32_t GetLiveCount() const { return static_cast<int32_t>(Objects.size()) - FreeSlots; }
  TPDFObject* GetLiveObject(int32_t index) const;

  int32_t FreeSlots = 0;
  std::vector<std::unique_ptr<TPDFObject>> Objects;  // live objects in creation order, then FreeSlots empty
  TResolveReference OnResolveReference;
  TNewIndirectObject OnNewIndirectObject;
  // Where readers of the objects count what they skip as damaged (borrowed
  // from the document that owns both); none for a structure on its own.
  TPDFDamageReport* Damage = nullptr;
  // Keys compared by dictionaries looking up the entries they set: what
  // parsing and building them cost.
  int64_t KeysCompared = 0;
  bool LineBreaks = true;
  std::string PrecisionText = "0.0000";
  int32_t PrecisionDigits = 4;

 private:
  friend class TNestingGuard;
  void AddOwned(std::unique_ptr<TPDFObject> object);
  int32_t SlotOf(const TPDFObject* obj) const;
  // What a freed container held is held once less.
  void UnholdItemsOf(const TPDFObject& container);

  int nesting_ = 0;  // container walks in progress, so a cyclic container ends
};

}  // namespace orv::pdx
