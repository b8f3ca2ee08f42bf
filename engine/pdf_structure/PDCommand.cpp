/*
 * Copies a command token as a new command with the same text.
 */
#include "PDCommand.h"

namespace orv {

std::unique_ptr<TovPDBaseObject> TovPDCommand::Clone() const { return std::make_unique<TovPDCommand>(text_); }

}  // namespace orv
