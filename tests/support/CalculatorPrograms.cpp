#include "CalculatorPrograms.h"

namespace orvtest {

std::string LongCalculatorProgram(size_t bytes, const std::string& body) {
  std::string program = "{ ";
  while (program.size() + body.size() + 2 < bytes) program += "0 pop ";
  return program + body + " }";
}

}  // namespace orvtest
