/*
 * Decodes the text the way shown text is decoded, then looks for the UTF-8 name in it.
 */
#include "ForeignNames.h"

#include <QString>

#include "ProgramText.h"

namespace orvtest {

bool ShowsName(const std::string& text, const std::string& name) {
  return orv::FromShownText(text).contains(QString::fromUtf8(name));
}

}  // namespace orvtest
