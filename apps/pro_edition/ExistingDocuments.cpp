/*
 * Finds which documents a batch would write that already exist on disk, and words the single
 * replace question for them. ExistingDocuments derives each path with RowDocumentPath, just as the
 * conversion does. ReplaceQuestion builds its text from that list and the output folder option,
 * naming at most five files.
 */
#include "ExistingDocuments.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "TextHelpers.h"

namespace orv {

namespace {

namespace fs = std::filesystem;

// More names would push the buttons off a small screen.
constexpr size_t kNamedDocuments = 5;

// Documents in the output folder go by their names under the folder's;
// documents beside their PDFs by their whole paths.
std::string NameList(const std::vector<std::string>& documents, bool inOutputFolder) {
  // Example: with 8 documents, the first 5 are named and the list ends with "and 3 more".
  const size_t named = std::min(documents.size(), kNamedDocuments);
  std::string list;
  for (size_t i = 0; i < named; ++i)
    list += (inOutputFolder ? fs::path(documents[i]).filename().string() : documents[i]) + "\r\n";
  if (documents.size() > named) list += "and " + std::to_string(documents.size() - named) + " more\r\n";
  return list;
}

}  // namespace

std::vector<std::string> ExistingDocuments(const std::vector<TConversionRow>& rows, const TConversionOptions& options) {
  std::vector<std::string> existing;
  std::set<std::string> seen;
  for (const TConversionRow& row : rows) {
    const std::string document = RowDocumentPath(row, options);
    std::error_code ignored;
    // An error while checking a path counts as "not there". The set drops a document that a later
    // row would write again, keeping the document at the place of its first row.
    if (fs::exists(document, ignored) && seen.insert(document).second) existing.push_back(document);
  }
  return existing;
}

std::string ReplaceQuestion(const std::vector<std::string>& documents, const TConversionOptions& options) {
  const bool one = documents.size() == 1;
  // A folder of blanks counts as no folder, matching the trim that RowDocumentPath applies.
  const bool inOutputFolder = !TrimBlanks(options.outputFolder).empty();
  // With an output folder set, every document has that folder as its parent, so the first
  // document's parent names it; documents must not be empty.
  const std::string where = inOutputFolder ? "in the output folder " + fs::path(documents.front()).parent_path().string()
                                           : (one ? "beside its PDF file" : "beside their PDF files");
  const std::string head = one ? "This document already exists " : std::to_string(documents.size()) +
                                                                        " documents already exist ";
  return head + where + ":\r\n" + NameList(documents, inOutputFolder) + "\r\n" +
         (one ? "Replace it?" : "Replace them?") + " If you answer No, nothing is converted.";
}

}  // namespace orv
