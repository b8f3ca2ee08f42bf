/*
 * Each Do method calls its optional handler, passing this parser and, for page events, the page
 * number, and does nothing when no handler is set.
 */
#include "ovDocumentparser.h"

namespace orv {

void TovDocumentParser::DoBeginParse() {
  if (onBeginParse_) onBeginParse_(this);
}

void TovDocumentParser::DoEndParse() {
  if (onEndParse_) onEndParse_(this);
}

void TovDocumentParser::DoEndPages() {
  if (onEndPages_) onEndPages_(this);
}

void TovDocumentParser::DoStartPage(int32_t pageNumber) {
  if (onStartPage_) onStartPage_(this, pageNumber);
}

void TovDocumentParser::DoEndPage(int32_t pageNumber) {
  if (onEndPage_) onEndPage_(this, pageNumber);
}

}  // namespace orv
