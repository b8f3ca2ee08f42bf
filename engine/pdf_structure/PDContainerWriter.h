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
// that number. When the document has an encrypter, string values are written
// encrypted with the key of the indirect object that holds them.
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

  // open/close: "<<" and ">>", or "[ " and "]". Answers the bytes written.
  int32_t Write(TovStream* output, bool onlyModified, TovPDXRefIntf& xref, std::string_view open,
                std::string_view close, const TBody& body = {});

  // A dictionary's pairs in their current order.
  static std::vector<Entry> DictionaryEntries(const TovPDDictionary& dictionary);
  // Every indirect reference among values, through nested direct containers.
  static void CollectReferences(TovPDBaseObject* value, std::vector<TovPDBaseObject*>& references);

 private:
  int32_t WriteReferencedObjects(TovStream& output, bool onlyModified, TovPDXRefIntf& xref);
  int32_t WriteEntries(TovStream& output, bool onlyModified, TovPDXRefIntf& xref);
  int32_t WriteValue(TovStream& output, bool onlyModified, TovPDXRefIntf& xref, const Entry& entry);
  int32_t WriteEncryptedString(TovStream& output, TovEncrypt& encrypter, const Entry& entry);
  // The encrypter for this container's strings, or nullptr to write them clear.
  TovEncrypt* StringEncrypter() const;

  TovPDBaseObject& container_;
  TovPDDocumentIntf* document_;
  std::vector<Entry> entries_;
  bool encryptStrings_;
};

}  // namespace orv
