#pragma once

#include <filesystem>

namespace orv {

// The user's private folder for files that live as long as a program run:
// $XDG_RUNTIME_DIR, or else /tmp/orvandel-<uid>, made with mode 0700 and
// accepted only when it is a real folder (no link) owned by the user and
// closed to everyone else. Raises TException when neither can be used: "The
// runtime folder F cannot be used: " and why.
std::filesystem::path UserRuntimeFolder();

}  // namespace orv
