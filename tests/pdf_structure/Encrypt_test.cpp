/*
 * Checks that what the writing side encrypts, together with its encryption values, is accepted by
 * the reading side. AsRead turns the writer's key length, O, U, P and file identifier into reader
 * settings, with byte strings in hex form. ReadBack first authenticates a password with one
 * TovDecrypt, then gives the resulting file key to a second TovDecrypt over the ciphertext and
 * reads the plain text out. The tests cover round trips at 40 and 128 bits, a missing owner
 * password, EncodeTo counts and failures, and fixed expected values for O, U, P, the file key and
 * one encrypted text.
 */
#include "Encrypt.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Decrypt.h"
#include "MemoryStream.h"
#include "PDUtils.h"
#include "Streams.h"

namespace orv {
namespace {

std::string Hex(std::span<const uint8_t> bytes) {
  // Wraps the hex digits in angle brackets, the PDF hex-string form; the bytes 0A FF give
  // "<0AFF>".
  return "<" + BufferToHex(bytes.data(), static_cast<int32_t>(bytes.size())) + ">";
}

// The encryption dictionary's values as the reading side takes them.
TovEncryptionSettings AsRead(const TovEncrypt& encrypt) {
  TovEncryptionSettings read;
  // Any key length other than 40 is read as the 128-bit level.
  read.SetLevel(encrypt.GetKeyBits() == 40 ? TovPDFEncryptionLevel::el40Bit : TovPDFEncryptionLevel::el128Bit);
  read.SetOwnerPassword(Hex(encrypt.GetOwnerData()));
  read.SetUserPassword(Hex(encrypt.GetUserData()));
  read.SetPermissionValue(encrypt.GetPermissionValue());
  read.SetFileID(Hex(encrypt.GetFileID()));
  return read;
}

// What the reading side decrypts from data as object (number, 0) with password.
std::string ReadBack(const TovEncrypt& encrypt, const std::string& data, int32_t number, const std::string& password) {
  TovEncryptionSettings read = AsRead(encrypt);
  auto source = std::make_shared<TovMemoryStream>(std::make_shared<TMemoryStream>(data), 0,
                                                  static_cast<int32_t>(data.size()), true);
  // This instance has no source and only checks the password and derives the file key.
  TovDecrypt checker(nullptr, 0, 0, read);
  TovEncryptionSettings granted;
  // "refused" marks a rejected password, which no decryption of the test texts produces.
  if (!checker.Authenticate(granted, password)) return "refused";
  // The object number, with generation 0, feeds the per-object key, which is why object 8 cannot
  // decrypt what was written as object 9.
  TovDecrypt decrypt(source.get(), 0, number, read);
  decrypt.SetFileKey(checker.GetFileKey());
  // Reset comes after SetFileKey, so reading starts from the first byte with the key already set.
  decrypt.Reset();
  std::string plain;
  for (int32_t c = decrypt.GetChar(); c >= 0; c = decrypt.GetChar()) plain += static_cast<char>(c);
  return plain;
}

TEST(Encrypt, WhatEncodeWritesTheReadingSideOpensWithEitherPassword) {
  for (auto level : {TovPDFEncryptionLevel::el40Bit, TovPDFEncryptionLevel::el128Bit}) {
    SCOPED_TRACE(static_cast<int>(level));
    TovEncryptionSettings settings;
    settings.SetEnabled(true);
    settings.SetLevel(level);
    settings.SetUserPassword("user");
    settings.SetOwnerPassword("owner");
    auto platform = std::make_shared<TMemoryStream>();
    // The encrypted bytes land in platform, where ToString reads them back.
    TovMemoryStream target(platform, 0, 0, false);
    TovEncrypt encrypt(&target, 0, 9, settings, "D:20260101");
    EXPECT_EQ(encrypt.GetKeyBits(), level == TovPDFEncryptionLevel::el40Bit ? 40 : 128);
    // Encode answers the number of bytes it wrote: 11, the length of "secret text".
    EXPECT_EQ(encrypt.Encode(reinterpret_cast<const uint8_t*>("secret text"), 11), 11);
    const std::string written = platform->ToString();
    EXPECT_NE(written, "secret text");
    EXPECT_EQ(ReadBack(encrypt, written, 9, "user"), "secret text");
    EXPECT_EQ(ReadBack(encrypt, written, 9, "owner"), "secret text");
    // A wrong password is rejected outright rather than producing wrong text.
    EXPECT_EQ(ReadBack(encrypt, written, 9, "other"), "refused");
    EXPECT_NE(ReadBack(encrypt, written, 8, "user"), "secret text") << "the key is the object's own";
  }
}

TEST(Encrypt, AnEmptyOwnerPasswordTakesTheUserPassword) {
  TovEncryptionSettings settings;
  settings.SetEnabled(true);
  settings.SetUserPassword("user");
  // A null target is enough here because Encrypt returns its ciphertext as a string.
  TovEncrypt encrypt(nullptr, 0, 1, settings, "");
  EXPECT_EQ(ReadBack(encrypt, encrypt.Encrypt("x"), 1, "user"), "x");
  TovEncryptionSettings read = AsRead(encrypt);
  TovDecrypt checker(nullptr, 0, 0, read);
  TovEncryptionSettings granted;
  ASSERT_TRUE(checker.Authenticate(granted, "user"));
  // With no owner password set, the user password authenticates as the owner too.
  EXPECT_TRUE(checker.GetOwnerMatched()) << "the user password is then the owner's too";
}

TEST(Encrypt, EncodeToEncryptsCountBytesOfItsSourceAndAFailureWritesNothing) {
  TovEncryptionSettings settings;
  settings.SetEnabled(true);
  auto platform = std::make_shared<TMemoryStream>();
  TovMemoryStream target(platform, 0, 0, false);
  TovEncrypt encrypt(&target, 0, 4, settings, "id");
  TovMemoryStream source(std::make_shared<TMemoryStream>("abcdef"), 0, 6, true);
  EXPECT_EQ(encrypt.EncodeTo(source, 4), 4);
  // EncodeTo read "abcd", the first 4 of the 6 source bytes, and its output matches Encrypt of
  // those same bytes.
  EXPECT_EQ(platform->ToString(), encrypt.Encrypt("abcd"));
  TovEncrypt nowhere(nullptr, 0, 4, settings, "id");
  // Without a target, Encode writes nothing and answers 0.
  EXPECT_EQ(nowhere.Encode(reinterpret_cast<const uint8_t*>("abc"), 3), 0);
  // A negative count answers 0.
  EXPECT_EQ(encrypt.EncodeTo(source, -1), 0);
}

TEST(Encrypt, OUTheFileKeyAndObjectKeysAreTheKnownAnswers) {
  // What qpdf 11 computes for the passwords "user" and "owner" and the
  // identifier our writer derives from "D:20260101"; the text "Known
  // answer" encrypted as object 2. From revision 3 on only U's first 16
  // bytes are defined.
  struct Case {
    TovPDFEncryptionLevel level;
    bool printOnly;
    int32_t p;
    const char* o;
    const char* u;
    const char* fileKey;
    const char* encrypted;
  };
  // The first case is 40 bits with print-only permissions and the second is 128 bits with all
  // permissions. The file key holds 10 hex digits (5 bytes, 40 bits) in the first case and 32
  // digits (16 bytes) in the second.
  const Case cases[] = {
      {TovPDFEncryptionLevel::el40Bit, true, -60, "94E8094419662A774442FB072E3D9F19E9D130EC09A4D0061E78FE920F7AB62F",
       "478414F2B9E55821F5BB4DE4EB91A7C8B43DFE9B996B97730E15E3BCEC450C36", "726DE4D10E", "A4F71CE9F37F7510444CE273"},
      {TovPDFEncryptionLevel::el128Bit, false, -4, "0BA3835F88F90388E74E54584125CE142BE0DE24C6B0D37746E075B891756671",
       "A137701377AF726AA756AFA478125F98", "3D46B6E4AAAD1B7D2B3A633526A90785", "A079F2CD39F0915D882F759E"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileKey);
    TovEncryptionSettings settings;
    settings.SetEnabled(true);
    settings.SetLevel(c.level);
    settings.SetUserPassword("user");
    settings.SetOwnerPassword("owner");
    TovUserPermissions permissions = TovUserPermissions::All();
    if (c.printOnly) {
      // Starts from no permissions and adds printing alone.
      permissions = TovUserPermissions();
      permissions.Add(TovUserPermissionsType::AllowPrint);
    }
    settings.SetUserPermissions(permissions);
    // Object number 2 matches the object under which the expected ciphertext was computed.
    TovEncrypt encrypt(nullptr, 0, 2, settings, "D:20260101");
    const auto hex = [](std::span<const uint8_t> bytes) {
      return BufferToHex(bytes.data(), static_cast<int32_t>(bytes.size()));
    };
    // Both cases expect the same identifier, so it depends neither on level nor on permissions.
    EXPECT_EQ(hex(encrypt.GetFileID()), "9659978A59A194963AC6FF5222BD7218");
    EXPECT_EQ(encrypt.GetPermissionValue(), c.p);
    EXPECT_EQ(hex(encrypt.GetOwnerData()), c.o);
    // Compares only as many hex digits as c.u holds: 64 in the first case and 32 in the second.
    EXPECT_EQ(hex(encrypt.GetUserData()).substr(0, std::string_view(c.u).size()), c.u);
    const std::string encrypted = encrypt.Encrypt("Known answer");
    EXPECT_EQ(hex(std::span(reinterpret_cast<const uint8_t*>(encrypted.data()), encrypted.size())), c.encrypted);
    // The reading side finds the same file key with either password.
    for (const char* password : {"user", "owner"}) {
      TovDecrypt checker(nullptr, 0, 0, AsRead(encrypt));
      TovEncryptionSettings granted;
      ASSERT_TRUE(checker.Authenticate(granted, password));
      // Two hex digits per byte: 10 digits give 5 bytes and 32 give 16, so only that prefix of the
      // derived key is compared.
      const size_t length = std::string_view(c.fileKey).size() / 2;
      EXPECT_EQ(hex(std::span(checker.GetFileKey().data(), length)), c.fileKey) << password;
    }
  }
}

}  // namespace
}  // namespace orv
