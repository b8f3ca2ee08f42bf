#pragma once

#include <string>

namespace orv {

// Document information handed to the output format; copy to assign.
struct TovDocInfo {
  std::u16string Creator;
  std::u16string Title;
  std::u16string Keywords;
  std::u16string Author;
  std::u16string Subject;
};

}  // namespace orv
