#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace orv {

// An allocator whose resize leaves new elements default-initialised (bytes
// unset): for buffers the caller then writes whole, where clearing them
// first is one more pass over a picture-sized block.
template <class T, class Base = std::allocator<T>>
class TUnsetAllocator : public Base {
 public:
  template <class U>
  struct rebind {
    using other = TUnsetAllocator<U, typename std::allocator_traits<Base>::template rebind_alloc<U>>;
  };
  using Base::Base;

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
