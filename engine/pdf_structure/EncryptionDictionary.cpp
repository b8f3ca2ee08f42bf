/*
 * Turns a standard-security-handler /Encrypt dictionary and the file's first /ID string into
 * TovEncryptionSettings. It throws ExUnsupportedEncryption for a /Filter other than Standard, for
 * V or R above 4, and, at V 4, for a string or stream crypt filter whose /CFM is not V2. Missing
 * entries take defaults: V 0, R 2, P 0, Length 40.
 */
#include "EncryptionDictionary.h"

#include <algorithm>

#include "PDArray.h"
#include "PDBoolean.h"
#include "PDDictionary.h"
#include "PDInteger.h"
#include "PDName.h"
#include "PDString.h"

namespace orv {

namespace {

constexpr const char* kUnsupported = "Unsupported encryption method: only the RC4 standard security handler is supported";

// Answers empty for a missing or non-string value. Otherwise it wraps the value in "<>" when hex
// and "()" when literal, the text form TovEncryptionSettings keeps for O, U and the identifier.
std::string StringText(const TovPDBaseObject* value) {
  if (!value || !value->IsString()) return "";
  const auto* string = static_cast<const TovPDString*>(value);
  return string->IsHex() ? "<" + string->GetValue() + ">" : "(" + string->GetValue() + ")";
}

// The fallback covers both a missing entry and one of another type.
int32_t IntegerValue(const TovPDBaseObject* value, int32_t fallback) {
  return value && value->IsInteger() ? static_cast<const TovPDInteger*>(value)->GetValue() : fallback;
}

bool NameIs(const TovPDBaseObject* value, std::string_view name) { return value && value->NameEquals(name); }

// ISO 32000-1, 7.6.5: from V 4 on, strings and streams name a crypt filter
// whose /CFM says RC4 (V2), AES (AESV2, AESV3) or nothing.
void CheckCryptFilters(const TovPDDictionary& encrypt) {
  const TovPDBaseObject* filters = encrypt.GetValue("CF");
  for (const char* use : {"StmF", "StrF"}) {
    const TovPDBaseObject* name = encrypt.GetValue(use);
    // A missing, non-name or Identity entry needs no filter. Any other name must lead through /CF
    // to a dictionary whose /CFM is V2, so a missing /CF, an unknown name or AESV2 all throw.
    if (!name || !name->IsName() || name->NameEquals("Identity")) continue;
    const TovPDBaseObject* filter =
        filters && filters->IsDictionary()
            ? static_cast<const TovPDDictionary*>(filters)->GetValue(static_cast<const TovPDName*>(name)->GetValue())
            : nullptr;
    const TovPDBaseObject* method =
        filter && filter->IsDictionary() ? static_cast<const TovPDDictionary*>(filter)->GetValue("CFM") : nullptr;
    if (!NameIs(method, "V2")) throw ExUnsupportedEncryption(kUnsupported);
  }
}

}  // namespace

TovEncryptionSettings ReadEncryptionDictionary(const TovPDDictionary& encrypt, const TovPDBaseObject* firstID) {
  const TovPDBaseObject* filter = encrypt.GetValue("Filter");
  int32_t v = IntegerValue(encrypt.GetValue("V"), 0);
  int32_t r = IntegerValue(encrypt.GetValue("R"), 2);
  // A dictionary with no /Filter at all is accepted as Standard.
  if ((filter && !NameIs(filter, "Standard")) || v > 4 || r > 4) throw ExUnsupportedEncryption(kUnsupported);
  if (v == 4) CheckCryptFilters(encrypt);

  TovEncryptionSettings settings;
  settings.SetFileID(StringText(firstID));
  settings.SetOwnerPassword(StringText(encrypt.GetValue("O")));
  settings.SetUserPassword(StringText(encrypt.GetValue("U")));
  settings.SetPermissionValue(IntegerValue(encrypt.GetValue("P"), 0));
  int32_t length = IntegerValue(encrypt.GetValue("Length"), 40);
  // R 3 and 4 give the 128-bit level; R 2 and below give 40-bit.
  settings.SetLevel(r >= 3 ? TovPDFEncryptionLevel::el128Bit : TovPDFEncryptionLevel::el40Bit);
  // R 0 or 1 is raised to 2.
  settings.SetRevision(r < 2 ? 2 : r);
  // Ghostscript writes R 3 with Length 40 or 56: the key is Length/8 bytes.
  settings.SetKeyLength(r >= 3 ? std::clamp(length / 8, 5, 16) : 5);
  // A non-boolean /EncryptMetadata is ignored, so the setting keeps its default of true.
  const TovPDBaseObject* metadata = encrypt.GetValue("EncryptMetadata");
  if (metadata && metadata->IsBoolean()) {
    settings.SetEncryptMetadata(static_cast<const TovPDBoolean*>(metadata)->GetValue());
  }
  return settings;
}

}  // namespace orv
