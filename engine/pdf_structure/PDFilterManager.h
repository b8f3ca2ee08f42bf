#pragma once

#include <memory>
#include <string_view>

#include "ovObject.h"

namespace orv {

class TovStream;
class TovFilterStream;
class TovPDBaseObject;
class TovPDDictionary;
class TovPDStream;

// Turns a stream dictionary's /Filter and /DecodeParms (or /F and /DP) into a
// chain of filter streams over the raw bytes (ISO 32000-1 7.3.8.2). Each
// filter is one row of the table in PDFilterManager.cpp: its names and the
// function that reads its parameters and makes its filter stream.
class TovPDFilterManager : public TovObject {
 public:
  // The stream object over the chain; it takes the dictionary. nullptr when
  // /Filter is unusable (not a name or an array, or absent while parameters
  // are given, or more filters than the engine applies): the dictionary then
  // stays with the caller. Raises PDBaseExceptions::ExInvalidObject without a
  // dictionary and PDBaseExceptions::ExInvalidStream without raw bytes.
  static std::unique_ptr<TovPDStream> CreateStream(std::unique_ptr<TovPDDictionary>& dictionary,
                                                   std::shared_ptr<TovStream> raw);
  // One filter over source. parameters: its parameter dictionary or nullptr
  // (anything else counts as none); dictionary: the stream dictionary or
  // nullptr. An unknown name (names are case-sensitive) gives an end-of-data
  // stream over source.
  static std::shared_ptr<TovFilterStream> CreateFilter(std::string_view name, const TovPDBaseObject* parameters,
                                                       const TovPDDictionary* dictionary,
                                                       std::shared_ptr<TovStream> source);
};

}  // namespace orv
