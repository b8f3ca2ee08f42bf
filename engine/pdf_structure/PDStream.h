#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "PDBaseObject.h"
#include "PDDictionary.h"

namespace orv {

class TovStream;
class TovPDDocumentIntf;

// A stream object: its dictionary (owned) and its data stream (shared with
// clones): for a stream read from a file, the outermost filter of its chain.
class TovPDStream : public TovPDBaseObject {
 public:
  // Empty, for deep copies.
  explicit TovPDStream(TovPDDocumentIntf* document);
  TovPDStream(std::shared_ptr<TovStream> data, std::unique_ptr<TovPDDictionary> dictionary)
      : TovPDStream(std::move(data), std::move(dictionary), -1, -1) {}
  TovPDStream(std::shared_ptr<TovStream> data, std::unique_ptr<TovPDDictionary> dictionary, int32_t objectNumber,
              int32_t generationNumber);

  bool IsStream() const override { return true; }
  std::unique_ptr<TovPDBaseObject> Clone() const override;
  // Copies numbers; takes the source's undecoded bytes (its base stream) and
  // a fresh copy of its dictionary.
  void Assign(const TovPDBaseObject& source) override;

  TovPDDictionary* GetDictionary() const { return dictionary_.get(); }
  // Replaces the dictionary (the previous one is freed).
  void SetDictionary(std::unique_ptr<TovPDDictionary> dictionary) { dictionary_ = std::move(dictionary); }
  // Writing side: the data becomes bytes as they are (no filter) and the
  // stream is modified.
  void SetData(std::string_view bytes);
  // The data stream; nullptr for an empty stream object.
  const std::shared_ptr<TovStream>& GetStream() const { return data_; }
  // The data stream's next byte, or -1.
  int32_t GetChar();
  // Restarts the data; any failure of the filter chain becomes
  // PDBaseExceptions::ExInvalidStream.
  void Reset();
  TovPDDocumentIntf* GetDocument() const { return document_; }
  // The dictionary, "stream", the data and "endstream", after every object
  // it leads to (see TovPDContainerWriter::WriteWithReferences). A modified
  // stream, one without /Filter, and every stream of a document written
  // encrypted is written anew: its decoded data Flate-compressed (JBIG2 data
  // copied as it is) and encrypted when the document has an encrypter; any
  // other stream copies its undecoded bytes. /Length is set to the bytes
  // written.
  int32_t WriteTo(TovStream* output, bool onlyModified, TovPDXRefIntf& xref) override;
  // Whether writing makes the data anew (see WriteTo).
  bool IsWrittenAnew();
  // This stream object alone, under the number it carries, the objects it
  // refers to having been given theirs: the writer's walk calls it.
  int32_t WriteAlone(TovStream& output, TovPDXRefIntf& xref);

 private:
  // The data as written anew; sets /Filter and drops /DecodeParms as it goes.
  std::string RewrittenData();
  // The undecoded bytes beneath the filter chain.
  std::string FileBytes() const;
  bool HasFilter(std::string_view name) const;

  std::shared_ptr<TovStream> data_;
  std::unique_ptr<TovPDDictionary> dictionary_;
  TovPDDocumentIntf* document_;
};

}  // namespace orv
