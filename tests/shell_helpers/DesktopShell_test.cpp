/*
 * Tests TSystemShell in two ways. The first injects a TShellOpener that records or throws. The
 * second uses the system opener, with executable scripts placed on PATH or at a path that write
 * what they received into a file. Each script writes under a temporary name and then renames, so
 * WaitForFile only sees a complete record.
 */
#include "DesktopShell.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "Exception.h"
#include "ScopedEnv.h"
#include "ShellOpener.h"
#include "TestPaths.h"

namespace orv {
namespace {

// Keeps a reference to the test's vector, which must outlive the shell that owns this opener.
class TRecordingOpener : public TShellOpener {
 public:
  explicit TRecordingOpener(std::vector<std::string>& opened) : opened_(opened) {}
  void Open(const std::string& fileName) override { opened_.push_back(fileName); }

 private:
  std::vector<std::string>& opened_;
};

class TFailingOpener : public TShellOpener {
 public:
  void Open(const std::string&) override { throw TException("no opener"); }
};

// The detached program writes a file whole (by a rename); waits up to 20 s
// for it, as a busy machine may be slow to start the program.
std::string WaitForFile(const std::filesystem::path& path) {
  // 400 polls of 50 ms give the 20 s limit; if the file never appears, a marker text is returned
  // that fails any comparison.
  for (int i = 0; i < 400 && !std::filesystem::exists(path); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return std::filesystem::exists(path) ? orvtest::ReadFile(path) : "(never written)";
}

// Shell text that writes what command prints into record, whole.
std::string RecordedBy(const std::string& command, const std::filesystem::path& record) {
  return command + " > '" + record.string() + ".part' && mv '" + record.string() + ".part' '" + record.string() +
         "'\n";
}

void WriteScript(const std::filesystem::path& path, const std::string& body) {
  orvtest::WriteFile(path, "#!/bin/sh\n" + body);
  chmod(path.c_str(), 0755);
}

// Targets pass through unchanged, spaces and ampersands included. The one exception is a leading
// dash, which gets ./ in front so the opener cannot read it as an option.
TEST(DesktopShell, TargetsReachTheOpenerAsOneOperand) {
  std::vector<std::string> opened;
  TSystemShell shell(std::make_unique<TRecordingOpener>(opened));
  shell.OpenInShell("/docs/pa ss&x.doc");
  shell.OpenInShell("http://www.orvandel.example/?social=fb");
  shell.OpenInShell("-help.pdf");
  EXPECT_EQ(opened,
            (std::vector<std::string>{"/docs/pa ss&x.doc", "http://www.orvandel.example/?social=fb", "./-help.pdf"}));
}

// Both OpenInShell and StartProgram swallow the opener's exception.
TEST(DesktopShell, AFailingOpenerDoesNothingVisible) {
  TSystemShell shell(std::make_unique<TFailingOpener>());
  EXPECT_NO_THROW(shell.OpenInShell("/docs/a.doc"));
  EXPECT_NO_THROW(shell.StartProgram("/no/such/OrvandelPro"));
}

// The script prints its argument count and first argument. Seeing 1 and the unaltered text shows
// the quote, ampersand and $(x) were neither split nor expanded.
TEST(DesktopShell, XdgOpenGetsTheTargetWithoutAShell) {
  auto folder = orvtest::ScratchDir();
  auto record = folder / "opened.txt";
  WriteScript(folder / "xdg-open", RecordedBy("printf '%s:%s' \"$#\" \"$1\"", record));
  orvtest::TScopedEnv path("PATH", folder.string() + ":/usr/bin:/bin");
  TSystemShell().OpenInShell("/docs/it's & $(x).doc");
  EXPECT_EQ(WaitForFile(record), "1:/docs/it's & $(x).doc");
}

TEST(DesktopShell, ProgramsAreStartedThemselves) {
  auto folder = orvtest::ScratchDir();
  auto record = folder / "started.txt";
  WriteScript(folder / "Orvandel Pro", RecordedBy("echo started", record));
  TSystemShell().StartProgram((folder / "Orvandel Pro").string());
  EXPECT_EQ(WaitForFile(record), "started\n");
}

}  // namespace
}  // namespace orv
