#pragma once

#include <string_view>

// Small text rules the desktop helpers share: the blanks the old runtime's
// Trim removed and the letter-case-blind comparison of registry names.
namespace orv {

// Drops every byte up to and including the space (controls as well) at both ends.
std::string_view TrimBlanks(std::string_view text);

// Equal when the texts differ at most in the case of ASCII letters.
bool SameTextIgnoringCase(std::string_view a, std::string_view b);

}  // namespace orv
