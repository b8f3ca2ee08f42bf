#pragma once

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace orv {

// An allocator whose resize leaves new elements default-initialised (bytes
// unset): for buffers the caller then writes whole, where clearing them
// first is one more pass over a picture-sized block. Such blocks are fresh
// memory the system maps at first touch, a fault each page: from 2 MiB on
// they ask for huge pages (one fault each 2 MiB where the system grants them).
template <class T, class Base = std::allocator<T>>
class TUnsetAllocator : public Base {
 public:
  static constexpr size_t kHugePage = size_t{2} << 20;
  template <class U>
  struct rebind {
    using other = TUnsetAllocator<U, typename std::allocator_traits<Base>::template rebind_alloc<U>>;
  };
  using Base::Base;

  T* allocate(size_t n) {
    const size_t bytes = n * sizeof(T);
    if (bytes < kHugePage) return Base::allocate(n);
    const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* block = std::aligned_alloc(kHugePage, rounded);
    if (block == nullptr) throw std::bad_alloc();
    madvise(block, rounded, MADV_HUGEPAGE);
    return static_cast<T*>(block);
  }
  void deallocate(T* block, size_t n) {
    if (n * sizeof(T) < kHugePage) return Base::deallocate(block, n);
    std::free(block);
  }

  template <class U>
  void construct(U* at) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(at)) U;
  }
  template <class U, class... Args>
  void construct(U* at, Args&&... args) {
    std::allocator_traits<Base>::construct(static_cast<Base&>(*this), at, std::forward<Args>(args)...);
  }
};

// Bytes that resize() leaves unset.
using TRawBytes = std::vector<uint8_t, TUnsetAllocator<uint8_t>>;

}  // namespace orv
