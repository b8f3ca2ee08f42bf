/*
 * Tests reading installer values from a text registry file named by ORVANDEL_REGISTRY. The file
 * holds bracketed sections per product key, each with quoted name=value pairs. A missing file,
 * section or value each reads as an empty string.
 */
#include "RegistryAccess.h"

#include <gtest/gtest.h>

#include "ScopedEnv.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace orv {
namespace {

// Without the variable, the path falls back to the fixed default. The inner scope restores the
// variable before the set case runs.
TEST(RegistryAccess, RegistryFileIsASettingWithADefault) {
  {
    orvtest::TScopedEnv unset("ORVANDEL_REGISTRY", std::nullopt);
    EXPECT_EQ(RegistryFilePath(), "/etc/orvandel/registry.reg");
  }
  orvtest::TScopedEnv set("ORVANDEL_REGISTRY", "/tmp/elsewhere.reg");
  EXPECT_EQ(RegistryFilePath(), "/tmp/elsewhere.reg");
}

TEST(RegistryAccess, ReadsTheInstallersValuesPerProduct) {
  auto file = orvtest::ScratchDir() / "registry.reg";
  orvtest::WriteFile(file,
                     "[HKEY_LOCAL_MACHINE\\Software\\Velmora\\Free Orvandel]\n"
                     "\"Version\"=\"1.5\"\n\"Website\"=\"http://free.example/\"\n"
                     "[HKEY_LOCAL_MACHINE\\Software\\Velmora\\Quenzor Orvandel Pro]\n"
                     "\"Version\"=\"2.3\"\n\"InstallPath\"=\"/opt/pro/OrvandelPro\"\n");
  orvtest::TScopedEnv setting("ORVANDEL_REGISTRY", file.string());
  EXPECT_EQ(ReadInstalledVersion(kFreeProductKey), "1.5");
  EXPECT_EQ(ReadInstalledWebsite(kFreeProductKey), "http://free.example/");
  EXPECT_EQ(ReadInstallPath(kFreeProductKey), "");
  EXPECT_EQ(ReadInstalledVersion(kProProductKey), "2.3");
  EXPECT_EQ(ReadInstalledWebsite(kProProductKey), "") << "missing value";
  EXPECT_EQ(ReadInstallPath(kProProductKey), "/opt/pro/OrvandelPro") << "\\SOFTWARE matches \\Software";
  EXPECT_EQ(ReadInstalledVersion("Unknown Product"), "");
}

TEST(RegistryAccess, MissingRegistryFileGivesEmptyValues) {
  orvtest::TScopedEnv setting("ORVANDEL_REGISTRY", (orvtest::ScratchDir() / "absent.reg").string());
  EXPECT_EQ(ReadInstalledVersion(kFreeProductKey), "");
  EXPECT_EQ(ReadInstalledWebsite(kFreeProductKey), "");
  EXPECT_EQ(ReadInstallPath(kProProductKey), "");
}

TEST(RegistryAccess, InstallScriptWritesWhatTheReadersRead) {
  auto file = orvtest::ScratchDir() / "etc" / "registry.reg";
  auto script = orvtest::SourceDir() / "scripts" / "install-registry.sh";
  auto run = orvtest::Run({"env", "ORVANDEL_REGISTRY=" + file.string(), "ORVANDEL_WEBSITE_HOST=site.example:8080",
                           "ORVANDEL_FREE_VERSION=1.\"5\\", "bash", script.string()},
                          true);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  orvtest::TScopedEnv setting("ORVANDEL_REGISTRY", file.string());
  EXPECT_EQ(ReadInstalledVersion(kFreeProductKey), "1.\"5\\") << "quote and backslash survive the round trip";
  EXPECT_EQ(ReadInstalledWebsite(kFreeProductKey), "http://site.example:8080/");
  EXPECT_EQ(ReadInstalledVersion(kProProductKey), "2.3");
  EXPECT_EQ(ReadInstalledWebsite(kProProductKey), "http://site.example:8080/");
}

}  // namespace
}  // namespace orv
