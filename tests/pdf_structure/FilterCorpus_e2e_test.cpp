// Every stream object of every sample PDF, and of qpdf's rewrites of them,
// decodes through the filter chain to exactly the bytes qpdf decodes. qpdf's
// JSON dump gives each stream's dictionary, its raw bytes and its decoded
// bytes at the "specialized" level (the "generalized" filters plus
// RunLength); image codecs (DCT, CCITT, JBIG2, JPX) are left out.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "FilterTestHelpers.h"
#include "ObjectTestSupport.h"
#include "PDDictionary.h"
#include "PDFilterManager.h"
#include "PDParser.h"
#include "PDStream.h"
#include "Stream.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace orv {
namespace {

// Writes, per stream, <case>.dict (/Filter, /F, /DecodeParms and /DP as PDF
// text, references resolved), <case>.raw and <case>.want; and a file
// "crosscheck-failed" when the JSON data differs from what --show-object
// prints for the same stream.
constexpr std::string_view kExtract = R"PY(
import base64, json, os, subprocess, sys
out, files = sys.argv[1], sys.argv[2:]
IMAGE = {"/DCTDecode", "/DCT", "/CCITTFaxDecode", "/CCF", "/JBIG2Decode", "/JPXDecode"}
def qpdf(*args):
    r = subprocess.run(["qpdf"] + list(args), capture_output=True)
    return r.stdout if r.returncode in (0, 3) else None
def dump(path, level):
    text = qpdf("--json=2", "--json-key=qpdf", "--json-stream-data=inline", "--decode-level=" + level, path, "-")
    return json.loads(text)["qpdf"][1] if text else None
def pdf(value, objects, depth=0):
    if depth > 20:
        return "null"
    if isinstance(value, dict):
        return "<< " + " ".join(k + " " + pdf(v, objects, depth + 1) for k, v in value.items()) + " >>"
    if isinstance(value, list):
        return "[ " + " ".join(pdf(v, objects, depth + 1) for v in value) + " ]"
    if value is None:
        return "null"
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, (int, float)):
        return repr(value)
    if value.startswith("u:"):
        return "<" + value[2:].encode("utf-8").hex() + ">"
    if value.startswith("b:"):
        return "<" + value[2:] + ">"
    if value.endswith(" R"):
        target = objects.get("obj:" + value, {})
        return pdf(target["value"], objects, depth + 1) if "value" in target else "null"
    return value
def filters(d):
    f = d.get("/Filter", d.get("/F"))
    return f if isinstance(f, list) else [f]
variants = [[], ["--object-streams=generate"], ["--qdf"], ["--compress-streams=y"]]
for path in files:
    base = os.path.splitext(os.path.basename(path))[0]
    for n, args in enumerate(variants):
        source = path
        if args:
            source = os.path.join(out, "%s-v%d.pdf" % (base, n))
            if qpdf(*args, path, source) is None:
                continue
        raw, want = dump(source, "none"), dump(source, "specialized")
        if raw is None or want is None:
            continue
        checked = 0
        for key, entry in raw.items():
            if "stream" not in entry or key not in want:
                continue
            d = entry["stream"]["dict"]
            decoded = want[key]["stream"]
            if any(isinstance(f, str) and f in IMAGE for f in filters(d)) or "/Filter" in decoded["dict"]:
                continue
            name = os.path.join(out, "%s-v%d-%s" % (base, n, key.split()[0][4:]))
            keep = {k: v for k, v in d.items() if k in ("/Filter", "/F", "/DecodeParms", "/DP")}
            open(name + ".dict", "w").write(pdf(keep, raw))
            open(name + ".raw", "wb").write(base64.b64decode(entry["stream"]["data"]))
            wanted = base64.b64decode(decoded["data"])
            open(name + ".want", "wb").write(wanted)
            if checked < 2 and "/Filter" in d:
                number = key.split()[0][4:]
                shown = qpdf("--show-object=" + number, "--filtered-stream-data", "--decode-level=specialized", source)
                if shown != wanted:
                    open(os.path.join(out, "crosscheck-failed"), "a").write(name + "\n")
                checked += 1
)PY";

