/*
 * Tests TRegistryFile, which parses REGEDIT4 text into keys of named values and answers
 * ReadString(key, name) with a string value or an empty string. One fixture text is parsed twice,
 * once with LF and once with CRLF line ends, and queried through a table of cases that each carry
 * the reason they must hold. Further tests load a fuzz seed, missing or empty input, and paths
 * that are not bounded regular files, always through Load or Parse before ReadString.
 */
#include "RegistryFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "Limits.h"
#include "TestPaths.h"

namespace orv {
namespace {

constexpr char kFreeKey[] = "HKEY_LOCAL_MACHINE\\Software\\Velmora\\Free Orvandel";
constexpr char kProKey[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Velmora\\Quenzor Orvandel Pro";

// Holds two key sections. The first mixes string values with values ReadString must reject: a
// dword, a hex value continued by a trailing backslash, an unclosed string and text after the
// closing quote. It also holds a default value named @. The second section assigns Twice twice.
constexpr char kRegistryText[] = R"(REGEDIT4

[HKEY_LOCAL_MACHINE\Software\Velmora\Free Orvandel]
"Version"="1.5"
"Website"="http://www.orvandel.example/"
"Folder"="C:\\Program Files\\Orvandel"
"Quoted"="say \"hi\""
"Count"=dword:00000010
"Blob"=hex:01,02,\
  03,04
"Open"="never closed
"Trailing"="x" junk
  "Indented" = "spaced"
@="default"

[HKEY_LOCAL_MACHINE\SOFTWARE\Velmora\Quenzor Orvandel Pro]
"InstallPath"="/opt/orvandel-pro/OrvandelPro"
"Twice"="first"
"Twice"="second"
)";

struct Case {
  const char* key;
  const char* name;
  const char* expected;
  const char* why;
};

// Each row holds a key, a value name, the expected string and the reason shown on failure. An
// empty expected string covers both non-string and absent values, so these tests cannot tell those
// two apart.
const Case kCases[] = {
    {kFreeKey, "Version", "1.5", "plain string value"},
    {"hkey_local_machine\\SOFTWARE\\velmora\\FREE ORVANDEL", "vErSiOn", "1.5", "key and name ignore case"},
    {"\\HKEY_LOCAL_MACHINE\\Software\\Velmora\\Free Orvandel\\", "Website", "http://www.orvandel.example/",
     "leading and trailing backslashes of the path"},
    {kFreeKey, "Folder", "C:\\Program Files\\Orvandel", "escaped backslashes"},
    {kFreeKey, "Quoted", "say \"hi\"", "escaped quotes"},
    {kFreeKey, "Count", "", "dword value is of another type"},
    {kFreeKey, "Blob", "", "hex value, continued on the next line, is of another type"},
    {kFreeKey, "Open", "", "a string that never closes is no string"},
    {kFreeKey, "Trailing", "", "text after the closing quote makes it no string"},
    {kFreeKey, "Indented", "spaced", "blanks around the line and the equals sign"},
    {kFreeKey, "", "default", "the key's default value"},
    {kFreeKey, "Missing", "", "missing value"},
    {kFreeKey, "InstallPath", "", "a value of another key"},
    {"HKEY_LOCAL_MACHINE\\Software\\Velmora", "Version", "", "the parent key holds no values"},
    {"HKEY_LOCAL_MACHINE\\Software\\Velmora\\Other", "Version", "", "missing key"},
    {kProKey, "InstallPath", "/opt/orvandel-pro/OrvandelPro", "second key"},
    {kProKey, "Twice", "second", "the later of two assignments counts"},
};

TEST(RegistryFile, ReadsStringValuesOnlyWithLfAndCrLfLines) {
  const std::string lf = kRegistryText;
  std::string crlf;
  // Rebuilds the text with each \n as \r\n, so every case must also hold when each line ends in a
  // carriage return before its newline.
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  for (const std::string& text : {lf, crlf}) {
    TRegistryFile registry = TRegistryFile::Parse(text);
    for (const auto& c : kCases) {
      EXPECT_EQ(registry.ReadString(c.key, c.name), c.expected) << c.why << (text == lf ? " (LF)" : " (CRLF)");
    }
  }
}

TEST(RegistryFile, FuzzSeedReadsAsMeant) {
  auto registry = TRegistryFile::Load(orvtest::SourceDir() / "fuzz" / "seeds" / "RegistryFile" / "registry.reg");
  EXPECT_EQ(registry.ReadString(kFreeKey, "Version"), "1.5");
  EXPECT_EQ(registry.ReadString(kFreeKey, "Path"), "C:\\x \"y\"");
  EXPECT_EQ(registry.ReadString(kFreeKey, "Blob"), "");
  EXPECT_EQ(registry.ReadString(kFreeKey, ""), "d");
}

TEST(RegistryFile, MissingOrEmptyFileReadsAsEmptyRegistry) {
  EXPECT_EQ(TRegistryFile::Load("/nonexistent/orvandel/registry.reg").ReadString(kFreeKey, "Version"), "");
  EXPECT_EQ(TRegistryFile::Parse("").ReadString(kFreeKey, "Version"), "");
  EXPECT_EQ(TRegistryFile::Parse("\"Version\"=\"1.5\"\n").ReadString(kFreeKey, "Version"), "")
      << "a value before any key header belongs to no key";
}

// Only a regular file within the size bound is read; anything else reads as
// an empty registry, at once: no abort on a folder, no endless read of a
// device, no wait on a FIFO.
TEST(RegistryFile, OnlyABoundedRegularFileIsRead) {
  auto folder = orvtest::ScratchDir();
  orvtest::WriteFile(folder / "good.reg", kRegistryText);
  // mkfifo answers 0 on success; the ASSERT stops the test here rather than check a case whose
  // file was never made.
  ASSERT_EQ(mkfifo((folder / "fifo.reg").c_str(), 0600), 0);
  std::string large = kRegistryText;
  // Pads the fixture with newlines to one byte past kMaxRegistryFileSize, so its text would still
  // parse to version 1.5 and only the size check can make it read as empty.
  large.resize(limits::kMaxRegistryFileSize + 1, '\n');
  orvtest::WriteFile(folder / "large.reg", large);
  struct {
    std::filesystem::path path;
    std::string version;
    const char* why;
  } cases[] = {
      {folder / "good.reg", "1.5", "a regular file"},
      {folder, "", "a folder"},
      {"/dev/zero", "", "a device without end"},
      {folder / "fifo.reg", "", "a FIFO with no writer"},
      {folder / "large.reg", "", "a file past the size bound"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TRegistryFile::Load(c.path).ReadString(kFreeKey, "Version"), c.version) << c.why;
}

}  // namespace
}  // namespace orv
