#pragma once

#include <stdexcept>
#include <string>

namespace orv {

// Base of every exception the engines and the platform raise: one message text.
class TException : public std::runtime_error {
 public:
  explicit TException(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};

// Raised when data cannot be decoded or encoded: damaged, of a variant not
// supported, or inconsistent. A reader that tolerates damage catches it,
// keeps its fallback and counts the damage in the document's report.
class EDecodeError : public TException {
 public:
  using TException::TException;
};

// Data within its format but past a bound of Limits.h: a size past a budget,
// counts past the data, data cut short.
class EDecodeLimit : public EDecodeError {
 public:
  using EDecodeError::EDecodeError;
};

// Raised by integer conversion of text that is not an integer.
class EConvertError : public TException {
 public:
  using TException::TException;
};

// Raised by list accesses outside the list.
class EListError : public TException {
 public:
  using TException::TException;
};

}  // namespace orv

namespace orv {

// Raised when a stream cannot read, write or seek its medium.
class EStreamError : public TException {
 public:
  using TException::TException;
};

// Raised when a file stream cannot open its file.
class EFOpenError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

}  // namespace orv
