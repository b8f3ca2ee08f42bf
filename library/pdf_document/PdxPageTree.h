#pragma once

#include <cstdint>
#include <set>
#include <unordered_map>
#include <vector>

#include "PdxAnnots.h"
#include "PdxPainter.h"
#include "PdxStructure.h"

namespace orv::pdx {

// The pages of one document: the count, the page dictionary of a page
// number (a cache, and a /Kids walk that skips subtrees by /Count) and the
// selection of the current page with its content streams.
class TPDFPageTree {
 public:
  // root may be nullptr (a document without pages); with a root, page 1 is
  // selected.
  explicit TPDFPageTree(TPDFDictionary* root, TPDFExtraObjects* extraObjects = nullptr);

  int32_t CountPages();
  // The page dictionary of page n (1-based), nullptr when it cannot be found.
  TPDFDictionary* GetPage(int32_t n);
  void ActivatePage(int32_t n);
  // The font's dictionary under its resource name in the current page's
  // /Resources /Font.
  void AddFontResource(const TPDFFont& font);
  // Writes the painter's text into the current page's last content stream.
  void FlushPainter();

  int32_t RefNumber = 0;
  int32_t RefGeneration = 0;
  TPDFObject* FoundRef = nullptr;
  TPDFArray* FoundKids = nullptr;
  int32_t ContentCount = 0;
  TPDFStructure* Structure = nullptr;
  TPDFDictionary* Root = nullptr;
  // The document's; borrowed.
  TPDFExtraObjects* ExtraObjects = nullptr;
  int32_t PageNumber = 0;
  TPDFDictionary* FoundParent = nullptr;
  TPDFDictionary* Page = nullptr;
  std::vector<TPDFStream*> Contents;
  bool PageReady = false;
  TPDFPainter Painter{this};
  TPDFAnnots Annotations;
  // Pages found so far, by page number; a map, since /Count comes from the
  // file and may claim far more pages than there are.
  std::unordered_map<int32_t, TPDFDictionary*> PageCache;

 private:
  TPDFDictionary* FindPageInKids(TPDFArray* kids, int32_t& counter, int32_t n, std::set<const TPDFObject*>& path);
  void Found(TPDFArray* kids, TPDFObject* item);
  void PrepareContents();
  // A new empty stream registered as an indirect object; an editable one is
  // marked /LC /zORA.
  TPDFIndRef* NewContentStream(bool editable);
};

}  // namespace orv::pdx
