#pragma once

#include <cstdint>

#include "PDXObject.h"

namespace orv {

class TovPDDictionary;

// An image XObject or an inline image (ISO 32000-1, 8.9). The stream object is
// borrowed: from the resources, or from the interpreter for an inline image.
class TovPDImage : public TovPDXObject {
 public:
  TovPDImage(TovPDDocument* document, TovPDBaseObject* object, TovPDElement* owner);

  // /Width (/W): 0 when absent or not an integer, -1 when the object is not a stream.
  int32_t GetWidth();
  // /Height (/H): -1 when absent, not an integer or not a stream.
  int32_t GetHeight();
  bool IsInline() const { return inline_; }
  void SetInline(bool value) { inline_ = value; }

 private:
  TovPDDictionary* Dictionary() const;
  // key or its inline-image abbreviation as an integer.
  bool ReadInteger(const char* key, const char* abbreviation, int32_t& value) const;

  bool inline_ = false;
};

}  // namespace orv
