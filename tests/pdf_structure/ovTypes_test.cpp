/*
 * Checks the engine's exception classes from StreamExceptions, PDBaseExceptions and
 * PDModelException. Each one thrown carries its fixed message and is caught as EPDFProcessor. A
 * platform EConvertError is not caught that way. The two ExInvalidStream classes share a message
 * but stay separate types.
 */
#include "ovTypes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Exception.h"
#include "PDBaseExceptions.h"
#include "PDModelException.h"
#include "StreamExceptions.h"

namespace orv {
namespace {

// Pairs a lambda that throws with the message the caught exception must report.
struct Raise {
  std::function<void()> raise;
  std::string message;
};

TEST(EngineExceptions, EveryClassCarriesItsTextAndIsCaughtAsEPDFProcessor) {
  namespace SE = StreamExceptions;
  namespace BE = PDBaseExceptions;
  namespace ME = PDModelException;
  const std::vector<Raise> cases = {
      {[] { throw SE::ExInvalidBuffer(); }, "Invalid Buffer"},
      {[] { throw SE::ExInvalidStream(); }, "Invalid Stream"},
      {[] { throw SE::ExOutofMemory(); }, "Out of Memory"},
      {[] { throw SE::ExCompressionError("buffer error"); }, "Compression error buffer error"},
      {[] { throw SE::ExInvalidFileID(); }, "Invalid File ID in Trailer"},
      {[] { throw SE::ExInvalidKeyLen(); }, "RC4: Invalid key length"},
      {[] { throw BE::ExFileNotFound(); }, "File Not Found"},
      {[] { throw BE::ExInvalidStream(); }, "Invalid Stream"},
      {[] { throw BE::ExFileOpenError(); }, "File Open error"},
      {[] { throw BE::ExInvalidObject(); }, "Invalid Object"},
      {[] { throw BE::ExInvalidPassword(); }, "Invalid password"},
      {[] { throw BE::ExStartXrefNotFound(); }, "startxref not found"},
      {[] { throw BE::ExBadRootObj(); }, "Catalog not found"},
      {[] { throw BE::ExNoPageTreeObj(); }, "No Page Entry in Catalog"},
      {[] { throw BE::ExInvalidPDFFile(); }, "Invalid PDF Document"},
      {[] { throw BE::ExImproperCrossRefTableOrStream(); }, "Improper Cross reference Table or Stream"},
      {[] { throw ME::ExPasswordRequired(); }, "Encrypted PDF: Password required for loading"},
      {[] { throw ME::ExBadPage(); }, "Bad Page object"},
  };
  for (const Raise& c : cases) {
    try {
      c.raise();
      // Reached only if the lambda returned without throwing.
      ADD_FAILURE() << "nothing raised for " << c.message;
    } catch (const EPDFProcessor& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

TEST(EngineExceptions, PlatformFailuresAreNotEPDFProcessor) {
  bool caughtAsEngine = false;
  try {
    // The inner handler must let EConvertError pass. The outer TException handler then takes it,
    // so the test can go on.
    try {
      throw EConvertError("'x' is not a valid integer value");
    } catch (const EPDFProcessor&) {
      caughtAsEngine = true;
    }
  } catch (const TException&) {
  }
  EXPECT_FALSE(caughtAsEngine);
}

TEST(EngineExceptions, TheTwoInvalidStreamClassesAreDistinct) {
  // Each lambda tries the other class first. If the two types matched or one derived from the
  // other, that first handler would catch and return the wrong label.
  auto streamOne = [] {
    try {
      throw StreamExceptions::ExInvalidStream();
    } catch (const PDBaseExceptions::ExInvalidStream&) {
      return "base";
    } catch (const StreamExceptions::ExInvalidStream&) {
      return "stream";
    }
  };
  auto baseOne = [] {
    try {
      throw PDBaseExceptions::ExInvalidStream();
    } catch (const StreamExceptions::ExInvalidStream&) {
      return "stream";
    } catch (const PDBaseExceptions::ExInvalidStream&) {
      return "base";
    }
  };
  EXPECT_STREQ(streamOne(), "stream");
  EXPECT_STREQ(baseOne(), "base");
}

}  // namespace
}  // namespace orv
