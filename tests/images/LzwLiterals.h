#pragma once

#include <string>
#include <string_view>

namespace orvtest {

// LZW made of literal codes only, 9 bits each, with a clear code before the
// table would widen the codes.
std::string LzwLiterals(std::string_view data);

}  // namespace orvtest
