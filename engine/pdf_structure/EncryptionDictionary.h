#pragma once

#include <string>

#include "EncryptionSettings.h"
#include "ovTypes.h"

namespace orv {

class TovPDDictionary;
class TovPDBaseObject;

// Raised for encryption the engine cannot read (AES, public-key handlers),
// instead of decrypting every stream to garbage.
class ExUnsupportedEncryption : public EPDFProcessor {
 public:
  using EPDFProcessor::EPDFProcessor;
};

// The settings an /Encrypt dictionary of the standard security handler
// describes, with the first /ID string (may be nullptr). O, U and the
// identifier keep their "<hex>" or "(raw)" text form.
TovEncryptionSettings ReadEncryptionDictionary(const TovPDDictionary& encrypt, const TovPDBaseObject* firstID);

}  // namespace orv
