#pragma once

#include "ovTypes.h"

// Failures of the document model.
namespace orv::PDModelException {

// The application recognises this one by its text: it must not change.
class ExPasswordRequired : public EPDFProcessor {
 public:
  using EPDFProcessor::EPDFProcessor;
  ExPasswordRequired() : EPDFProcessor("Encrypted PDF: Password required for loading") {}
};

class ExBadPage : public EPDFProcessor {
 public:
  using EPDFProcessor::EPDFProcessor;
  ExBadPage() : EPDFProcessor("Bad Page object") {}
};

}  // namespace orv::PDModelException
