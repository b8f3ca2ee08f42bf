#pragma once

#include <string>
#include <string_view>

namespace orv::pdx {

// RC4 of data with key; the same call encrypts and decrypts. Written here
// because the crypto library keeps RC4 only in its legacy provider. An
// empty key gives "".
std::string RC4Crypt(std::string_view key, std::string_view data);

}  // namespace orv::pdx
