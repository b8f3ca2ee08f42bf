// Every sample converts silently (CorpusConversion.h); that LibreOffice
// opens every result is checked in CorpusConversion_peer_test.cpp, the
// fidelity thresholds on the files that reach them in
// QuenzorEngine_peer_test.cpp.
#include <gtest/gtest.h>

#include "CorpusConversion.h"
#include "TestPaths.h"

namespace {

TEST(CorpusConversion, EverySampleConvertsSilently) {
  if (orvtest::CorpusFiles().empty()) GTEST_SKIP() << "no sample files";
  orvtest::ConvertCorpus(orvtest::ScratchDir());
}

}  // namespace