// One extracted stream. name is the file stem of base name, variant and object number; dictionary
// is the PDF text of the filter keys; raw holds the undecoded bytes and want the bytes qpdf
// decoded.
struct TStreamCase {
  std::string name;
  std::string dictionary;
  std::string raw;
  std::string want;
};

std::vector<TStreamCase> ExtractStreams(const std::filesystem::path& dir) {
  std::vector<std::string> arguments = {dir.string()};
  // The scratch directory comes first because the script takes its output directory from
  // sys.argv[1].
  for (const auto& file : orvtest::CorpusFiles()) arguments.push_back(file.string());
  // RunPython records a failure on a nonzero exit but still returns, so any files already written
  // are still tested.
  filtertest::RunPython(kExtract, arguments);
  std::vector<TStreamCase> cases;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    // Only .dict files start a case; the rewritten PDFs and the crosscheck marker in the same
    // directory are passed over. Directory order is unspecified, so cases come in no fixed order.
    if (entry.path().extension() != ".dict") continue;
    std::filesystem::path stem = entry.path();
    // Braced initializers are evaluated left to right, so the name and the .dict text are read
    // before replace_extension changes stem to .raw and then to .want.
    cases.push_back({stem.stem().string(), orvtest::ReadFile(stem), orvtest::ReadFile(stem.replace_extension(".raw")),
                     orvtest::ReadFile(stem.replace_extension(".want"))});
  }
  return cases;
}

TEST(FilterCorpus, EveryStreamDecodesLikeQpdf) {
  if (!orvtest::HaveTool("qpdf") || orvtest::CorpusFiles().empty()) GTEST_SKIP() << "needs qpdf and the corpus";
  const std::filesystem::path dir = orvtest::ScratchDir();
  const std::vector<TStreamCase> cases = ExtractStreams(dir);
  // Checked after extraction, since the script writes this marker only while it runs.
  EXPECT_FALSE(std::filesystem::exists(dir / "crosscheck-failed"))
      << "qpdf's JSON data differs from --show-object --filtered-stream-data";
  std::map<std::string, int> filtered;
  for (const TStreamCase& c : cases) {
    std::unique_ptr<TovPDBaseObject> object = objtest::MakeParser(c.dictionary, nullptr, false)->GetObject("", -1, -1);
    ASSERT_TRUE(object && object->IsDictionary()) << c.name << ": " << c.dictionary;
    // Ownership moves to a dictionary pointer only after the check above shows the object is a
    // dictionary.
    std::unique_ptr<TovPDDictionary> dictionary(static_cast<TovPDDictionary*>(object.release()));
    // Builds the filter chain the dictionary names over the raw bytes held in memory.
    std::unique_ptr<TovPDStream> stream = TovPDFilterManager::CreateStream(dictionary, filtertest::MemorySource(c.raw));
    ASSERT_TRUE(stream) << c.name << ": " << c.dictionary;
    std::string decoded = filtertest::ReadAll(*stream->GetStream());
    // On a mismatch the message shows the two sizes instead of the bytes, which may be long.
    EXPECT_TRUE(decoded == c.want) << c.name << " " << c.dictionary << ": " << decoded.size() << " bytes, qpdf "
                                   << c.want.size();
    // The tally is keyed by the dictionary text. Any text without "Filter" in it counts as "none".
    ++filtered[c.dictionary.find("Filter") == std::string::npos ? "none" : c.dictionary];
  }
  int withFilters = 0;
  for (const auto& [dictionary, count] : filtered) {
    if (dictionary != "none") withFilters += count;
    // Prints each distinct filter dictionary with its count, showing which filters the corpus
    // exercised.
    std::cout << count << " x " << dictionary << "\n";
  }
  // Requiring more than 500 filtered streams makes a corpus or extractor that yields almost
  // nothing fail instead of passing vacuously.
  EXPECT_GT(withFilters, 500);
}

}  // namespace
}  // namespace orv
