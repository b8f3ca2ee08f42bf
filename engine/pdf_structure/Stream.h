#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Streams.h"
#include "ovObject.h"

namespace orv {

class TovBaseStream;

// What produced a stream's bytes: a file window or one of the filters.
// The image code asks the outermost stream of an image (DCT and JBIG2 matter).
enum class TovStreamKind : int32_t {
  File = 0,  // file or memory window
  ASCIIHex = 1,
  ASCII85 = 2,
  LZW = 3,
  RunLength = 4,
  CCITTFax = 5,
  DCT = 6,
  Flate = 7,
  JBIG2 = 8,
  JPX = 9,
  Crypt = 10,
  EndOfData = 11,  // end-of-data stream and embedded stream
};

// A byte source with one byte of look-ahead. The end of the data is never an
// exception: LookChar/GetChar answer -1, counting reads answer fewer bytes.
// Streams are shared through std::shared_ptr: whoever holds one keeps it
// (and the platform stream beneath it) alive. One thread at a time.
class TovStream : public TovObject, public std::enable_shared_from_this<TovStream> {
 public:
  virtual int32_t Write(const uint8_t* buffer, int32_t count) = 0;
  // Next byte 0..255 without consuming it, or -1 at the end.
  virtual int32_t LookChar() = 0;
  // Next byte 0..255, or -1 at the end.
  virtual int32_t GetChar() = 0;
  virtual int64_t GetPos() = 0;
  // The innermost base stream (borrowed).
  virtual TovBaseStream* GetBaseStream() = 0;
  // The stream beneath all filters (borrowed).
  virtual TovStream* GetUnfilteredStream() = 0;
  virtual int32_t GetLength() = 0;
  // Starts reading again at the beginning.
  virtual void Reset() = 0;
  virtual void SetPos(int32_t offset, TSeekOrigin origin) = 0;
  // Reads up to n bytes over the first n characters of text, which must hold
  // at least n characters (ExInvalidBuffer otherwise); bytes not read become 0.
  virtual int32_t ReadString(std::string& text, int32_t n);
  // Reads up to n bytes and writes the bytes read to target.
  virtual int32_t ReadToStream(TovStream& target, int32_t n);
  // Reads up to n bytes into buffer; stops early at the end.
  virtual int32_t ReadBuffer(uint8_t* buffer, int32_t n);
  virtual int32_t WriteString(std::string_view text);
  virtual int32_t WriteChar(uint8_t c);
  virtual int32_t EncodeTo(TovStream& target, int32_t count);
  // The platform stream beneath (borrowed), or nullptr.
  virtual TStream* GetStream();
  // Ends a reading pass.
  virtual void Close();
  // Reads one line into buffer[1..n] (buffer holds n + 1 bytes; buffer[0] is
  // left alone). Stops before LF or CR LF (the LF stays unread); a lone CR is
  // stored as an ordinary byte.
  virtual void GetLine(uint8_t* buffer, int32_t n);
  // Next byte before a filter's predictor stage; -1 for unfiltered streams.
  virtual int32_t GetRawChar();
  virtual TovStreamKind GetKind() = 0;

  // Reads the whole source and writes it here with one Write; count only sizes
  // the first buffer (0: the size of the source's platform stream).
  int32_t CopyFrom(TovStream& source, int32_t count);
};

}  // namespace orv
