// Form and image XObjects, inline images and annotation appearances.
#include <algorithm>
#include <stdexcept>

#include "Limits.h"
#include "PdxRenderer.h"

namespace orv::pdx {

void TPDFRenderer::ConcatOrPrepend(const TPdxMatrix& m) {
  if (WritesEPS()) return eps_->ConcatMatrix(m);
  PrependMatrix(m);
  run_->State.Matrix = matrix_;
}

bool TPDFRenderer::EnterNested(const TPDFObject* object) {
  if (nested_.count(object)) return false;
  if (static_cast<int>(nested_.size()) >= limits::kMaxXObjectDepth) {
    throw std::runtime_error("Forms and appearances nested too deeply");
  }
  nested_.insert(object);
  return true;
}

void TPDFRenderer::LeaveNested(const TPDFObject* object) { nested_.erase(object); }

void TPDFRenderer::DoXObject(std::string name) {
  if (!run_->Visible || !run_->Resources) return;
  SaveGraphicsState();
  if (structure_) {
    if (TPDFObject* parsed = structure_->StringToObject(name)) {
      if (auto* asName = PdxCast<TPDFName>(parsed)) name = "/" + asName->Value;
      parsed->Release();
    }
  }
  auto* xobjects = ResourceCategory("XObject");
  TPDFObject* entry = xobjects && name.size() > 1 && name[0] == '/' ? xobjects->GetValue(name.substr(1)) : nullptr;
  auto* reference = PdxCast<TPDFIndRef>(entry);
  auto* stream = PdxCast<TPDFStream>(ResolveObject(entry));
  if (stream && stream->Dictionary) {
    auto* subtype = PdxCast<TPDFName>(ResolvedEntry(stream->Dictionary, "Subtype"));
    // Images reach the canvas through the image decoder, which this renderer
    // does not have yet: they draw nothing.
    if (subtype && subtype->Value == "Form") DrawForm(*stream, reference);
  }
  RestoreGraphicsState(true);
}

void TPDFRenderer::DrawForm(TPDFStream& form, TPDFIndRef* reference) {
  if (!EnterNested(&form)) return;
  auto* matrix = PdxCast<TPDFArray>(ResolvedEntry(form.Dictionary, "Matrix"));
  if (matrix && matrix->GetCount() == 6 && matrix->IsAllNumeric()) {
    TPdxMatrix m;
    for (int32_t i = 0; i < 6; ++i) m[static_cast<size_t>(i)] = PdxCast<TPDFNumeric>(matrix->GetItem(i))->GetValue();
    ConcatOrPrepend(m);
  }
  FallbackResources = run_->Resources;
  SaveGraphicsState();
  inheritState_ = true;
  inheritedState_ = std::make_unique<TPDFGraphicsState>(run_->State);
  TPdxBox box;
  if (ReadBox(ResolvedEntry(form.Dictionary, "BBox"), false, box)) ClipToBox(box.Llx, box.Lly, box.Urx, box.Ury);
  struct TLeave {
    TPDFRenderer& r;
    const TPDFObject* form;
    ~TLeave() { r.LeaveNested(form); }
  } leave{*this, &form};
  RunContent(*canvas_, &form, nullptr, reference);
  RestoreGraphicsState(true);
}

// Steps over BI ... ID data EI so that the image data is not read as
// operators; decoding and drawing belong to the image decoder.
void TPDFRenderer::SkipInlineImage() {
  for (std::string token = NextToken(); !token.empty() && token != "ID"; token = NextToken()) {
  }
  const std::string& text = run_->Text;
  size_t pos = run_->Position + 1;  // one white-space byte follows ID
  while (pos + 1 < text.size()) {
    const bool atEI = text[pos] == 'E' && text[pos + 1] == 'I' && IsContentWhite(text[pos - 1]) &&
                      (pos + 2 == text.size() || IsContentWhite(text[pos + 2]));
    if (atEI) break;
    ++pos;
  }
  run_->Position = std::min(pos + 2, text.size());
}

bool TPDFRenderer::FindAppearance(TPDFDictionary* annotation, TPDFStream*& stream, TPDFIndRef*& reference) {
  auto* appearances = PdxCast<TPDFDictionary>(ResolvedEntry(annotation, "AP"));
  TPDFObject* normal = appearances ? appearances->GetValue("N") : nullptr;
  reference = PdxCast<TPDFIndRef>(normal);
  TPDFObject* resolved = ResolveObject(normal);
  if (auto* states = PdxCast<TPDFDictionary>(resolved)) {
    TPDFObject* state = annotation->GetValue("AS");
    reference = PdxCast<TPDFIndRef>(state);
    if (auto* stateName = PdxCast<TPDFName>(state)) reference = PdxCast<TPDFIndRef>(states->GetValue(stateName->Value));
    resolved = ResolveObject(reference);
  }
  stream = reference ? PdxCast<TPDFStream>(resolved) : nullptr;
  return stream && stream->Dictionary;
}

void TPDFRenderer::DrawAnnotation(TPDFDictionary* annotation) {
  TPdxBox rect, bbox;
  if (!ReadBox(ResolvedEntry(annotation, "Rect"), true, rect)) return;
  TPDFStream* appearance = nullptr;
  TPDFIndRef* reference = nullptr;
  if (!FindAppearance(annotation, appearance, reference)) return;
  if (!ReadBox(ResolvedEntry(appearance->Dictionary, "BBox"), true, bbox)) return;
  if (!EnterNested(appearance)) return;
  SaveGraphicsState();
  ClipToBox(rect.Llx, rect.Lly, rect.Urx, rect.Ury);
  const double sx = bbox.Urx == bbox.Llx ? 1 : (rect.Urx - rect.Llx) / (bbox.Urx - bbox.Llx);
  const double sy = bbox.Ury == bbox.Lly ? 1 : (rect.Ury - rect.Lly) / (bbox.Ury - bbox.Lly);
  struct TPutBack {
    TPDFRenderer& r;
    TPdxMatrix matrix;
    const TPDFObject* appearance;
    ~TPutBack() {
      r.matrix_ = matrix;
      r.LeaveNested(appearance);
    }
  } putBack{*this, matrix_, appearance};
  ConcatOrPrepend({sx, 0, 0, sy, rect.Llx - bbox.Llx * sx, rect.Lly - bbox.Lly * sy});
  FallbackResources = run_->Resources;
  RunContent(*canvas_, appearance, nullptr, reference);
  matrix_ = putBack.matrix;
  RestoreGraphicsState(true);
}

}  // namespace orv::pdx
