#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "PDElement.h"

namespace orv {

class TovPDContentStream;
class TovPDExportDevice;
class TovPDPage;
class TovPDRect;
class TovPDState;

// A page's /Contents (a stream or an array of streams) run as one content
// stream: the state, the save stack and pending operands carry from one piece
// to the next (ISO 32000-1, 7.8.2). Tokens split between pieces are not joined.
class TovPDContents : public TovPDElement {
 public:
  // contents: the resolved /Contents value (borrowed); page may be nullptr
  // (then no annotations are drawn).
  TovPDContents(TovPDDocument* document, TovPDBaseObject* contents, TovPDPage* page);
  ~TovPDContents() override;

  int32_t GetContentStreamCount();
  // The interpreter of a piece, or nullptr outside the list.
  TovPDContentStream* GetContentStream(int32_t index);

  // StartPage, every piece in order, the widget appearances (when
  // renderAnnotations), EndPage. pageRect: the page box of the rendering; a
  // rectangle whose values were set (not read from the file) clips the page.
  void Render(TovPDExportDevice* device, int32_t pageNumber, double resolutionX, double resolutionY,
              int32_t rotation, const TovPDRect* subRect, const TovPDRect* pageRect, bool renderAnnotations);

 private:
  void Build();
  void RenderAnnotations(TovPDExportDevice& device, const TovPDState& pageState);

  std::vector<std::unique_ptr<TovPDContentStream>> streams_;
  bool built_ = false;
};

}  // namespace orv
