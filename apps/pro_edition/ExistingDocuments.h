#pragma once

#include <string>
#include <vector>

#include "ConversionProcess.h"

namespace orv {

// The documents the rows would be converted into that are there already, in
// row order, each once.
std::vector<std::string> ExistingDocuments(const std::vector<TConversionRow>& rows, const TConversionOptions& options);

// The one question before a batch replaces documents: it names them (the
// first few, then how many more) and where they are, and says that No
// converts nothing. documents: from ExistingDocuments, not empty.
std::string ReplaceQuestion(const std::vector<std::string>& documents, const TConversionOptions& options);

}  // namespace orv
