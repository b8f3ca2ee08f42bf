#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "ovObject.h"

namespace orv {

class TovStream;
class TovPDXRefIntf;

// Kind codes as GetObjectKind answers them.
enum class TovPDObjectKind : int32_t {
  Boolean = 0,
  Integer = 1,
  Real = 2,
  String = 3,
  Name = 4,
  Command = 5,  // operator or keyword
  Null = 6,
  EndOfInput = 7,
  Error = 8,
  Array = 9,
  Dictionary = 10,
  IndirectRef = 11,
  Stream = 12,
  None = 13,
};

// Root of every PDF value. Object and generation numbers are -1 for a
// direct object. Whoever creates an object owns it until handing it to a
// container, the document or a caller; Clone answers an object the caller owns.
class TovPDBaseObject : public TovObject {
 public:
  TovPDBaseObject(int32_t objectNumber, int32_t generationNumber)
      : objectNumber_(objectNumber), generationNumber_(generationNumber) {}

  virtual bool IsBoolean() const { return false; }
  virtual bool IsInteger() const { return false; }
  virtual bool IsReal() const { return false; }
  virtual bool IsString() const { return false; }
  virtual bool IsName() const { return false; }
  virtual bool IsNull() const { return false; }
  virtual bool IsArray() const { return false; }
  virtual bool IsDictionary() const { return false; }
  virtual bool IsStream() const { return false; }
  virtual bool IsIndirectRef() const { return false; }
  virtual bool IsCommand() const { return false; }
  virtual bool IsError() const { return false; }
  virtual bool IsEOF() const { return false; }
  virtual bool NameEquals(std::string_view) const { return false; }
  virtual bool CommandEquals(std::string_view) const { return false; }
  virtual bool HasType(std::string_view) const { return false; }
  // A new, independent object of the same class.
  virtual std::unique_ptr<TovPDBaseObject> Clone() const = 0;
  // Copies the source's numbers; subclasses copy their values too.
  virtual void Assign(const TovPDBaseObject& source);
  // Serialises the object; answers the bytes written. With onlyModified set,
  // an unmodified object writes nothing. Indirect objects are renumbered from
  // xref and framed by "obj" and "endobj".
  virtual int32_t WriteTo(TovStream* output, bool onlyModified, TovPDXRefIntf& xref);

  int32_t GetObjectNumber() const { return objectNumber_; }
  int32_t GetGenerationNumber() const { return generationNumber_; }
  void SetObjectNumber(int32_t number) { objectNumber_ = number; }
  void SetGenerationNumber(int32_t number) { generationNumber_ = number; }
  bool IsNumber() const { return IsInteger() || IsReal(); }
  TovPDObjectKind GetObjectKind() const;
  bool IsIndirect() const { return objectNumber_ != -1; }

  bool GetWritten() const { return written_; }
  void SetWritten(bool written) { written_ = written; }
  bool GetModified() const { return modified_; }
  void SetModified(bool modified) { modified_ = modified; }

 protected:
  // The frame shared by the scalar serialisers: the only-modified test, the
  // missing-output check (PDBaseExceptions::ExInvalidStream),
  // renumbering and "obj" header, valueText, and "endobj".
  int32_t WriteFramed(TovStream* output, bool onlyModified, TovPDXRefIntf& xref, std::string_view valueText);
  // Renumbers an indirect object from xref and writes its "N 0 obj" header.
  int32_t WriteObjHeader(TovStream& output, TovPDXRefIntf& xref);

 private:
  int32_t objectNumber_;
  int32_t generationNumber_;
  bool written_ = false;
  bool modified_ = false;
};

}  // namespace orv
