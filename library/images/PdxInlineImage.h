#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "PdxStructure.h"

// Inline images of content streams: the header between "BI" and "ID" and
// the search for where the binary data ends.
namespace orv::pdx {

struct TPDFInlineImage {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t BitsPerComponent = 0;
  std::string ColorSpace;   // PDF text, names expanded
  std::string Filter;       // a name or an array text, names expanded
  std::string DecodeParms;  // an array text
  std::string Decode;
  std::string Data;
  size_t DataStart = 0;  // 0-based offsets into the content text
  size_t DataEnd = 0;
  bool ImageMask = false;
  // Header sizes that did not read as integers (each read as 0).
  int32_t UnreadNumbers = 0;
  // The resource a /CS name stood for (not owned); the decoder resolves it
  // fully, so spaces beyond the device ones draw too.
  TPDFObject* ColorSpaceObject = nullptr;
};

// Where a /CS name that is no device space is looked up.
struct TPDFInlineImageContext {
  std::function<TPDFObject*(TPDFObject*)> LookupObject;  // empty: references resolve themselves
  TPDFDictionary* Resources = nullptr;
};

std::string ReadInlineImageToken(std::string_view text, size_t& position);
// An abbreviated space or filter name made full (/JPEGDecode becomes
// /DCTDecode), a name's escapes written only where it needs them; anything
// else unchanged.
std::string ExpandInlineImageName(std::string_view token);
// The colour-space text for a /CS name (as ExpandInlineImageName writes
// it): a device space's own name, else the family of the resources' entry
// ("/DeviceRGB" when it names none), empty without resources. object
// receives that entry.
std::string ResolveInlineColorSpace(std::string_view name, const TPDFInlineImageContext& context,
                                    TPDFObject** object = nullptr);
// Reads from just after "BI"; true when "EI" was found and the record holds
// the data. The position only ever moves forward.
bool ParseInlineImage(std::string_view text, size_t& position, TPDFInlineImage& record,
                      const TPDFInlineImageContext& context = {});

}  // namespace orv::pdx
