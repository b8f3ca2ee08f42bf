#include "CheckForNewVersionProcess.h"

#include <gtest/gtest.h>

#include <clocale>

#include "ScopedEnv.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace orv {
namespace {

// A user whose locale writes decimals with a comma: the service's "1.6" must
// still read as 1.6 and show as 1.60. The locale is compiled into the scratch
// folder, so the test needs no locale installed on the machine.
TEST(CheckForNewVersionE2E, CommaLocaleStillReadsAndWritesPoints) {
  if (!orvtest::HaveTool("localedef")) GTEST_SKIP() << "localedef is missing";
  auto folder = orvtest::ScratchDir();
  auto made = orvtest::Run({"localedef", "-i", "de_DE", "-f", "UTF-8", (folder / "de_DE.UTF-8").string()}, true);
  if (made.exitCode != 0) GTEST_SKIP() << "cannot compile a German locale: " << made.output;
  orvtest::TScopedEnv path("LOCPATH", folder.string());
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  auto number = ReadVersionNumber("1.6");
  auto text = UpgradeText(kFreeEditionProfile, "1.5", "1.6");
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(number, 1.6f);
  EXPECT_EQ(text, "A newer Free Orvandel is available!\r\nVersion number: 1.60\r\n\r\nWould you like to upgrade now?");
}

}  // namespace
}  // namespace orv
