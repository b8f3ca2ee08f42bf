#include "CheckForNewVersionProcess.h"

#include <gtest/gtest.h>

#include <clocale>

#include "CommaLocale.h"
#include "ScopedEnv.h"
#include "TestPaths.h"

namespace orv {
namespace {

// A user whose locale writes decimals with a comma: the service's "1.6" must
// still read as 1.6 and show as 1.60.
TEST(CheckForNewVersionE2E, CommaLocaleStillReadsAndWritesPoints) {
  auto folder = orvtest::ScratchDir();
  if (auto problem = orvtest::CompileCommaLocale(folder); !problem.empty()) GTEST_SKIP() << problem;
  orvtest::TScopedEnv path("LOCPATH", folder.string());
  ASSERT_NE(std::setlocale(LC_ALL, orvtest::kCommaLocale), nullptr);
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  auto number = ReadVersionNumber("1.6");
  auto text = UpgradeText(kFreeEditionProfile, "1.5", "1.6");
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(number, 1.6f);
  EXPECT_EQ(text, "A newer Free Orvandel is available!\r\nVersion number: 1.60\r\n\r\nWould you like to upgrade now?");
}

}  // namespace
}  // namespace orv
