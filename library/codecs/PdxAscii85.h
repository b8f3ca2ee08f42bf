#pragma once

#include <string>
#include <string_view>

// The ASCII85 and ASCIIHex filters of the pro engine.
namespace orv::pdx {

std::string ASCII85DecodeString(std::string_view data);
// Lines of at most about 70 characters, ended by "~>".
std::string ASCII85EncodeString(std::string_view data);
// "<...>" read as hexadecimal pairs; any other text gives "".
std::string HexStringToBytes(std::string_view text);
// Bytes as "<...>" with two upper-case hexadecimal digits each.
std::string BytesToHexString(std::string_view bytes);

}  // namespace orv::pdx
