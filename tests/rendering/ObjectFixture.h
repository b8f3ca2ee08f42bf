#pragma once

#include <map>
#include <memory>
#include <string_view>

#include "PdxFunctions.h"
#include "PdxStructure.h"

namespace orvtest {

// PDF objects made from text in one structure; numbered objects are what
// references such as "1 0 R" resolve to.
class ObjectFixture {
 public:
  ObjectFixture();
  orv::pdx::TPDFObject* Parse(std::string_view text);
  // A stream with the dictionary text and the data, unencoded.
  orv::pdx::TPDFStream* Stream(std::string_view dictionary, std::string_view data);
  void Define(int number, orv::pdx::TPDFObject* object) { objects_[number] = object; }
  // A function from a dictionary text, or a stream when data is given.
  std::unique_ptr<orv::pdx::TPDFFunction> Function(std::string_view dictionary, std::string_view data = {});
  // A calculator function with that many inputs and outputs (their ranges are not applied).
  std::unique_ptr<orv::pdx::TPDFFunction> Calculator(int inputs, int outputs, std::string_view program);

  orv::pdx::TPDFStructure structure;

 private:
  std::map<int, orv::pdx::TPDFObject*> objects_;
};

}  // namespace orvtest
