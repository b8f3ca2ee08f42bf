#pragma once

#include <string>

#include "ovTypes.h"

// Failures of the byte streams, filters and ciphers. Texts are fixed: callers
// and users see them verbatim. Constructed without arguments, each class
// carries its own text; a raising site may also pass that text itself.
namespace orv::StreamExceptions {

class ExInvalidBuffer : public EPDFProcessor {
 public:
  using EPDFProcessor::EPDFProcessor;
  ExInvalidBuffer() : EPDFProcessor("Invalid Buffer") {}
};

// Not the same type as PDBaseExceptions::ExInvalidStream.
class ExInvalidStream : public EPDFProcessor {
 public:
  using EPDFProcessor::EPDFProcessor;
  ExInvalidStream() : EPDFProcessor("Invalid Stream") {}
};

class ExOutofMemory : public EPDFProcessor {
 public:
  using EPDFProcessor::EPDFProcessor;
  ExOutofMemory() : EPDFProcessor("Out of Memory") {}
};

class ExCompressionError : public EPDFProcessor {
 public:
  // compressorMessage: the compressor's own text, appended after the blank.
  explicit ExCompressionError(const std::string& compressorMessage)
      : EPDFProcessor("Compression error " + compressorMessage) {}
};

class ExInvalidFileID : public EPDFProcessor {
 public:
  using EPDFProcessor::EPDFProcessor;
  ExInvalidFileID() : EPDFProcessor("Invalid File ID in Trailer") {}
};

class ExInvalidKeyLen : public EPDFProcessor {
 public:
  using EPDFProcessor::EPDFProcessor;
  ExInvalidKeyLen() : EPDFProcessor("RC4: Invalid key length") {}
};

}  // namespace orv::StreamExceptions
