/*
 * Turns a font dictionary into a simple or composite font object and reads what both kinds share:
 * descriptor flags and metrics, the kind of embedded program, and a ToUnicode map layered over an
 * installed CMap. CreateFont picks the class from /Subtype. ReadDescriptor and ReadToUnicode read
 * the dictionary that holds the descriptor. The program is fetched lazily on the first
 * GetFontProgram and kept decoded in programCache_. On the writing side, SetFontProgram also fills
 * that cache, and EmbedProgram and CreateDescriptor turn it into new document objects, numbered by
 * the free helpers at the end.
 */
#include "PDFont.h"

#include <cmath>

#include "CMapFiles.h"
#include "CheckedMath.h"
#include "Exception.h"
#include "Limits.h"
#include "PD8bitFont.h"
#include "PDArray.h"
#include "PDBaseDoc.h"
#include "PDCIDFont.h"
#include "PDCMapParser.h"
#include "PDDictionary.h"
#include "PDDocument.h"
#include "PDIndirectRef.h"
#include "PDInteger.h"
#include "PDName.h"
#include "PDReal.h"
#include "PDResource.h"
#include "PDStream.h"
#include "PDValues.h"
#include "Streams.h"

namespace orv {

namespace {

// Gives empty text for a missing value or one that is not a name, so callers can compare strings
// without null checks.
std::string NameText(const TovPDBaseObject* value) {
  return value && value->IsName() ? static_cast<const TovPDName*>(value)->GetValue() : std::string();
}

// An indirect reference that is not to object -1, as a program reference.
std::optional<int32_t> ProgramReference(const TovPDDictionary& descriptor, std::string_view key) {
  // The entry is read as written, not resolved, so the test can see whether it is an indirect
  // reference; a direct stream or any other value gives nullopt.
  const TovPDBaseObject* value = descriptor.GetRawValue(key);
  if (!value || !value->IsIndirectRef() || value->GetObjectNumber() == -1) return std::nullopt;
  return value->GetObjectNumber();
}

// An OpenType program keeps the family the dictionary gave and moves it to its OT variant, e.g.
// TrueType becomes TrueTypeOT; kinds with no OT variant, such as Type3 or Unknown, stay as they
// are.
TovPDFontKind OpenTypeKind(TovPDFontKind kind) {
  switch (kind) {
    case TovPDFontKind::TrueType: return TovPDFontKind::TrueTypeOT;
    case TovPDFontKind::Type1: return TovPDFontKind::Type1COT;
    case TovPDFontKind::CIDFontType0: return TovPDFontKind::CIDFontType0OT;
    case TovPDFontKind::CIDFontType2: return TovPDFontKind::CIDFontType2OT;
    default: return kind;
  }
}

}  // namespace

std::string ReadStreamBytes(TovPDBaseObject* object) {
  std::string bytes;
  if (!object || !object->IsStream()) return bytes;
  auto* stream = static_cast<TovPDStream*>(object);
  stream->Reset();
  // Reads one byte at a time from the start; a negative GetChar ends the loop, and the cap
  // silently cuts a longer stream to limits::kMaxFontProgramSize bytes.
  for (int32_t c = stream->GetChar(); c >= 0 && bytes.size() < limits::kMaxFontProgramSize; c = stream->GetChar()) {
    bytes += static_cast<char>(c);
  }
  return bytes;
}

std::unique_ptr<TovPDFont> TovPDFont::CreateFont(TovPDDocument* document, TovPDResource* resources,
                                                 std::string_view resourceName, TovPDDictionary* dictionary) {
  if (!dictionary) return nullptr;
  std::string baseFont = NameText(dictionary->GetValue("BaseFont"));
  // A font without /Subtype is read as one of an unknown subtype, as other readers read it.
  const std::string subtype = NameText(dictionary->GetValue("Subtype"));
  // Every subtype but Type0 becomes a TovPD8bitFont; only the kind passed differs.
  auto simple = [&](TovPDFontKind kind) -> std::unique_ptr<TovPDFont> {
    return std::make_unique<TovPD8bitFont>(document, resources, dictionary, resourceName, baseFont, kind);
  };
  // MMType1 is read as plain Type1.
  if (subtype == "Type1" || subtype == "MMType1") return simple(TovPDFontKind::Type1);
  if (subtype == "Type1C") return simple(TovPDFontKind::Type1C);
  if (subtype == "Type3") return simple(TovPDFontKind::Type3);
  if (subtype == "TrueType") return simple(TovPDFontKind::TrueType);
  if (subtype == "Type0") {
    return std::make_unique<TovPDCIDFont>(document, resources, dictionary, resourceName, baseFont);
  }
  // Any subtype not matched above becomes an 8-bit font of kind Unknown.
  return simple(TovPDFontKind::Unknown);
}

// Reading side: the dictionary becomes the element's object, and kind_ keeps its Unknown default
// here.
TovPDFont::TovPDFont(TovPDDocument* document, TovPDResource* resources, TovPDDictionary* dictionary,
                     std::string_view resourceName, std::string_view baseFont)
    : TovPDElement(dictionary, document, resources),
      resourceName_(resourceName),
      baseFont_(baseFont) {}

// Writing side: there is no object yet, so Dictionary() must not be called until one is set.
TovPDFont::TovPDFont(TovPDDocument* document, TovPDResource* resources, std::string_view resourceName,
                     std::string_view baseFont, TovPDFontKind kind)
    : TovPDElement(nullptr, document, resources), resourceName_(resourceName), kind_(kind), baseFont_(baseFont) {}

TovPDFont::~TovPDFont() = default;

// Precondition: object_ is a dictionary; the writing-side constructor leaves it null.
TovPDDictionary& TovPDFont::Dictionary() const { return *static_cast<TovPDDictionary*>(object_); }

void TovPDFont::ReadDescriptor(TovPDDictionary& dictionary) {
  // Defaults are reset first, so a font with no descriptor reads as flags 2 (serif, per IsSerif)
  // and missing width 0.
  flags_ = 2;
  missingWidth_ = 0;
  std::string base = NameText(dictionary.GetValue("BaseFont"));
  // A subset's name starts with a six-letter tag and "+" (ISO 32000-1, 9.6.4).
  bool subset = base.find('+') == 6;
  const TovPDBaseObject* value = dictionary.GetValue("FontDescriptor");
  // Without a descriptor, the kind, program reference, embed state and metrics keep their earlier
  // values.
  if (!value || !value->IsDictionary()) return;
  auto& descriptor = *static_cast<TovPDDictionary*>(const_cast<TovPDBaseObject*>(value));
  if (auto flags = IntegerOf(descriptor.GetValue("Flags"))) flags_ = static_cast<uint32_t>(*flags);
  const TovPDBaseObject* fontName = descriptor.GetValue("FontName");
  if (fontName && fontName->IsName()) fontName_ = NameText(fontName);
  // A /FontFile3 reference counts as a program even when its /Subtype is not one we know.
  bool hasProgram = ProgramReference(descriptor, "FontFile") || ProgramReference(descriptor, "FontFile2") ||
                    ProgramReference(descriptor, "FontFile3");
  // ReadFontFile may change kind_, and it sets fontFileRef_ only for a program it recognises, so
  // HasFontFile can be false while embedState_ is not 0.
  ReadFontFile(descriptor);
  // E.g. a subset name with /FontFile2 gives 2, a full name with it gives 1, and no program
  // reference gives 0.
  embedState_ = hasProgram ? (subset ? 2 : 1) : 0;
  ReadMetrics(descriptor);
}

void TovPDFont::ReadFontFile(TovPDDictionary& descriptor) {
  // /FontFile wins over /FontFile2, which wins over /FontFile3; each assignment also clears
  // fontFileRef_ when its entry is absent.
  if ((fontFileRef_ = ProgramReference(descriptor, "FontFile"))) {
    kind_ = TovPDFontKind::Type1;
    return;
  }
  if ((fontFileRef_ = ProgramReference(descriptor, "FontFile2"))) {
    // A TrueType program in a composite font makes it CIDFontType2, even when the dictionary said
    // CIDFontType0.
    if (kind_ == TovPDFontKind::CIDFontType0 || kind_ == TovPDFontKind::CIDFontType2) {
      kind_ = TovPDFontKind::CIDFontType2;
    } else {
      kind_ = TovPDFontKind::TrueType;
    }
    return;
  }
  auto reference = ProgramReference(descriptor, "FontFile3");
  if (!reference) return;
  // The entry has already proved to be a reference; here its target stream's own /Subtype decides
  // the kind.
  const TovPDBaseObject* program = descriptor.GetValue("FontFile3");
  if (!program || !program->IsStream()) return;
  const TovPDBaseObject* subtype = static_cast<const TovPDStream*>(program)->GetDictionary()->GetValue("Subtype");
  if (!subtype) return;
  struct TSubtype {
    const char* name;
    TovPDFontKind kind;
  };
  // The kind for each /FontFile3 subtype that is known outright; "OpenType" is handled below,
  // since its kind depends on the current one.
  static constexpr TSubtype kSubtypes[] = {{"Type1", TovPDFontKind::Type1},
                                           {"Type1C", TovPDFontKind::Type1C},
                                           {"TrueType", TovPDFontKind::TrueType},
                                           {"CIDFontType0C", TovPDFontKind::CIDFontType0C}};
  for (const auto& entry : kSubtypes) {
    if (subtype->NameEquals(entry.name)) {
      kind_ = entry.kind;
      fontFileRef_ = reference;
      return;
    }
  }
  // Any other subtype leaves fontFileRef_ empty and kind_ as it was.
  if (subtype->NameEquals("OpenType")) {
    kind_ = OpenTypeKind(kind_);
    fontFileRef_ = reference;
  }
}

void TovPDFont::ReadMetrics(const TovPDDictionary& descriptor) {
  // Rounded to the nearest integer and saturated into the int32_t range.
  if (auto width = NumberOf(descriptor.GetValue("MissingWidth"))) {
    missingWidth_ = SaturateCast<int32_t>(std::nearbyint(*width));
  }
  // Descriptor values are in thousandths of text space and are scaled by 0.001 (Ascent 905 gives
  // 0.905); a zero value keeps the default 0.95.
  if (auto ascent = NumberOf(descriptor.GetValue("Ascent")); ascent && *ascent * 0.001 != 0) {
    ascent_ = *ascent * 0.001;
  }
  if (auto descent = NumberOf(descriptor.GetValue("Descent"))) {
    if (*descent * 0.001 != 0) descent_ = *descent * 0.001;
    // A positive descent is flipped, so Descent 212 gives -0.212; a zero keeps the earlier value,
    // which is made negative too if it is positive.
    if (descent_ > 0) descent_ = -descent_;
  }
  const TovPDBaseObject* box = descriptor.GetValue("FontBBox");
  if (box && box->IsArray()) fontBBox_ = TovPDRect(static_cast<TovPDArray*>(const_cast<TovPDBaseObject*>(box)));
}

void TovPDFont::ReadToUnicode(const TovPDDictionary& dictionary) {
  TovPDBaseObject* value = dictionary.GetValue("ToUnicode");
  if (!value || !value->IsStream()) return;
  // The stream is copied whole into memory and parsed from there; the parsed map is owned through
  // toUnicodeMap_.
  std::string program = ReadStreamBytes(value);
  TMemoryStream stream(program);
  toUnicodeMap_ = std::make_unique<TovPDCMapParser>(stream);
  // Producers build a ToUnicode map on a collection's Unicode companion
  // ("/Adobe-Korea1-UCS2 usecmap") and write only the codes it lacks. The
  // document reads the companion once for all its fonts. An encoding CMap
  // named there maps codes to CIDs, which are no characters: it is passed over.
  const std::filesystem::path used = FindCMapFile(CMapFolder(), toUnicodeMap_->GetUseCMap());
  // With no usecmap name, no file found or no document, only the font's own lines are used.
  if (used.empty() || !document_) return;
  const TovPDCMapParser* below = document_->CMapFiles().Read(used);
  // Borrowed from the document's CMap cache and not owned by the font.
  if (below && below->MapsToText()) toUnicodeBase_ = below;
}

std::optional<std::u16string> TovPDFont::ToUnicodeMapText(uint32_t code) const {
  if (!toUnicodeMap_) return std::nullopt;
  // The font's own entry wins over the base map, so a code the font redefines keeps the font's
  // text.
  if (auto own = toUnicodeMap_->LookupText(code)) return own;
  return toUnicodeBase_ ? toUnicodeBase_->LookupText(code) : std::nullopt;
}

std::filesystem::path TovPDFont::CMapFolder() const {
  const std::string folder = document_ ? document_->GetCMapFolder() : std::string();
  // An empty setting, or no document, selects kInstalledCMapFolder.
  return folder.empty() ? std::filesystem::path(kInstalledCMapFolder) : std::filesystem::path(folder);
}

std::u16string TovPDFont::MappedText(uint32_t code, std::u16string fallback) const {
  // ISO 32000-1, 9.10.2: a ToUnicode map, where it has the code, is the
  // first source of a character's Unicode value.
  if (auto mapped = ToUnicodeMapText(code)) return std::move(*mapped);
  // An encoding that names a Latin ligature glyph (/fi) gives no text of its
  // own: its letters are what a reader types and searches for.
  static constexpr std::u16string_view kLigatureLetters[] = {u"ff", u"fi", u"fl", u"ffi", u"ffl", u"st", u"st"};
  // Only a single-unit fallback in U+FB00..U+FB06 is expanded, e.g. U+FB01 gives index 1, "fi";
  // text from a ToUnicode map is returned as mapped.
  if (fallback.size() == 1 && fallback[0] >= 0xFB00 && fallback[0] <= 0xFB06)
    return std::u16string(kLigatureLetters[fallback[0] - 0xFB00]);
  return fallback;
}

TMemoryStream* TovPDFont::GetFontProgram() {
  // Fetched only once; if the fetch yields no stream, the cache stays empty and the next call
  // tries again.
  if (!programCache_ && fontFileRef_ && document_ && document_->GetBaseDoc()) {
    TovPDBaseObject* program = document_->GetBaseDoc()->FetchObject(*fontFileRef_);
    if (program && program->IsStream()) programCache_ = std::make_unique<TMemoryStream>(ReadStreamBytes(program));
  }
  // Rewound on every call so each caller reads from the start.
  if (programCache_) programCache_->SetPosition(0);
  return programCache_.get();
}

void TovPDFont::SetFontProgram(TStream& program) {
  if (!programCache_) programCache_ = std::make_unique<TMemoryStream>();
  // Any earlier program is replaced, and the source is read from 0 whatever its position, in 64
  // KiB chunks until Read answers 0 or less; fontFileRef_ is left untouched.
  programCache_->Clear();
  program.SetPosition(0);
  char chunk[65536];
  for (int32_t n = program.Read(chunk, sizeof chunk); n > 0; n = program.Read(chunk, sizeof chunk)) {
    programCache_->Write(chunk, n);
  }
  programCache_->SetPosition(0);
}

int32_t TovPDFont::EmbedProgram() {
  if (!GetFontProgram()) return -1;
  const std::string bytes = programCache_->ToString();
  // /Length1 holds the byte count of the program as stored, e.g. 40000 for a 40000-byte program;
  // the new object's number replaces any earlier program reference.
  TovPDStream& stream = NewDocumentStream(*document_, bytes);
  stream.GetDictionary()->AddValue("Length1", std::make_unique<TovPDInteger>(static_cast<int32_t>(bytes.size())));
  fontFileRef_ = stream.GetObjectNumber();
  return *fontFileRef_;
}

TovPDDictionary& TovPDFont::CreateDescriptor(double stemV) {
  TovPDDictionary& descriptor = NewDocumentDictionary(*document_);
  descriptor.AddValue("Type", std::make_unique<TovPDName>("FontDescriptor"));
  descriptor.AddValue("FontName", std::make_unique<TovPDName>(baseFont_));
  descriptor.AddValue("Flags", std::make_unique<TovPDInteger>(static_cast<int32_t>(flags_)));
  auto box = std::make_unique<TovPDArray>(document_->GetBaseDoc());
  // Box, ascent and descent are kept per unit font size and written in thousandths, e.g. ascent
  // 0.95 becomes 950.
  for (double value : {fontBBox_.GetLeft(), fontBBox_.GetBottom(), fontBBox_.GetRight(), fontBBox_.GetTop()}) {
    box->Add(std::make_unique<TovPDReal>(value * 1000));
  }
  descriptor.AddValue("FontBBox", std::move(box));
  descriptor.AddValue("ItalicAngle", std::make_unique<TovPDInteger>(italicAngle_));
  descriptor.AddValue("Ascent", std::make_unique<TovPDReal>(ascent_ * 1000));
  descriptor.AddValue("Descent", std::make_unique<TovPDReal>(descent_ * 1000));
  descriptor.AddValue("StemV", std::make_unique<TovPDReal>(stemV));
  descriptor.AddValue("MissingWidth", std::make_unique<TovPDInteger>(missingWidth_));
  if (GetFontProgram()) {
    // An existing program reference, such as one read from the file, is reused; otherwise the
    // cached program is embedded now. The key is /FontFile2 for every kind.
    if (!fontFileRef_) EmbedProgram();
    descriptor.AddValue("FontFile2", std::make_unique<TovPDIndirectRef>(*fontFileRef_, 0));
  }
  return descriptor;
}

TovPDDictionary& NewDocumentDictionary(TovPDDocument& document) {
  // The last object number advances before the object exists, so two calls give consecutive
  // numbers, each with generation 0.
  const int32_t number = document.GetLastObjectNumber() + 1;
  document.SetLastObjectNumber(number);
  auto dictionary = std::make_unique<TovPDDictionary>(number, 0, document.GetBaseDoc());
  // Kept as a reference because ownership moves to the base document on the next line.
  TovPDDictionary& kept = *dictionary;
  document.GetBaseDoc()->AddObject(std::move(dictionary));
  return kept;
}

TovPDStream& NewDocumentStream(TovPDDocument& document, std::string_view data) {
  const int32_t number = document.GetLastObjectNumber() + 1;
  document.SetLastObjectNumber(number);
  // The stream gets an empty dictionary of its own; callers add keys such as /Length1 afterwards.
  auto stream = std::make_unique<TovPDStream>(nullptr, std::make_unique<TovPDDictionary>(document.GetBaseDoc()),
                                              number, 0);
  stream->SetData(data);
  TovPDStream& kept = *stream;
  document.GetBaseDoc()->AddObject(std::move(stream));
  return kept;
}

std::unique_ptr<TovPDBaseObject> ReferenceTo(const TovPDBaseObject& object) {
  // Uses the same object and generation numbers as the target, so the reference leads back to it.
  return std::make_unique<TovPDIndirectRef>(object.GetObjectNumber(), object.GetGenerationNumber());
}

}  // namespace orv
