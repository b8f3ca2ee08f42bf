#pragma once

#include <cstddef>

namespace orvtest {

// Bytes the process's heap hands out now (the sanitizer's allocator in a
// sanitizer build): what a drawing holds at one moment, compared with a
// figure taken before it, shows copies that grow with the input.
size_t HeapInUse();

}  // namespace orvtest
