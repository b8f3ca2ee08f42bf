// pdfi.bin: prints what the desktop edition reads of a PDF before converting
// it. Usage: pdfi.bin [-upw PASSWORD] FILE
// Replies "Pages: N" on success; "Command Line Error: Incorrect password" as
// the first line when the file needs a password that was not given; an
// "Error:" line when the file cannot be read or has no pages (a file whose
// page tree is lost cannot be converted, so it is not offered as readable).
#include <cstdio>
#include <string>

#include "PDDocument.h"
#include "PDModelException.h"
#include "PasswordLine.h"
#include "ovTypes.h"

namespace {

int Usage() {
  std::puts("Usage: pdfi.bin [-upw <password>|-] <PDF-file>");
  return 99;
}

}  // namespace

int main(int argc, char** argv) {
  std::string password;
  int next = 1;
  if (next < argc && std::string(argv[next]) == "-upw") {
    if (next + 1 >= argc) return Usage();
    password = std::string(argv[next + 1]) == "-" ? orv::ReadPasswordLine() : argv[next + 1];
    next += 2;
  }
  if (next + 1 != argc) return Usage();
  try {
    orv::TovPDDocument document;
    document.SetSecurity(orv::TovPDPermissions{}, password);
    document.LoadFromFile(argv[next]);
    const int pages = document.GetPageCount();
    if (pages <= 0) {
      std::puts("Error: The document has no pages");
      return 1;
    }
    std::printf("Encrypted:      %s\n", document.IsEncrypted() ? "yes" : "no");
    std::printf("Pages:          %d\n", pages);
    return 0;
  } catch (const orv::PDModelException::ExPasswordRequired&) {
    std::puts("Command Line Error: Incorrect password");
    return 1;
  } catch (const std::exception& error) {
    std::printf("Error: %s\n", error.what());
    return 1;
  }
}
