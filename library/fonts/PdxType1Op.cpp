/*
 * Renders one outline operation as its kind's name, followed by its arguments in parentheses and
 * separated by commas when it has any.
 */
#include "PdxType1Op.h"

#include "PdxExtra.h"

namespace orv::pdx {

std::string TType1Op::Text() const {
  static constexpr const char* kNames[] = {"hsbw",     "sbw",    "rmoveto",   "rlineto", "rrcurveto", "flex", "t2flex",
                                           "setcurrentpoint", "closepath", "endchar", "seac", "hint"};
  // kNames follows TType1OpKind's order, so each kind's value indexes its own name; a new kind
  // needs its name at the same position.
  std::string out = kNames[static_cast<size_t>(Kind)];
  if (Args.empty()) return out;
  out += '(';
  for (size_t i = 0; i < Args.size(); ++i) out += (i ? "," : "") + FormatPDFNumber(Args[i], 6);
  return out + ')';
}

}  // namespace orv::pdx
