#include "PDContainerWriter.h"

#include "PDArray.h"
#include "PDBaseExceptions.h"
#include "PDDictionary.h"
#include "PDDocumentIntf.h"
#include "PDXRefIntf.h"
#include "Stream.h"

namespace orv {

void TovPDContainerWriter::CollectReferences(TovPDBaseObject* value, std::vector<TovPDBaseObject*>& references) {
  if (!value) return;
  if (value->IsIndirectRef()) {
    references.push_back(value);
  } else if (value->IsArray()) {
    auto* array = static_cast<TovPDArray*>(value);
    for (int32_t i = 0; i < array->GetCount(); ++i) CollectReferences(array->GetRawItem(i), references);
  } else if (value->IsDictionary()) {
    auto* dictionary = static_cast<TovPDDictionary*>(value);
    for (int32_t i = 0; i < dictionary->GetCount(); ++i) CollectReferences(dictionary->GetRawValueAt(i), references);
  }
}

int32_t TovPDContainerWriter::WriteReferencedObjects(TovStream& output, bool onlyModified, TovPDXRefIntf& xref) {
  std::vector<TovPDBaseObject*> references;
  for (const Entry& entry : entries_) CollectReferences(entry.second, references);
  int32_t written = 0;
  for (TovPDBaseObject* reference : references) {
    TovPDBaseObject* target = ResolveReference(reference, document_);
    if (!target || target == reference || target->GetWritten() || target->IsNull()) continue;
    written += target->WriteTo(&output, onlyModified, xref);
    if (target->GetModified()) container_.SetModified(true);
  }
  return written;
}

int32_t TovPDContainerWriter::WriteValue(TovStream& output, bool onlyModified, TovPDXRefIntf& xref,
                                         TovPDBaseObject& value) {
  std::vector<TovPDBaseObject*> references;
  CollectReferences(&value, references);
  for (TovPDBaseObject* reference : references) {
    TovPDBaseObject* target = ResolveReference(reference, document_);
    if (target && target != reference && target->GetWritten()) reference->SetObjectNumber(target->GetObjectNumber());
  }
  if (container_.GetModified()) value.SetModified(true);
  return value.WriteTo(&output, onlyModified, xref);
}

int32_t TovPDContainerWriter::Write(TovStream* output, bool onlyModified, TovPDXRefIntf& xref,
                                    std::string_view open, std::string_view close) {
  if (!output) throw PDBaseExceptions::ExInvalidStream();
  const bool indirect = container_.IsIndirect();
  const int32_t oldNumber = container_.GetObjectNumber();
  const int32_t oldGeneration = container_.GetGenerationNumber();
  const int32_t number = xref.GetLastObjectNumber() + 1;
  if (indirect) {
    xref.SetLastObjectNumber(number);
    container_.SetObjectNumber(number);
    container_.SetGenerationNumber(0);
  }
  container_.SetWritten(true);  // a reference cycle back to us stops here
  int32_t written = WriteReferencedObjects(*output, onlyModified, xref);
  if (onlyModified && !container_.GetModified()) {
    // Nothing to write: give the number back (when nothing took one since).
    container_.SetWritten(false);
    if (indirect) {
      container_.SetObjectNumber(oldNumber);
      container_.SetGenerationNumber(oldGeneration);
      if (xref.GetLastObjectNumber() == number) xref.SetLastObjectNumber(number - 1);
    }
    return written;
  }
  if (indirect) {
    xref.SetEntry(number, static_cast<int32_t>(output->GetPos()), 0, 1);
    written += output->WriteString(std::to_string(number) + " 0 obj\r\n");
  }
  written += output->WriteString(open);
  for (const Entry& entry : entries_) {
    written += output->WriteString(entry.first);
    written += WriteValue(*output, onlyModified, xref, *entry.second);
    written += output->WriteString(" ");
  }
  written += output->WriteString(close);
  if (indirect) written += output->WriteString("\r\nendobj\r\n");
  return written;
}

}  // namespace orv
