/*
 * Resolves page numbers to page dictionaries and prepares the selected page for drawing. GetPage
 * tries a direct index into the root /Kids or else walks the tree, caches the result and leaves
 * the page's slot in FoundKids, FoundRef, RefNumber, RefGeneration and FoundParent. ActivatePage
 * sets Page and PageNumber, loads the annotations and calls PrepareContents. PrepareContents makes
 * the last content stream an editable one and loads its text into the painter, whose OnChange
 * writes the text back through FlushPainter.
 */
#include "PdxPageTree.h"

#include "Limits.h"
#include "PdxFont.h"

namespace orv::pdx {

namespace {

constexpr std::string_view kEditableMark = "zORA";
// A marked last content stream is reused for new drawing only while small.
constexpr size_t kMaxReusedContent = 500'000;

bool HasType(const TPDFDictionary* dictionary, std::string_view type) {
  auto* name = dictionary ? PdxCast<TPDFName>(dictionary->GetValue("Type", true)) : nullptr;
  return name && name->Value == type;
}

// Producers leave /Type out of tree nodes and pages: a node with /Kids is a
// tree node, a leaf without a type is a page.
bool IsTreeNode(const TPDFDictionary* node) {
  // Example: /Type /Pages is a node, and so is a dictionary with no /Type and a /Kids array; /Type
  // /Page is never a node, even with /Kids.
  return HasType(node, "Pages") || (!HasType(node, "Page") && PdxCast<TPDFArray>(node->GetValue("Kids", true)));
}

bool IsPage(const TPDFDictionary* node) {
  // A dictionary with some other /Type is never a page, and is a tree node only when it has a
  // /Kids array.
  return HasType(node, "Page") || (!node->GetValue("Type", true) && !IsTreeNode(node));
}

}  // namespace

TPDFPageTree::TPDFPageTree(TPDFDictionary* root, TPDFExtraObjects* extraObjects)
    : Root(root), ExtraObjects(extraObjects) {
  // Set before the early return, so even a tree without a root has its painter wired to
  // FlushPainter, which does nothing while PageReady is false.
  Painter.OnChange = [this](TPDFPainter&) { FlushPainter(); };
  Annotations.PageTree = this;
  if (!root) return;
  Structure = root->Owner;
  Painter.PrecisionDigits = Structure->PrecisionDigits;
  ActivatePage(1);
}

int32_t TPDFPageTree::CountPages() {
  auto* count = Root ? PdxCast<TPDFNumeric>(Root->GetValue("Count", true)) : nullptr;
  const int32_t pages = count ? count->GetInteger() : 0;
  return pages < 0 ? 0 : pages;
}

void TPDFPageTree::Found(TPDFArray* kids, TPDFObject* item) {
  FoundKids = kids;
  FoundRef = item;
  if (auto* ref = PdxCast<TPDFIndRef>(item)) {
    RefNumber = ref->RefNumber;
    RefGeneration = ref->RefGeneration;
  }
}

TPDFDictionary* TPDFPageTree::GetPage(int32_t n) {
  if (n < 1 || n > CountPages()) return nullptr;
  FoundParent = Root;
  auto* kids = PdxCast<TPDFArray>(Root->GetValue("Kids", true));
  if (!kids) return nullptr;
  TPDFDictionary* page = nullptr;
  // When the root's /Kids holds exactly /Count entries, each kid is taken as one page and item n-1
  // is tried directly; if that item is not a page, the full walk below runs.
  if (kids->GetCount() == CountPages()) {
    TPDFObject* item = kids->GetItem(n - 1);
    Found(kids, item);
    auto* ref = PdxCast<TPDFIndRef>(item);
    auto* candidate = PdxCast<TPDFDictionary>(ref ? ref->ResolveIndRef() : item);
    if (candidate && IsPage(candidate)) page = candidate;
  }
  if (!page) {
    int32_t counter = 0;
    std::set<const TPDFObject*> path = {Root};
    page = FindPageInKids(kids, counter, n, path);
  }
  // A failed lookup is cached as nullptr too; ActivatePage treats such an entry as a miss and
  // calls GetPage again.
  PageCache[n] = page;
  return page;
}

// Walks /Kids, skipping each subtree whose /Count lies wholly before page n.
// A node already on the path (a /Kids loop) is skipped, and the depth is
// bounded, so a damaged tree ends.
TPDFDictionary* TPDFPageTree::FindPageInKids(TPDFArray* kids, int32_t& counter, int32_t n,
                                             std::set<const TPDFObject*>& path) {
  if (path.size() > static_cast<size_t>(limits::kMaxPageTreeDepth)) return nullptr;
  for (int32_t i = 0; i < kids->GetCount(); ++i) {
    auto* ref = PdxCast<TPDFIndRef>(kids->GetItem(i));
    // Only indirect references are followed; a direct dictionary in /Kids is never visited.
    if (!ref) continue;
    Found(kids, ref);
    auto* node = PdxCast<TPDFDictionary>(ref->ResolveIndRef());
    if (!node || path.count(node)) continue;
    if (IsTreeNode(node)) {
      auto* count = PdxCast<TPDFNumeric>(node->GetValue("Count", true));
      // int64 so that a huge /Count plus counter cannot overflow. Example: n = 5 with kids A
      // (/Count 3) and B (/Count 4): A gives last 3 < 5, so counter becomes 3; B gives last 7, so
      // the walk enters B and counts its pages 4 and 5. A node without /Count adds 0 and, since
      // counter is below n here, is passed over.
      const int64_t last = int64_t{count ? count->GetInteger() : 0} + counter;
      if (last < n) {
        counter = static_cast<int32_t>(last);
        continue;
      }
      auto* inner = PdxCast<TPDFArray>(node->GetValue("Kids", true));
      if (!inner) continue;
      FoundParent = node;
      path.insert(node);
      TPDFDictionary* page = FindPageInKids(inner, counter, n, path);
      path.erase(node);
      // Once a subtree is entered its result is final: a nullptr from it is returned without
      // trying later siblings.
      return page;
    }
    if (IsPage(node) && ++counter == n) return node;
  }
  return nullptr;
}

void TPDFPageTree::ActivatePage(int32_t n) {
  // An out-of-range n keeps the current page number; before any page is active that is 0, which
  // GetPage rejects.
  if (n < 1 || n > CountPages()) n = PageNumber;
  // Cleared first, so FlushPainter writes nothing when no page is found or while the contents are
  // rebuilt.
  PageReady = false;
  const auto cached = PageCache.find(n);
  TPDFDictionary* page = cached != PageCache.end() && cached->second ? cached->second : GetPage(n);
  if (!page) return;
  Page = page;
  PageNumber = n;
  Contents.clear();
  if (auto* annots = PdxCast<TPDFArray>(page->GetValue("Annots", true)))
    Annotations.SetSource(annots);
  else
    Annotations.Reset();
  PrepareContents();
}

void TPDFPageTree::AddFontResource(const TPDFFont& font) {
  if (!Page || !font.IndRef) return;
  auto* resources = PdxCast<TPDFDictionary>(Page->GetValue("Resources", true));
  if (!resources) {
    resources = Structure->NewDictionary();
    Page->SetValue("Resources", resources);
  }
  auto* fonts = PdxCast<TPDFDictionary>(resources->GetValue("Font", true));
  if (!fonts) {
    fonts = Structure->NewDictionary();
    resources->SetValue("Font", fonts);
  }
  fonts->SetValue(font.ResourceName, Structure->NewIndRef(font.IndRef->RefNumber, font.IndRef->RefGeneration));
}

void TPDFPageTree::FlushPainter() {
  if (PageReady && !Contents.empty()) Contents.back()->SetData(Painter.GetText(), false);
}

TPDFIndRef* TPDFPageTree::NewContentStream(bool editable) {
  TPDFStream* stream = Structure->NewStream("", false);
  if (editable) stream->Dictionary->SetValue("LC", Structure->NewName(kEditableMark));
  int32_t number = 0;
  int32_t generation = 0;
  if (Structure->OnNewIndirectObject) Structure->OnNewIndirectObject(this, number, generation, stream);
  return Structure->NewIndRef(number, generation);
}

// Every content stream of the page, ending in one editable stream (marked
// /LC /zORA) that later drawing appends to; at most one is ever added.
void TPDFPageTree::PrepareContents() {
  TPDFObject* contents = Page->GetValue("Contents");
  if (!contents) {
    Page->SetValue("Contents", Structure->NewArrayOf({NewContentStream(true)}));
  } else if (auto* ref = PdxCast<TPDFIndRef>(contents)) {
    // A reference to one stream is wrapped in an array so that a stream can be appended; a
    // reference to an array is kept as it is.
    if (!PdxCast<TPDFArray>(ref->ResolveIndRef())) Page->SetValue("Contents", Structure->NewArrayOf({ref}));
  }
  auto* list = PdxCast<TPDFArray>(Page->GetValue("Contents", true));
  if (!list) return;
  TPDFObject* lastItem = list->GetItem(list->GetCount() - 1);
  auto* lastRef = PdxCast<TPDFIndRef>(lastItem);
  auto* last = PdxCast<TPDFStream>(lastRef ? lastRef->ResolveIndRef() : lastItem);
  auto* mark = last ? PdxCast<TPDFName>(last->Dictionary->GetValue("LC")) : nullptr;
  // A new editable stream is appended when the last one lacks the mark or holds more than
  // kMaxReusedContent bytes.
  if (!mark || mark->Value != kEditableMark || last->Data.size() > kMaxReusedContent) list->Add(NewContentStream(true));
  for (int32_t i = 0; i < list->GetCount(); ++i) {
    TPDFObject* item = list->GetItem(i);
    auto* itemRef = PdxCast<TPDFIndRef>(item);
    auto* stream = PdxCast<TPDFStream>(itemRef ? itemRef->ResolveIndRef() : item);
    if (!stream) {
      // An entry that does not resolve to a stream is replaced by an empty unmarked stream, so
      // Contents holds one stream per entry.
      TPDFIndRef* replacement = NewContentStream(false);
      list->SetItem(i, replacement);
      stream = PdxCast<TPDFStream>(replacement->ResolveIndRef());
    }
    if (stream) Contents.push_back(stream);
  }
  Painter.PrecisionDigits = Structure->PrecisionDigits;
  // OnChange is detached during Reset, whose NotifyChange would otherwise flush an empty text into
  // the last stream.
  Painter.OnChange = nullptr;
  Painter.Reset();
  Painter.OnChange = [this](TPDFPainter&) { FlushPainter(); };
  // The painter starts from the editable stream's decoded text, so new operators are appended
  // after it.
  if (!Contents.empty()) Painter.SetText(Contents.back()->DecodeStreamData());
  ContentCount = static_cast<int32_t>(Contents.size());
  PageReady = true;
}

}  // namespace orv::pdx
