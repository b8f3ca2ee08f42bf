/*
 * Declares the exception types of the PDF object model, each deriving from EPDFProcessor, together
 * with their default message texts. Built with no arguments, a class takes its message from the
 * matching kS constant. Each class also inherits EPDFProcessor's constructors, so it can be built
 * with whatever arguments those accept.
 */
#pragma once

#include "ovTypes.h"

// Failures of the object model, the file structure and the security handler.
namespace orv::PDBaseExceptions {

// The texts of this unit, kept together so that they can be translated.
inline constexpr const char* kSFileNotFound = "File Not Found";
inline constexpr const char* kSInvalidStream = "Invalid Stream";
inline constexpr const char* kSFileOpenError = "File Open error";
inline constexpr const char* kSInvalidObject = "Invalid Object";
inline constexpr const char* kSInvalidPassword = "Invalid password";
inline constexpr const char* kSStartXrefNotFound = "startxref not found";
inline constexpr const char* kSBadRootObj = "Catalog not found";
inline constexpr const char* kSNoPageTreeObj = "No Page Entry in Catalog";
inline constexpr const char* kSInvalidPDFFile = "Invalid PDF Document";
inline constexpr const char* kSImproperCrossRefTableOrStream = "Improper Cross reference Table or Stream";

class ExFileNotFound : public EPDFProcessor {
 public:
  using EPDFProcessor::EPDFProcessor;
  ExFileNotFound() : EPDFProcessor(kSFileNotFound) {}
};

// Not the same type as StreamExceptions::ExInvalidStream.
class ExInvalidStream : public EPDFProcessor {
 public:
  using EPDFProcessor::EPDFProcessor;
  // Raised by TovPDBaseObject::WriteFramed when the output stream is missing.
  ExInvalidStream() : EPDFProcessor(kSInvalidStream) {}
};

class ExFileOpenError : public EPDFProcessor {
 public:
  using EPDFProcessor::EPDFProcessor;
  ExFileOpenError() : EPDFProcessor(kSFileOpenError) {}
};

class ExInvalidObject : public EPDFProcessor {
 public:
  using EPDFProcessor::EPDFProcessor;
  // Raised by TovPDCollection::Add for a null object or for one with a negative object number.
  ExInvalidObject() : EPDFProcessor(kSInvalidObject) {}
};

class ExInvalidPassword : public EPDFProcessor {
 public:
  using EPDFProcessor::EPDFProcessor;
  // Raised by TovPDBaseDoc's password check when authentication fails.
  ExInvalidPassword() : EPDFProcessor(kSInvalidPassword) {}
};

class ExStartXrefNotFound : public EPDFProcessor {
 public:
  using EPDFProcessor::EPDFProcessor;
  ExStartXrefNotFound() : EPDFProcessor(kSStartXrefNotFound) {}
};

class ExBadRootObj : public EPDFProcessor {
 public:
  using EPDFProcessor::EPDFProcessor;
  // Raised by TovPDBaseDoc::GetRoot when the trailer's /Root is missing or is not a dictionary.
  ExBadRootObj() : EPDFProcessor(kSBadRootObj) {}
};

class ExNoPageTreeObj : public EPDFProcessor {
 public:
  using EPDFProcessor::EPDFProcessor;
  // Raised by TovPDBaseDoc::GetRoot when the catalog has no raw /Pages value.
  ExNoPageTreeObj() : EPDFProcessor(kSNoPageTreeObj) {}
};

class ExInvalidPDFFile : public EPDFProcessor {
 public:
  using EPDFProcessor::EPDFProcessor;
  ExInvalidPDFFile() : EPDFProcessor(kSInvalidPDFFile) {}
};

class ExImproperCrossRefTableOrStream : public EPDFProcessor {
 public:
  using EPDFProcessor::EPDFProcessor;
  ExImproperCrossRefTableOrStream() : EPDFProcessor(kSImproperCrossRefTableOrStream) {}
};

}  // namespace orv::PDBaseExceptions
