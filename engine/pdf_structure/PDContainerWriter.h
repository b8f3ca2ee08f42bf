#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

class TovEncrypt;
class TovPDBaseObject;
class TovPDDictionary;
class TovPDDocumentIntf;
class TovPDString;
class TovPDXRefIntf;
class TovStream;

// Serialises a dictionary, an array or a stream object: first every object
// its values refer to (through nested direct containers too) that is not
// written yet, then the container itself, framed with "obj"/"endobj" when it
// is indirect. An indirect container takes its new number before the objects
// it refers to are written, so references back to it (a page's /Parent) get
// that number. A reference that resolves to nothing is written "null". When
// the document has an encrypter, string values are written encrypted with
// the key of the indirect object that holds them.
class TovPDContainerWriter {
 public:
  // One value: the text written before it ("/Key " or ""), the dictionary
  // key it stands under ("" in an array) and the value.
  struct Entry {
    std::string prefix;
    std::string key;
    TovPDBaseObject* value;
  };
  // Writes what follows the closing text of a stream object (its data);
  // answers the bytes written.
  using TBody = std::function<int32_t(TovStream& output)>;

  TovPDContainerWriter(TovPDBaseObject& container, TovPDDocumentIntf* document, std::vector<Entry> entries,
                       bool encryptStrings = true)
      : container_(container), document_(document), entries_(std::move(entries)), encryptStrings_(encryptStrings) {}

  // Writes root and, before it, every object it leads to that is not written
  // yet, renumbered from xref; what a container's WriteTo does. With
  // onlyModified set, an object is written when it is modified or holds a
  // reference whose target gets a new number (or resolves to nothing), so no
  // object written keeps pointing at an old number. The walk keeps its own
  // stack: chains of any length are written. Answers the bytes written;
  // raises PDBaseExceptions::ExInvalidStream without an output.
  static int32_t WriteWithReferences(TovPDBaseObject& root, TovPDDocumentIntf* document, TovStream* output,
                                     bool onlyModified, TovPDXRefIntf& xref);
  // A dictionary's or array's own text, the objects it refers to having
  // been given their numbers. document resolves its references.
  static int32_t WriteContainer(TovPDBaseObject& container, TovPDDocumentIntf* document, TovStream& output,
                                TovPDXRefIntf& xref, bool encryptStrings = true);

  // The container's own text under the number it carries: open/close are
  // "<<" and ">>", or "[ " and "]". Answers the bytes written.
  int32_t Write(TovStream& output, TovPDXRefIntf& xref, std::string_view open, std::string_view close,
                const TBody& body = {});

  // A dictionary's pairs in their current order.
  static std::vector<Entry> DictionaryEntries(const TovPDDictionary& dictionary);
  // Every indirect reference among values, through nested direct containers.
  static void CollectReferences(TovPDBaseObject* value, std::vector<TovPDBaseObject*>& references);

 private:
  int32_t WriteEntries(TovStream& output, TovPDXRefIntf& xref);
  int32_t WriteValue(TovStream& output, TovPDXRefIntf& xref, const Entry& entry);
  int32_t WriteReference(TovStream& output, TovPDXRefIntf& xref, TovPDBaseObject& reference);
  int32_t WriteEncryptedString(TovStream& output, TovEncrypt& encrypter, const Entry& entry);
  // The encrypter for this container's strings, or nullptr to write them clear.
  TovEncrypt* StringEncrypter() const;

  TovPDBaseObject& container_;
  TovPDDocumentIntf* document_;
  std::vector<Entry> entries_;
  bool encryptStrings_;
};

}  // namespace orv
