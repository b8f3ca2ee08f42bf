/*
 * Tests how TovPDFilterManager turns a stream dictionary and a raw byte source into a decoding
 * stream. Filter (or F) picks the chain of decoders and DecodeParms (or DP) supplies their
 * parameters. The tests cover which entries win, when parameters are matched to a filter, when no
 * stream object is made, the limit on the number of filters, and the decode budget a chain shares.
 * Helpers parse dictionary text with the object parser, hex-encode bytes and build ASCII85 data.
 * The fuzz target is then compiled in under another name so that its stored inputs replay as a
 * test.
 */
#include "PDFilterManager.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "ASCII85Stream.h"
#include "FilterStream.h"
#include "FilterTestHelpers.h"
#include "JBIG2Stream.h"
#include "Limits.h"
#include "ObjectTestSupport.h"
#include "PDBaseExceptions.h"
#include "PDDictionary.h"
#include "PDParser.h"
#include "PDStream.h"
#include "TestPaths.h"

namespace orv {
namespace {

using filtertest::Deflate;
using filtertest::Hex;
using filtertest::MemorySource;

// Parses one object with no document, expecting a dictionary, and hands it back in the owning type
// that CreateStream takes.
std::unique_ptr<TovPDDictionary> ParseDictionary(std::string_view text) {
  std::unique_ptr<TovPDBaseObject> object = objtest::MakeParser(text, nullptr, false)->GetObject("", -1, -1);
  EXPECT_TRUE(object && object->IsDictionary()) << text;
  return std::unique_ptr<TovPDDictionary>(static_cast<TovPDDictionary*>(object.release()));
}

std::string HexText(std::string_view bytes) {
  // Writes each byte as two uppercase hex digits and adds the ASCIIHex end marker; abc gives
  // 616263>.
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (unsigned char c : bytes) text += {kDigits[c >> 4], kDigits[c & 15]};
  return text + ">";
}

// One row: dictionary text, stored bytes, expected decoded bytes, the kind of the outermost
// stream, and a reason printed on failure.
struct TChainCase {
  std::string dictionary;
  std::string raw;
  std::string expected;
  TovStreamKind kind;
  const char* why;
};

TEST(PDFilterManager, ChainsFollowFilterAndDecodeParms) {
  // Rows of a tag and three bytes, PNG Up: 01 02 03 then 02 03 04.
  const std::string rows = Deflate(Hex("02 01 02 03 02 01 01 01"));
  const std::string predicted = Hex("01 02 03 02 03 04");
  const std::string unpredicted = Hex("02 01 02 03 02 01 01 01");
  const std::string up = "<< /Predictor 12 /Columns 3 >>";
  const TChainCase cases[] = {
      {"<< >>", "abc", "abc", TovStreamKind::File, "no filter: the raw bytes"},
      {"<< /Filter /AHx >>", "616263>", "abc", TovStreamKind::ASCIIHex, "short name"},
      {"<< /F /AHx >>", "616263>", "abc", TovStreamKind::ASCIIHex, "F when Filter is absent"},
      {"<< /Filter null /F /AHx >>", "616263>", "abc", TovStreamKind::ASCIIHex, "F when Filter is null"},
      {"<< /Filter /AHx /F /Foo >>", "616263>", "abc", TovStreamKind::ASCIIHex, "F only without Filter"},
      {"<< /Filter [/AHx /Fl] >>", HexText(Deflate("hello")), "hello", TovStreamKind::Flate,
       "the first filter reads the raw bytes"},
      {"<< /Filter [/ASCIIHexDecode /RunLengthDecode] >>", "00 41 FE 42 80>", "ABBB", TovStreamKind::RunLength,
       "long names"},
      {"<< /Filter /FlateDecode /DecodeParms " + up + " >>", rows, predicted, TovStreamKind::Flate,
       "a parameter dictionary beside a name"},
      {"<< /Filter /FlateDecode /DP " + up + " >>", rows, predicted, TovStreamKind::Flate, "DP without DecodeParms"},
      {"<< /Filter /Fl /DecodeParms null /DP " + up + " >>", rows, predicted, TovStreamKind::Flate,
       "DP when DecodeParms is null"},
      {"<< /Filter [/FlateDecode] /DecodeParms " + up + " >>", rows, predicted, TovStreamKind::Flate,
       "a parameter dictionary beside a one-filter array"},
      {"<< /Filter /FlateDecode /DecodeParms [" + up + "] >>", rows, predicted, TovStreamKind::Flate,
       "a one-item parameter array beside a name"},
      {"<< /Filter [/AHx /Fl] /DecodeParms [<< >> " + up + "] >>", HexText(rows), predicted,
       TovStreamKind::Flate, "an empty first dictionary keeps the later parameters"},
      {"<< /Filter [/AHx /Fl] /DecodeParms [null " + up + "] >>", HexText(rows), predicted, TovStreamKind::Flate,
       "a null first item keeps the later parameters"},
      {"<< /Filter [/AHx /Fl] /DecodeParms [null << >>] >>", HexText(rows), unpredicted, TovStreamKind::Flate,
       "an array of defaults only is dropped"},
      {"<< /Filter [/AHx /Fl] /DecodeParms " + up + " >>", HexText(rows), unpredicted, TovStreamKind::Flate,
       "a lone dictionary beside two filters belongs to neither"},
      {"<< /Filter /Fl /DecodeParms [] >>", rows, unpredicted, TovStreamKind::Flate, "an empty array"},
      {"<< /Filter /Fl /DecodeParms << /Predictor 12.0 /Columns 3 >> >>", rows, unpredicted, TovStreamKind::Flate,
       "a real Predictor is ignored"},
      {"<< /Filter /Foo >>", "abc", "abc", TovStreamKind::EndOfData, "unknown name"},
      {"<< /Filter /flatedecode >>", "abc", "abc", TovStreamKind::EndOfData, "names are case-sensitive"},
      {"<< /Filter [/AHx 5 /Fl] >>", "616263>", "abc", TovStreamKind::EndOfData,
       "a non-name ends the chain with an end-of-data stream"},
      {"<< /Filter /LZW >>", "", "", TovStreamKind::LZW, "LZW"},
      {"<< /Filter /A85 >>", "", "", TovStreamKind::ASCII85, "ASCII85"},
      {"<< /Filter /RL >>", "", "", TovStreamKind::RunLength, "RunLength"},
      {"<< /Filter /CCF >>", "", "", TovStreamKind::CCITTFax, "CCITT"},
      {"<< /Filter /DCT >>", "", "", TovStreamKind::DCT, "DCT"},
      {"<< /Filter /JPXDecode >>", "", "", TovStreamKind::JPX, "JPX"},
      {"<< /Filter /JBIG2Decode >>", "", "", TovStreamKind::JBIG2, "JBIG2"},
  };
  for (const TChainCase& c : cases) {
    std::unique_ptr<TovPDDictionary> dictionary = ParseDictionary(c.dictionary);
    const TovPDDictionary* given = dictionary.get();
    // The dictionary is passed by owning reference; the next checks show that the stream keeps
    // that same dictionary object.
    std::unique_ptr<TovPDStream> stream = TovPDFilterManager::CreateStream(dictionary, MemorySource(c.raw));
    ASSERT_TRUE(stream) << c.why;
    EXPECT_EQ(stream->GetDictionary(), given) << c.why;
    EXPECT_EQ(stream->GetStream()->GetKind(), c.kind) << c.why;
    // End-of-data streams and rows with empty input are checked only for their kind, not read.
    if (c.kind != TovStreamKind::EndOfData && !c.raw.empty()) {
      EXPECT_EQ(filtertest::ReadAll(*stream->GetStream()), c.expected) << c.why;
    }
  }
}

TEST(PDFilterManager, UnusableFilterEntriesGiveNoStreamObject) {
  std::string tooMany = "<< /Filter [";
  // The loop runs one past the limit, so this array holds one filter too many.
  for (int i = 0; i <= limits::kMaxFiltersPerStream; ++i) tooMany += "/AHx ";
  tooMany += "] >>";
  for (std::string text : {std::string("<< /Filter 5 >>"), std::string("<< /DecodeParms << /Predictor 12 >> >>"),
                           std::string("<< /Filter (FlateDecode) >>"), tooMany}) {
    std::unique_ptr<TovPDDictionary> dictionary = ParseDictionary(text);
    EXPECT_FALSE(TovPDFilterManager::CreateStream(dictionary, MemorySource("abc"))) << text;
    EXPECT_TRUE(dictionary) << "the dictionary stays with the caller: " << text;
  }
}

TEST(PDFilterManager, AsManyFiltersAsTheLimitAreApplied) {
  std::string data = "ok";
  std::string text = "<< /Filter [";
  // Each pass wraps the data in one more layer of hex, so exactly limit AHx stages are needed to
  // get back to ok.
  for (int i = 0; i < limits::kMaxFiltersPerStream; ++i) {
    data = HexText(data);
    text += "/AHx ";
  }
  std::unique_ptr<TovPDDictionary> dictionary = ParseDictionary(text + "] >>");
  std::unique_ptr<TovPDStream> stream = TovPDFilterManager::CreateStream(dictionary, MemorySource(data));
  ASSERT_TRUE(stream);
  EXPECT_EQ(filtertest::ReadAll(*stream->GetStream()), "ok");
}

// ASCII85 of bytes, through the engine's own encoder.
std::string Ascii85(const std::string& bytes) {
  filtertest::TSink sink = filtertest::MemorySink();
  TovASCII85Stream(MemorySource(bytes)).EncodeTo(*sink.stream, static_cast<int32_t>(bytes.size()));
  // Appends the ASCII85 end-of-data marker ~> after the encoded bytes.
  return sink.Bytes() + "~>";
}

// The filters of a chain share the budget of the stored data: each one's own
// budget, taken from its input, let expanding stages multiply it. Each pair
// of 0x81 bytes is a run of 128 of them, so every run-length stage gives 64
// times its input.
TEST(PDFilterManager, AChainOfFiltersSharesTheBudgetOfTheStoredData) {
  // The three pairs give 384 bytes at the first stage, 24,576 at the second and 100,663,296 (96
  // MiB) after four, which is why that row is only held between a floor and the budget for six
  // stored bytes.
  const std::string runs(6, '\x81');
  // 20 MB of a thousand bytes over and over, some 200 times their Flate data.
  std::string block(1000, '\0');
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 2654435761u >> 13);
  std::string valid;
  while (valid.size() < (20 << 20)) valid += block;
  const struct {
    std::string dictionary, raw;
    size_t least, most;
    const std::string* whole;  // what it decodes to, or nullptr
    const char* why;
  } rows[] = {
      {"<< /Filter [/RL /RL /RL /RunLengthDecode] >>", runs, limits::kDecodeFloor / 2, limits::DecodeBudget(6),
       nullptr, "four run-length stages: 96 MiB from 6 bytes"},
      {"<< /Filter [/RL /RL] >>", runs, 3 * 128 * 64, 3 * 128 * 64, nullptr, "within the budget: the whole output"},
      {"<< /Filter [/A85 /Fl] >>", Ascii85(Deflate(valid)), valid.size(), valid.size(), &valid,
       "a valid chain keeps all its data"},
  };
  // Each row is read to the end and its length checked against least and most; rows with a whole
  // value must also match it exactly.
  for (const auto& row : rows) {
    std::unique_ptr<TovPDDictionary> dictionary = ParseDictionary(row.dictionary);
    std::unique_ptr<TovPDStream> stream = TovPDFilterManager::CreateStream(dictionary, MemorySource(row.raw));
    ASSERT_TRUE(stream) << row.why;
    const std::string decoded = filtertest::ReadAll(*stream->GetStream());
    EXPECT_GE(decoded.size(), row.least) << row.why;
    EXPECT_LE(decoded.size(), row.most) << row.why;
    if (row.whole) {
      EXPECT_TRUE(decoded == *row.whole) << row.why;
    }
  }
}

TEST(PDFilterManager, MissingDictionaryOrRawBytesRaise) {
  std::unique_ptr<TovPDDictionary> none;
  // A missing dictionary and a missing byte source raise different exceptions.
  EXPECT_THROW(TovPDFilterManager::CreateStream(none, MemorySource("abc")), PDBaseExceptions::ExInvalidObject);
  std::unique_ptr<TovPDDictionary> dictionary = ParseDictionary("<< >>");
  EXPECT_THROW(TovPDFilterManager::CreateStream(dictionary, nullptr), PDBaseExceptions::ExInvalidStream);
}

TEST(PDFilterManager, Jbig2TakesGlobalsFromTheStreamDictionary) {
  objtest::TableDocument document;
  // Object 5 is a stream of three bytes kept in the table document, so the reference 5 0 R below
  // can resolve to it.
  document.Put(5, objtest::MakeParser("<< /Length 3 >>\nstream\nabc\nendstream", &document)->GetObject("", 5, 0));
  std::unique_ptr<TovPDBaseObject> object =
      objtest::MakeParser("<< /Filter /JBIG2Decode /DecodeParms << /JBIG2Globals 5 0 R >> >>", &document, false)
          ->GetObject("", -1, -1);
  const auto& dictionary = static_cast<const TovPDDictionary&>(*object);
  // The filter is built from the dictionary that holds JBIG2Globals, with an empty source.
  auto filter = TovPDFilterManager::CreateFilter("JBIG2Decode", nullptr, &dictionary, MemorySource(""));
  auto* globals = static_cast<const TovPDStream*>(document.FetchObject(5))->GetStream().get();
  ASSERT_TRUE(globals);
  // The filter holds the very stream object stored as object 5, not a copy of its data.
  EXPECT_EQ(static_cast<TovJBIG2Stream&>(*filter).GetGlobals(), globals);
}

}  // namespace
}  // namespace orv

// The fuzz target, its entry point renamed, replays its seeds and the inputs
// it once failed on.
#define LLVMFuzzerTestOneInput FilterManagerFuzzOne
#include "../../fuzz/PDFilterManager_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

namespace orv {
namespace {

// Each stored input must make the renamed fuzz entry return 0 without a fault. At least 9 inputs
// must be found, so missing seed folders fail the test instead of passing empty.
TEST(PDFilterManager, FuzzSeedsAndRegressionsReplayWithoutFault) {
  int replayed = 0;
  for (const char* folder : {"fuzz/seeds/PDFilterManager", "fuzz/regressions/PDFilterManager"}) {
    const std::filesystem::path dir = orvtest::SourceDir() / folder;
    if (!std::filesystem::exists(dir)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      const std::string bytes = orvtest::ReadFile(entry.path());
      EXPECT_EQ(FilterManagerFuzzOne(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
      ++replayed;
    }
  }
  EXPECT_GE(replayed, 9);
}

}  // namespace
}  // namespace orv
