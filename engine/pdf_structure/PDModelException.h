#pragma once

#include "ovTypes.h"

// Failures of the document model.
namespace orv::PDModelException {

// The application recognises this one by its text: it must not change.
class ExPasswordRequired : public EPDFProcessor {
 public:
  ExPasswordRequired() : EPDFProcessor("Encrypted PDF: Password required for loading") {}
};

class ExBadPage : public EPDFProcessor {
 public:
  ExBadPage() : EPDFProcessor("Bad Page object") {}
};

}  // namespace orv::PDModelException
