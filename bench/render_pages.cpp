// Opens a PDF through the pro engine's facade and renders pages into files
// of one of the facade's page outputs (BMP unless -t says otherwise),
// timing each page:
//   render_pages [-p PASSWORD] [-r DPI] [-f FIRST] [-l LAST] [-t OPTION] IN.pdf [OUTDIR]
// Exit status 0 when the file opened and every page asked for was written.

#include <malloc.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "PdxFacade.h"
#include "PdxPageOutput.h"
#include "Streams.h"

namespace {

struct TOptions {
  std::string Password;
  int32_t DPI = 96;
  int32_t First = 1;
  std::optional<int32_t> Last;
  int32_t Output = 0;  // the facade's output option
  std::string Input;
  std::string OutDir;
};

constexpr int kFailed = 1;
// The file name ending of each output option, 0 to 9.
constexpr const char* kExtensions[] = {".bmp", ".jpg", ".wmf", ".emf", ".eps",
                                       ".png", ".gif", ".tif", ".plus.emf", ".html"};
static_assert(std::size(kExtensions) == orv::pdx::kPageOutputForms.size());
// glibc's defaults (128 KiB, adjusted only as big blocks come and go) had
// the heap shrunk and grown again around nearly every fill of the first
// page: hundreds of brk calls a page, each with its pages faulted in anew.
// Above these sizes blocks are still mapped apart and memory still goes
// back; the peak stays what the pages need.
constexpr int kMmapThreshold = 32 << 20;
constexpr int kTrimThreshold = 64 << 20;

std::optional<int32_t> PositiveNumber(std::string_view text) {
  try {
    size_t used = 0;
    const long value = std::stol(std::string(text), &used);
    if (used != text.size() || value < 1 || value > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(value);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// 0 to 9; "0" itself, which PositiveNumber refuses.
std::optional<int32_t> OutputOption(std::string_view text) {
  if (text == "0") return 0;
  const std::optional<int32_t> number = PositiveNumber(text);
  if (!number || *number >= static_cast<int32_t>(std::size(kExtensions))) return std::nullopt;
  return number;
}

std::optional<TOptions> ParseArguments(int argc, char** argv) {
  TOptions options;
  int positional = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.size() == 2 && arg[0] == '-' && i + 1 < argc) {
      const std::string_view value = argv[++i];
      std::optional<int32_t> number = arg[1] == 'p' ? std::optional<int32_t>(1)
                                      : arg[1] == 't' ? OutputOption(value)
                                                      : PositiveNumber(value);
      if (!number) return std::nullopt;
      switch (arg[1]) {
        case 'p': options.Password = value; break;
        case 'r': options.DPI = *number; break;
        case 'f': options.First = *number; break;
        case 'l': options.Last = *number; break;
        case 't': options.Output = *number; break;
        default: return std::nullopt;
      }
    } else if (positional == 0) {
      options.Input = arg;
      ++positional;
    } else if (positional == 1) {
      options.OutDir = arg;
      ++positional;
    } else {
      return std::nullopt;
    }
  }
  if (positional == 0) return std::nullopt;
  return options;
}

// Width and height from a BMP file's information header.
std::pair<int32_t, int32_t> BmpSize(orv::TMemoryStream& bmp) {
  constexpr int64_t kHeaderEnd = 26;
  if (bmp.GetSize() < kHeaderEnd) return {0, 0};
  const auto field = [&](int offset) {
    const uint8_t* p = bmp.Memory() + offset;
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
  };
  const int32_t height = field(22);
  return {field(18), height < 0 ? -height : height};
}

bool RenderPage(orv::pdx::TPdxFacade& facade, const TOptions& options, int32_t page) {
  orv::TMemoryStream bmp;  // or the file of the output asked for
  const auto start = std::chrono::steady_clock::now();
  const int32_t done = facade.DrawPageToStream(options.DPI, page, options.Output, bmp);
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  if (!facade.RenderErrorText.empty()) std::fprintf(stderr, "page %d: %s\n", page, facade.RenderErrorText.c_str());
  if (done != 1 || bmp.GetSize() == 0) return false;
  const auto path =
      std::filesystem::path(options.OutDir) / ("page-" + std::to_string(page) + kExtensions[options.Output]);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bmp.Memory()), static_cast<std::streamsize>(bmp.GetSize()));
  if (!out) return false;
  if (orv::pdx::PageOutputForm(options.Output).Picture != orv::pdx::TPdxPictureFormat::Bmp) {
    std::printf("page %d %lld bytes %lld\n", page, static_cast<long long>(bmp.GetSize()),
                static_cast<long long>(elapsed.count()));
    return true;
  }
  const auto [width, height] = BmpSize(bmp);
  std::printf("page %d %dx%d %lld\n", page, width, height, static_cast<long long>(elapsed.count()));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
  mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
  const std::optional<TOptions> options = ParseArguments(argc, argv);
  if (!options) {
    std::fprintf(stderr, "usage: render_pages [-p PASSWORD] [-r DPI] [-f FIRST] [-l LAST] [-t OPTION] IN.pdf [OUTDIR]\n");
    return kFailed;
  }
  orv::pdx::TPdxFacade facade;
  const int32_t opened = facade.OpenDocumentFile(options->Input, options->Password);
  std::printf("LastError %d\n", facade.LastError());
  if (opened != 1 || facade.LastError() != 0) return kFailed;
  const int32_t pages = facade.CountPages();
  std::printf("Pages %d\n", pages);
  if (options->OutDir.empty()) return 0;
  std::error_code error;
  std::filesystem::create_directories(options->OutDir, error);
  const int32_t last = options->Last.value_or(pages);
  if (options->First > last || last > pages) return kFailed;
  bool written = true;
  for (int32_t page = options->First; page <= last; ++page) written = RenderPage(facade, *options, page) && written;
  return written ? 0 : kFailed;
}
