/*
 * Builds Type 1 charstrings and whole font programs for fixtures. Type1Charstring turns text into
 * bytes through EncodeNumber and the operator table. TType1Font::Build encrypts each subroutine
 * and glyph with the charstring key unless LenIV is negative, wraps them in Private and
 * CharStrings, eexec-encrypts that part and reports the three section lengths. SplitType1File
 * recovers those lengths from a finished file by finding its markers.
 */
#include "Type1Builder.h"

#include <charconv>
#include <map>
#include <sstream>

namespace orvtest {
namespace {

const std::map<std::string, std::string, std::less<>>& Operators() {
  static const std::map<std::string, std::string, std::less<>> ops = {
      {"hstem", "\x01"},        {"vstem", "\x03"},       {"vmoveto", "\x04"},    {"rlineto", "\x05"},
      {"hlineto", "\x06"},      {"vlineto", "\x07"},     {"rrcurveto", "\x08"},  {"closepath", "\x09"},
      {"callsubr", "\x0a"},     {"return", "\x0b"},      {"hsbw", "\x0d"},       {"endchar", "\x0e"},
      {"rmoveto", "\x15"},      {"hmoveto", "\x16"},     {"vhcurveto", "\x1e"},  {"hvcurveto", "\x1f"},
      {"dotsection", "\x0c\x00"}, {"vstem3", "\x0c\x01"}, {"hstem3", "\x0c\x02"}, {"seac", "\x0c\x06"},
      {"sbw", "\x0c\x07"},      {"div", "\x0c\x0c"},     {"callothersubr", "\x0c\x10"}, {"pop", "\x0c\x11"},
      {"setcurrentpoint", "\x0c\x21"}};
  return ops;
}

// Chooses the shortest charstring number form. For example, 100 becomes the byte 239 (100 + 139),
// and 500 becomes 248 and 136, since 500 - 108 = 392 = 1 × 256 + 136. The value -500 becomes 252
// and 136, and anything beyond ±1131 becomes 255 followed by four bytes, high byte first.
std::string EncodeNumber(int32_t v) {
  if (v >= -107 && v <= 107) return std::string(1, static_cast<char>(v + 139));
  if (v >= 108 && v <= 1131) return {static_cast<char>((v - 108) / 256 + 247), static_cast<char>((v - 108) % 256)};
  if (v >= -1131 && v <= -108)
    return {static_cast<char>((-v - 108) / 256 + 251), static_cast<char>((-v - 108) % 256)};
  const auto u = static_cast<uint32_t>(v);
  return {'\xff', static_cast<char>(u >> 24), static_cast<char>(u >> 16), static_cast<char>(u >> 8),
          static_cast<char>(u)};
}

// Prepends drop zero bytes (none when drop is negative), then XORs each byte with the high byte of
// r. It advances r from the cipher byte, so every byte depends on all the bytes before it.
std::string Encrypt(uint16_t key, std::string_view plain, int drop) {
  std::string data(static_cast<size_t>(drop < 0 ? 0 : drop), '\0');
  data += plain;
  uint16_t r = key;
  for (char& ch : data) {
    const auto c = static_cast<uint8_t>(static_cast<uint8_t>(ch) ^ (r >> 8));
    r = static_cast<uint16_t>((c + r) * 52845u + 22719u);
    ch = static_cast<char>(c);
  }
  return data;
}

// Writes two lowercase digits per byte and a newline after every 64 digits.
std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
    if (i % 32 == 31) out += '\n';
  }
  return out;
}

}  // namespace

// A word that parses as a decimal int is encoded as a number; any other word goes to at(), which
// throws std::out_of_range for an unknown operator.
std::string Type1Charstring(std::string_view text) {
  std::istringstream in{std::string(text)};
  std::string word, out;
  while (in >> word) {
    int32_t v = 0;
    if (std::from_chars(word.data(), word.data() + word.size(), v).ec == std::errc()) out += EncodeNumber(v);
    else out += Operators().at(word);
  }
  return out;
}

