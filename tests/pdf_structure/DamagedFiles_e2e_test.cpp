// Damaged versions of every sample: each either loads (and its pages can be
// walked) or ends in one of the engine's exceptions; never a crash, a hang or
// another kind of failure.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "DocumentFixture.h"
#include "TestPaths.h"

using namespace orv;

namespace {

// A named change that is applied to the bytes of a whole file.
struct TDamage {
  std::string name;
  std::function<std::string(const std::string&)> apply;
};

// Swaps a for b in [from, to), with to clamped to the end of the text, so to may be npos.
std::string ReplaceAll(std::string text, size_t from, size_t to, char a, char b) {
  for (size_t i = from; i < std::min(to, text.size()); ++i) {
    if (text[i] == a) text[i] = b;
  }
  return text;
}

std::vector<TDamage> Damages() {
  return {
      {"garbage before the header", [](const std::string& pdf) { return std::string(1000, 'G') + "\n" + pdf; }},
      {"tail cut at 70%", [](const std::string& pdf) { return pdf.substr(0, pdf.size() * 7 / 10); }},
      {"tail cut at 30%", [](const std::string& pdf) { return pdf.substr(0, pdf.size() * 3 / 10); }},
      {"cross-reference offsets off",
       [](const std::string& pdf) {
         // Only the last xref section is changed: its '0' digits up to the next trailer become
         // '1', which shifts the offsets.
         const size_t at = pdf.rfind("xref");
         return at == std::string::npos ? pdf : ReplaceAll(pdf, at, pdf.find("trailer", at), '0', '1');
       }},
      {"startxref missing",
       [](const std::string& pdf) {
         std::string text = pdf;
         const size_t at = text.rfind("startxref");
         // Index 8 is the final 'f' of startxref, so the keyword can no longer be found.
         if (at != std::string::npos) text[at + 8] = 'x';
         return text;
       }},
      {"bytes flipped",
       [](const std::string& pdf) {
         std::string text = pdf;
         // A fixed seed makes the 40 flips the same on each run. XOR with a zero byte leaves that
         // byte as it was.
         std::mt19937 random(7);
         for (int i = 0; i < 40 && !text.empty(); ++i) text[random() % text.size()] ^= static_cast<char>(random());
         return text;
       }},
  };
}

}  // namespace

TEST(DamagedFiles, EndInEngineExceptionsOrLoad) {
  const auto files = orvtest::CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no sample files";
  for (const auto& file : files) {
    const std::string pdf = orvtest::ReadFile(file);
    for (const TDamage& damage : Damages()) {
      // Engine failures must come back as LoadAndWalk's returned message, as NonPdfInputs shows.
      // Anything thrown out of it fails the case.
      EXPECT_NO_THROW(docfix::LoadAndWalk(damage.apply(pdf))) << file.filename() << ": " << damage.name;
    }
  }
}

TEST(DamagedFiles, NonPdfInputs) {
  std::mt19937 random(11);
  // 100000 bytes from a fixed seed: noise that repeats on each run and has no PDF header.
  std::string noise(100000, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  const struct {
    std::string name;
    std::string bytes;
    std::string expected;
  } cases[] = {
      {"empty file", "", "Invalid PDF Document"},
      {"text file", "Dear reader,\nthis is no PDF.\n", "startxref not found"},
      {"random bytes", noise, "startxref not found"},
      {"only a header", "%PDF-1.7\n", "startxref not found"},
      {"startxref naming nothing", "%PDF-1.4\nstartxref\n5\n%%EOF\n", "Improper Cross reference Table or Stream"},
  };
  // The message must match exactly, which tells an empty file apart from a missing startxref and
  // from a startxref that names no table.
  for (const auto& c : cases) EXPECT_EQ(docfix::LoadAndWalk(c.bytes), c.expected) << c.name;
}
