#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Exception.h"
#include "GraphicsTypes.h"
#include "TextMeasure.h"

namespace orv {

// Unit of every length handed to a document writer. Stored as a byte: codes
// above muTwips are kept as given and count as pixels.
enum class TovMeasurementUnit : uint8_t { muPixels = 0, muInches = 1, muMillimeters = 2, muPoints = 3, muTwips = 4 };

// Screen pixels per unit (1 for an unknown code).
double UnitFactor(TovMeasurementUnit unit);

struct TovRect {
  double Left = 0;
  double Top = 0;
  double Right = 0;
  double Bottom = 0;
  bool operator==(const TovRect&) const = default;
};

struct TovPoint {
  double X = 0;
  double Y = 0;
  bool operator==(const TovPoint&) const = default;
};

using TovPoints = std::vector<TovPoint>;

TovRect MakeRect(double left, double top, double right, double bottom);
TovPoint MakePoint(double x, double y);

// Extent in pixels of 8-bit text drawn in the font on the screen, through
// the current text measurer.
TTextSize TextExtent(std::string_view text, const TFont& font);

// First / last n characters of 8-bit text (n below 0 counts as 0).
std::string LeftChars(std::string_view text, int n);
std::string RightChars(std::string_view text, int n);
// 1-based position of sub in text at or after start; 0 when absent.
int PosFrom(std::string_view sub, std::string_view text, int start);

std::u16string ReplaceTextIgnoreCase(std::u16string_view text, std::u16string_view oldText,
                                     std::u16string_view newText);
bool ContainsTextIgnoreCase(std::u16string_view text, std::u16string_view sub);

// Two upper-case hexadecimal digits per byte, high nibble first.
std::string BytesToHex(std::span<const uint8_t> bytes);
// The same digits appended to text.
void AppendHex(std::string& text, std::span<const uint8_t> bytes);
// The two-character groups in reverse order, taken from the end.
std::string ReverseHexPairs(std::string_view text);

// Page-range text such as "1, 3, 5-9", parsed once: blank admits every page.
// The items count in their order, so Admits raises EConvertError "'%s' is
// not a valid integer value" for a page that no item before the first
// malformed number admits; items with other characters are passed over.
class TovPageRange {
 public:
  explicit TovPageRange(std::string_view rangeText = {});
  bool Admits(int pageNumber) const;
  int CountIn(int pageCount) const;

 private:
  bool everyPage_ = false;
  // Sorted, without overlaps: the pages the items before a malformed one admit.
  std::vector<std::pair<int, int>> spans_;
  std::optional<std::string> malformed_;
};

bool IsInPageRange(int pageNumber, std::string_view rangeText);
int CountPagesInRange(std::string_view rangeText, int pageCount);

// The failure of an output file that cannot be created: "Cannot create file
// "name". " and the system's text for error.
TException CannotCreateFile(const std::string& fileName, int error);
TException CannotCreateFile(const std::string& fileName, const std::string& reason);
// Raises CannotCreateFile(EISDIR) when fileName names a folder: an output
// there would replace the folder or be written beside it under another name.
void RefuseFolderOutput(const std::string& fileName);
// Raises CannotCreateFile when the output is the input file, under any
// spelling of its path or through any link: replacing it would destroy the
// document being read.
void RefuseOutputOverInput(const std::string& inputFile, const std::string& outputFile);

}  // namespace orv
