// Blend modes: which mode a graphics state names, and whether a page uses one.
#include <optional>
#include <string_view>

#include "Limits.h"
#include "PdxRenderer.h"

namespace orv::pdx {

// ISO 32000-1 11.6.3: a name, or an array of names of which the first one
// known is taken; a mode unknown (the non-separable ones among them) is
// Normal.
TPdxBlendMode TPDFRenderer::BlendModeOf(TPDFObject* value) {
  std::optional<TPdxBlendMode> mode;
  if (auto* name = PdxCast<TPDFName>(value)) mode = BlendModeNamed(name->Value);
  auto* names = PdxCast<TPDFArray>(value);
  for (int32_t i = 0; names && !mode && i < names->GetCount(); ++i) {
    if (auto* item = PdxCast<TPDFName>(ResolveObject(names->GetItem(i)))) mode = BlendModeNamed(item->Value);
  }
  return mode.value_or(TPdxBlendMode::Normal);
}

// The page's resources and those of its annotations' appearances; only a
// page that may blend pays for the clear backdrop.
bool TPDFRenderer::PageBlends() {
  std::set<const TPDFObject*> seen;
  if (ResourcesBlend(ContentResources(Page, false), seen, 0)) return true;
  auto* annots = PdxCast<TPDFArray>(ResolvedEntry(Page, "Annots"));
  for (int32_t i = 0; annots && i < annots->GetCount(); ++i) {
    auto* annotation = PdxCast<TPDFDictionary>(ResolveObject(annots->GetItem(i)));
    TPDFStream* appearance = nullptr;
    TPDFIndRef* reference = nullptr;
    if (annotation && FindAppearance(annotation, appearance, reference) &&
        ResourcesBlend(PdxCast<TPDFDictionary>(ResolvedEntry(appearance->Dictionary, "Resources")), seen, 0))
      return true;
  }
  return false;
}

// The graphics states of the resources, and of the forms and Type 3 glyphs
// they draw, as deep as forms are drawn; each dictionary is looked at once.
bool TPDFRenderer::ResourcesBlend(TPDFDictionary* resources, std::set<const TPDFObject*>& seen, int depth) {
  if (!resources || depth > limits::kMaxXObjectDepth || !seen.insert(resources).second) return false;
  if (auto* states = PdxCast<TPDFDictionary>(ResolvedEntry(resources, "ExtGState"))) {
    for (const TPDFDictionaryEntry& entry : states->Pairs) {
      auto* state = PdxCast<TPDFDictionary>(ResolveObject(entry.Value));
      if (state && BlendModeOf(ResolvedEntry(state, "BM")) != TPdxBlendMode::Normal) return true;
    }
  }
  for (const std::string_view category : {"XObject", "Font"}) {
    auto* entries = PdxCast<TPDFDictionary>(ResolvedEntry(resources, category));
    for (size_t i = 0; entries && i < entries->Pairs.size(); ++i) {
      TPDFDictionary* drawn = DictionaryOf(ResolveObject(entries->Pairs[i].Value));
      auto* inner = drawn ? PdxCast<TPDFDictionary>(ResolvedEntry(drawn, "Resources")) : nullptr;
      if (ResourcesBlend(inner, seen, depth + 1)) return true;
    }
  }
  return false;
}

}  // namespace orv::pdx