std::vector<std::string> StandardType1Subrs() {
  return {"3 0 callothersubr pop pop setcurrentpoint return", "0 1 callothersubr return",
          "0 2 callothersubr return", "return"};
}

TType1Font::TProgram TType1Font::Build() const {
  // Uses key 4330 with LenIV leading bytes. A negative LenIV leaves the bytes plain, and the same
  // value is written as /lenIV.
  auto charstring = [&](const std::string& text) {
    const std::string plain = Type1Charstring(text);
    return LenIV < 0 ? plain : Encrypt(4330, plain, LenIV);
  };
  std::string clear =
      "%!PS-AdobeFont-1.0: OrvTest 001.000\n11 dict begin\n/FontName /OrvTest def\n/FontType 1 def\n"
      "/PaintType 0 def\n/FontMatrix [0.001 0 0 0.001 0 0] readonly def\n/FontBBox {-100 -300 1100 1100} readonly def\n"
      "/Encoding " + EncodingText + " def\ncurrentdict end\ncurrentfile eexec\n";
  std::string priv =
      "dup /Private 9 dict dup begin\n/RD{string currentfile exch readstring pop}executeonly def\n"
      "/ND{noaccess def}executeonly def\n/NP{noaccess put}executeonly def\n/BlueValues [] def\n"
      "/MinFeature{16 16} def\n/password 5839 def\n/lenIV " + std::to_string(LenIV) + " def\n/Subrs " +
      std::to_string(Subrs.size()) + " array\n";
  for (size_t i = 0; i < Subrs.size(); ++i) {
    const std::string data = charstring(Subrs[i]);
    // The count before RD is the encrypted size, LenIV bytes included, because RD reads exactly
    // that many bytes.
    priv += "dup " + std::to_string(i) + " " + std::to_string(data.size()) + " RD " + data + " NP\n";
  }
  priv += "ND\n2 index /CharStrings " + std::to_string(Glyphs.size()) + " dict dup begin\n";
  for (const auto& [name, text] : Glyphs) {
    const std::string data = charstring(text);
    priv += "/" + name + " " + std::to_string(data.size()) + " RD " + data + " ND\n";
  }
  priv += "end\nend\nreadonly put\nnoaccess put\ndup/FontName get exch definefont pop\nmark currentfile closefile\n";
  // Encrypts with the eexec key 55665 behind four leading bytes. In hex form the added newline
  // counts in Length2.
  std::string encrypted = Encrypt(55665, priv, 4);
  if (Form == TEexecForm::Hex) encrypted = Hex(encrypted) + "\n";
  std::string trailer;
  // 8 × 65 bytes plus 12 for "cleartomark\n" make Length3 532.
  for (int i = 0; i < 8; ++i) trailer += std::string(64, '0') + "\n";
  trailer += "cleartomark\n";
  return {clear + encrypted + trailer, static_cast<int64_t>(clear.size()), static_cast<int64_t>(encrypted.size()),
          static_cast<int64_t>(trailer.size())};
}

// Takes the cleartext through the first "eexec" and any CR or LF after it. Takes the trailer from
// the last "cleartomark", extended backwards over zeros and line ends but never past the
// cleartext. If neither marker is present, the whole file is cleartext and the other two lengths
// are 0.
TType1Font::TProgram SplitType1File(std::string data) {
  size_t clear = data.find("eexec");
  clear = clear == std::string::npos ? data.size() : clear + 5;
  while (clear < data.size() && (data[clear] == '\r' || data[clear] == '\n')) ++clear;
  size_t trailer = data.rfind("cleartomark");
  trailer = trailer == std::string::npos ? data.size() : trailer;
  while (trailer > clear && (data[trailer - 1] == '0' || data[trailer - 1] == '\r' || data[trailer - 1] == '\n'))
    --trailer;
  const auto size = static_cast<int64_t>(data.size());
  return {std::move(data), static_cast<int64_t>(clear), static_cast<int64_t>(trailer - clear),
          size - static_cast<int64_t>(trailer)};
}

}  // namespace orvtest
