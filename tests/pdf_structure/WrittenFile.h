#pragma once

#include <string>
#include <string_view>

namespace orv {
class TovPDDocument;
}

namespace docfix {

// The whole document as a new file: header, the catalog and the information
// dictionary with every object they lead to, renumbered from the document's
// last object number, the encryption dictionary and file identifier when the
// document is written encrypted, a table and a trailer.
std::string WriteWhole(orv::TovPDDocument& document);

// original, the file the document was loaded from, with an update appended:
// what only-modified writing of the catalog and the information dictionary
// gives, a table of just those objects and a trailer that chains to the
// file's own table and keeps its encryption dictionary and identifier.
std::string WriteOnlyModified(orv::TovPDDocument& document, std::string_view original);

}  // namespace docfix
