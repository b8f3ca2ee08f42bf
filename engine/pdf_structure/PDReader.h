#pragma once

#include <cstdint>
#include <memory>

#include "ovObject.h"

namespace orv {

class TStream;
class TovFileStream;
class TovPDBaseObject;
class TovPDDictionary;
class TovPDDocumentIntf;
class TovPDXRef;

// Reads one input: a buffered window over it and the cross-reference reader
// on that window. The input is shared with whoever opened it.
class TovPDReader : public TovObject {
 public:
  // document is borrowed: fetched objects resolve their references through it.
  explicit TovPDReader(TovPDDocumentIntf* document);
  ~TovPDReader() override;

  // Reads the cross-reference chain of stream; false when it ended early
  // (the entries read still serve). Raises the cross-reference exceptions.
  bool Open(std::shared_ptr<TStream> stream);
  // A new object the caller owns, or nullptr when it cannot be had.
  std::unique_ptr<TovPDBaseObject> Fetch(int32_t objectNumber);
  // A copy of the newest trailer the caller owns, or nullptr.
  std::unique_ptr<TovPDDictionary> GetTrailer() const;
  TovPDXRef* GetXRef() const { return xref_.get(); }
  TStream* GetStream() const { return input_.get(); }

 private:
  std::unique_ptr<TovPDXRef> xref_;
  std::shared_ptr<TovFileStream> stream_;
  std::shared_ptr<TStream> input_;
  TovPDDocumentIntf* document_;
};

}  // namespace orv
