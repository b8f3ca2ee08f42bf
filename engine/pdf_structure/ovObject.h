#pragma once

namespace orv {

// Root of every class of the PDF reader: streams, objects, stores, lexer,
// parser and document classes.
class TovObject {
 public:
  TovObject() = default;
  TovObject(const TovObject&) = default;
  TovObject& operator=(const TovObject&) = default;
  virtual ~TovObject() = default;
};

}  // namespace orv
