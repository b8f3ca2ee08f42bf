/*
 * Gives every PDF value its kind, the copying of its numbers and the framing used to write
 * scalars. An indirect object is renumbered from the cross-reference table each time it is framed.
 * Its header, its table entry and its own numbers therefore all come from one newly taken number.
 */
#include "PDBaseObject.h"

#include <string>

#include "PDBaseExceptions.h"
#include "PDXRefIntf.h"
#include "Stream.h"

namespace orv {

TovPDObjectKind TovPDBaseObject::GetObjectKind() const {
  // The order of the tests is the order of precedence.
  if (IsBoolean()) return TovPDObjectKind::Boolean;
  if (IsInteger()) return TovPDObjectKind::Integer;
  if (IsReal()) return TovPDObjectKind::Real;
  if (IsString()) return TovPDObjectKind::String;
  if (IsName()) return TovPDObjectKind::Name;
  if (IsNull()) return TovPDObjectKind::Null;
  if (IsArray()) return TovPDObjectKind::Array;
  if (IsDictionary()) return TovPDObjectKind::Dictionary;
  if (IsStream()) return TovPDObjectKind::Stream;
  if (IsIndirectRef()) return TovPDObjectKind::IndirectRef;
  if (IsCommand()) return TovPDObjectKind::Command;
  if (IsError()) return TovPDObjectKind::Error;
  if (IsEOF()) return TovPDObjectKind::EndOfInput;
  return TovPDObjectKind::None;
}

void TovPDBaseObject::Assign(const TovPDBaseObject& source) {
  objectNumber_ = source.objectNumber_;
  generationNumber_ = source.generationNumber_;
}

// Writes nothing and answers 0 for classes without their own serialiser.
int32_t TovPDBaseObject::WriteTo(TovStream*, bool, TovPDXRefIntf&) { return 0; }

int32_t TovPDBaseObject::WriteObjHeader(TovStream& output, TovPDXRefIntf& xref) {
  // Each call takes a new number: with 41 as the last, the object becomes 42 0 and writes "42 0
  // obj" followed by CR LF.
  const int32_t number = xref.GetLastObjectNumber() + 1;
  xref.SetLastObjectNumber(number);
  objectNumber_ = number;
  generationNumber_ = 0;
  // The position is taken before the header is written, so the entry points at the header's first
  // byte.
  xref.SetEntry(number, static_cast<int32_t>(output.GetPos()), 0, 1);
  return output.WriteString(std::to_string(number) + " 0 obj\r\n");
}

int32_t TovPDBaseObject::WriteFramed(TovStream* output, bool onlyModified, TovPDXRefIntf& xref,
                                     std::string_view valueText) {
  // Checked before the only-modified test, so a null output raises even for an unmodified object.
  if (!output) throw PDBaseExceptions::ExInvalidStream();
  if (onlyModified && !modified_) return 0;
  const bool indirect = IsIndirect();
  int32_t written = indirect ? WriteObjHeader(*output, xref) : 0;
  // Set whether or not the object is indirect.
  written_ = true;
  written += output->WriteString(valueText);
  if (indirect) written += output->WriteString("\r\nendobj\r\n");
  return written;
}

}  // namespace orv
