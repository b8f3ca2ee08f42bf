#pragma once

#include <memory>
#include <string_view>

#include "PDBaseObject.h"
#include "PDDocumentIntf.h"

namespace pctest {

// One object parsed from PDF text (streams allowed); references resolve
// through document when given.
std::unique_ptr<orv::TovPDBaseObject> ParseObject(std::string_view text, orv::TovPDDocumentIntf* document = nullptr);

// A document whose object 1 is the given object parsed from text; other
// numbers resolve to nothing. For objects that refer to themselves.
class SelfDocument : public orv::TovPDDocumentIntf {
 public:
  explicit SelfDocument(std::string_view text);
  orv::TovPDBaseObject* Self() const { return self_.get(); }
  orv::TovPDBaseObject* FetchObject(int32_t number) override { return number == 1 ? self_.get() : nullptr; }
  bool IsEncrypted() override { return false; }
  std::shared_ptr<orv::TovStream> MakeDecryptStream(std::shared_ptr<orv::TovStream> data, int32_t, int32_t) override {
    return data;
  }

 private:
  std::unique_ptr<orv::TovPDBaseObject> self_;
};

}  // namespace pctest
