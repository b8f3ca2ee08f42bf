#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orv {

class TovPDBaseObject;
class TovPDDocumentIntf;
class TovPDXRefIntf;
class TovStream;

// Serialises a dictionary or an array: first every object its values refer
// to (through nested direct containers too) that is not written yet, then
// the container itself, framed with "obj"/"endobj" when it is indirect.
// An indirect container takes its new number before the objects it refers to
// are written, so references back to it (a page's /Parent) get that number.
class TovPDContainerWriter {
 public:
  // One value: the text written before it ("/Key " or "") and the value.
  using Entry = std::pair<std::string, TovPDBaseObject*>;

  TovPDContainerWriter(TovPDBaseObject& container, TovPDDocumentIntf* document, std::vector<Entry> entries)
      : container_(container), document_(document), entries_(std::move(entries)) {}

  // open/close: "<<" and ">>", or "[ " and "]". Answers the bytes written.
  int32_t Write(TovStream* output, bool onlyModified, TovPDXRefIntf& xref, std::string_view open,
                std::string_view close);

  // Every indirect reference among values, through nested direct containers.
  static void CollectReferences(TovPDBaseObject* value, std::vector<TovPDBaseObject*>& references);

 private:
  int32_t WriteReferencedObjects(TovStream& output, bool onlyModified, TovPDXRefIntf& xref);
  int32_t WriteValue(TovStream& output, bool onlyModified, TovPDXRefIntf& xref, TovPDBaseObject& value);

  TovPDBaseObject& container_;
  TovPDDocumentIntf* document_;
  std::vector<Entry> entries_;
};

}  // namespace orv
