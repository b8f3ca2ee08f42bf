// QuenzorEngine.bin: the conversion engine program the pro edition starts
// once per document. Success prints nothing and exits 0; a failure prints
// its message on one line and exits 1. The caller judges by the printed
// output alone, so nothing else may reach stdout or stderr. "-p -" takes the
// password from the first line of standard input.
#include <csignal>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "PasswordLine.h"
#include "ovFormatterElements.h"
#include "ovPDFConverter.h"

namespace {

constexpr const char* kNoPassword = "----------";
constexpr const char* kReadPasswordFromInput = "-";

struct TEngineArgs {
  std::string input;
  std::string output;
  std::string password;
  std::string pageRange;
  orv::TovFormattingMode mode = orv::TovFormattingMode::fmFormatted;
  bool images = true;
};

class TUsageError : public std::exception {
 public:
  explicit TUsageError(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// "-" reads the password from standard input, where the process list does
// not show it; a password spelled like the no-password marker gets through
// that way too.
std::string PasswordArgument(const std::string& value) {
  if (value == kReadPasswordFromInput) return orv::ReadPasswordLine();
  return value == kNoPassword ? std::string() : value;
}

void ApplyOption(TEngineArgs& args, char option, const std::string& value) {
  switch (option) {
    case 'i': args.input = value; break;
    case 'o': args.output = value; break;
    case 'p': args.password = PasswordArgument(value); break;
    case 'r': args.pageRange = value; break;
    case 'f':
      if (value == "Formatted")
        args.mode = orv::TovFormattingMode::fmFormatted;
      else if (value == "FormattedWithTabs")
        args.mode = orv::TovFormattingMode::fmFormattedWithTabs;
      else
        throw TUsageError("Unknown formatting mode: " + value);
      break;
    case 'm':
      if (value != "yes" && value != "no") throw TUsageError("Unknown image option: " + value);
      args.images = value == "yes";
      break;
    default: throw TUsageError(std::string("Unknown option: -") + option);
  }
}

// "-x value" as one argument, or "-x" followed by the value.
TEngineArgs ParseArgs(const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0] != "startergui") throw TUsageError("Usage: QuenzorEngine.bin startergui -i <input> -o <output> -p <password>|- [-r <pages>] [-f Formatted|FormattedWithTabs] [-m yes|no]");
  TEngineArgs args;
  for (size_t i = 1; i < argv.size(); ++i) {
    const std::string& arg = argv[i];
    if (arg.size() < 2 || arg[0] != '-') throw TUsageError("Unexpected argument: " + arg);
    if (arg.size() > 2) {
      if (arg[2] != ' ') throw TUsageError("Unexpected argument: " + arg);
      ApplyOption(args, arg[1], arg.substr(3));
    } else {
      if (i + 1 >= argv.size()) throw TUsageError("Missing value for " + arg);
      ApplyOption(args, arg[1], argv[++i]);
    }
  }
  if (args.input.empty()) throw TUsageError("No input file given (-i)");
  if (args.output.empty()) throw TUsageError("No output file given (-o)");
  return args;
}

void Convert(const TEngineArgs& args) {
  orv::TovPDFConverter converter(nullptr);
  converter.GetOutputSettings().SetPageRange(args.pageRange);
  converter.GetOutputSettings().GetPreferences().SetFormattingMode(args.mode);
  if (!args.images)
    converter.SetOnElementDetected([](orv::TovFormatterElement*, orv::TovFormatterElement* element,
                                      orv::TovAction& action) {
      if (element != nullptr && element->ElementType == orv::TovElementType::etImage)
        action = orv::TovAction::acDelete;
    });
  converter.ConvertFile(args.input, args.password, args.output);
}

// One line: the caller shows the text in a message box.
void PrintFailure(std::string message) {
  for (char& c : message)
    if (c == '\r' || c == '\n') c = ' ';
  if (message.find_first_not_of(' ') == std::string::npos) message = "Conversion failed";
  std::printf("%s\n", message.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  // Past a file size limit the write fails and is reported; the signal would
  // end the program without its line.
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    Convert(ParseArgs(std::vector<std::string>(argv + 1, argv + argc)));
    return 0;
  } catch (const std::exception& error) {
    PrintFailure(error.what());
  } catch (...) {
    PrintFailure("Conversion failed");
  }
  return 1;
}
