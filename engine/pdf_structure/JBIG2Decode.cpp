#include "JBIG2Decode.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "CheckedMath.h"
#include "Limits.h"

// jbig2.h uses the fixed-width types without including their header.
#include <jbig2.h>

namespace orv {

namespace {

// jbig2dec reports warnings and errors here; decoding failures show as a
// missing or partial page, so nothing needs to be kept.
void SilentError(void*, const char*, Jbig2Severity, uint32_t) {}

struct TContextFree {
  void operator()(Jbig2Ctx* context) const { jbig2_ctx_free(context); }
};
struct TGlobalFree {
  void operator()(Jbig2GlobalCtx* context) const { jbig2_global_ctx_free(context); }
};
using TContext = std::unique_ptr<Jbig2Ctx, TContextFree>;
using TGlobalContext = std::unique_ptr<Jbig2GlobalCtx, TGlobalFree>;

// jbig2dec's allocations, refused once together they would hold more than
// the budget: jbig2dec answers a refused allocation by failing the segment,
// where a page of gigabytes claimed by a few bytes would be allocated first.
// Each block keeps its size in front, for free and realloc to give back.
struct TBudgetAllocator {
  Jbig2Allocator functions;  // first: jbig2dec hands this member back
  uint64_t left;
};

constexpr size_t kBlockHeader = alignof(std::max_align_t);

TBudgetAllocator& BudgetOf(Jbig2Allocator* allocator) { return *reinterpret_cast<TBudgetAllocator*>(allocator); }

size_t BlockSize(const unsigned char* block) {
  size_t size;
  std::memcpy(&size, block, sizeof size);
  return size;
}

// A block of size bytes in place of block (a new one when nullptr) within
// the budget, which holds oldSize bytes of it; nullptr when refused.
void* Place(Jbig2Allocator* allocator, unsigned char* block, size_t oldSize, size_t size) {
  TBudgetAllocator& budget = BudgetOf(allocator);
  if (size > SIZE_MAX - kBlockHeader || (size > oldSize && size - oldSize > budget.left)) return nullptr;
  auto* placed = static_cast<unsigned char*>(std::realloc(block, size + kBlockHeader));
  if (placed == nullptr) return nullptr;
  budget.left = budget.left + oldSize - size;
  std::memcpy(placed, &size, sizeof size);
  return placed + kBlockHeader;
}

void* Allocate(Jbig2Allocator* allocator, size_t size) { return Place(allocator, nullptr, 0, size); }

void* Reallocate(Jbig2Allocator* allocator, void* p, size_t size) {
  if (p == nullptr) return Allocate(allocator, size);
  unsigned char* block = static_cast<unsigned char*>(p) - kBlockHeader;
  return Place(allocator, block, BlockSize(block), size);
}

void Free(Jbig2Allocator* allocator, void* p) {
  if (p == nullptr) return;
  unsigned char* block = static_cast<unsigned char*>(p) - kBlockHeader;
  BudgetOf(allocator).left += BlockSize(block);
  std::free(block);
}

TContext NewContext(Jbig2GlobalCtx* globals, TBudgetAllocator& allocator) {
  return TContext(jbig2_ctx_new(&allocator.functions, JBIG2_OPTIONS_EMBEDDED, globals, SilentError, nullptr));
}

// Feeds the data in pieces of 4096 bytes until it ends or jbig2dec fails.
void Feed(Jbig2Ctx* context, std::span<const uint8_t> data) {
  constexpr size_t kPiece = 4096;
  for (size_t offset = 0; offset < data.size(); offset += kPiece) {
    const size_t size = std::min(kPiece, data.size() - offset);
    if (jbig2_data_in(context, data.data() + offset, size) < 0) return;
  }
}

// The first finished page as a bitmap; the page images are handed back.
std::optional<TovMonoBitmap> TakePage(Jbig2Ctx* context, bool polarity) {
  Jbig2Image* image = jbig2_page_out(context);
  if (image == nullptr) return std::nullopt;
  std::optional<TovMonoBitmap> bitmap;
  const auto pixels = CheckedMul(image->width, image->height);
  if (image->width > 0 && image->height > 0 && pixels && *pixels <= limits::kMaxImagePixels) {
    TovMonoBitmap page;
    page.width = static_cast<int32_t>(image->width);
    page.height = static_cast<int32_t>(image->height);
    page.rowBytes = (page.width + 7) / 8;
    page.bits.resize(static_cast<size_t>(page.rowBytes) * static_cast<size_t>(page.height));
    const uint8_t padMask = static_cast<uint8_t>(0xFF00u >> (page.width % 8 == 0 ? 8 : page.width % 8));
    for (int32_t y = 0; y < page.height; ++y) {
      uint8_t* row = &page.bits[static_cast<size_t>(y) * page.rowBytes];
      std::copy_n(image->data + static_cast<size_t>(y) * image->stride, page.rowBytes, row);
      row[page.rowBytes - 1] &= padMask;
    }
    page.palette = polarity ? std::array<uint8_t, 2>{255, 0} : std::array<uint8_t, 2>{0, 255};
    bitmap = std::move(page);
  }
  do {
    jbig2_release_page(context, image);
  } while ((image = jbig2_page_out(context)) != nullptr);
  return bitmap;
}

}  // namespace

std::optional<TovMonoBitmap> TovJBIG2Decode::Decode(std::span<const uint8_t> page, bool polarity) {
  return Run(page, nullptr, polarity);
}

std::optional<TovMonoBitmap> TovJBIG2Decode::DecodeWithGlobals(std::span<const uint8_t> page,
                                                               std::span<const uint8_t> globals, bool polarity) {
  return Run(page, &globals, polarity);
}

std::optional<TovMonoBitmap> TovJBIG2Decode::Run(std::span<const uint8_t> page,
                                                 const std::span<const uint8_t>* globals, bool polarity) {
  width_ = 0;
  height_ = 0;
  // Outlives the contexts below, which free their blocks through it.
  TBudgetAllocator allocator{{Allocate, Free, Reallocate}, maxHeldBytes_};
  TGlobalContext globalContext;
  if (globals != nullptr) {
    TContext reader = NewContext(nullptr, allocator);
    if (!reader) return std::nullopt;
    Feed(reader.get(), *globals);
    // The global context takes the reading context over.
    globalContext.reset(jbig2_make_global_ctx(reader.release()));
  }
  std::optional<TovMonoBitmap> bitmap;
  {
    TContext context = NewContext(globalContext.get(), allocator);
    if (!context) return std::nullopt;
    Feed(context.get(), page);
    jbig2_complete_page(context.get());
    bitmap = TakePage(context.get(), polarity);
  }
  if (bitmap) {
    width_ = bitmap->width;
    height_ = bitmap->height;
  }
  return bitmap;
}

}  // namespace orv
