/*
 * Drives TMyInputQuery::QueryPassword against a mocked masked input box whose Show returns the
 * typed text, or nullopt for cancel.
 */
#include "PasswordInputQuery.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orv {
namespace {

using ::testing::Return;

class TMockInputBox : public TMaskedInputBox {
 public:
  MOCK_METHOD(std::optional<std::string>, Show,
              (const std::string& caption, const std::string& prompt, const std::string& initialValue), (override));
};

TEST(PasswordInputQuery, OkHandsBackTheTypedText) {
  TMockInputBox box;
  // Caption, prompt and the current value reach Show unchanged; the returned text replaces the
  // value and the query returns true.
  EXPECT_CALL(box, Show("Password needed", "Enter it:\r\n", "old")).WillOnce(Return(std::string("new secret")));
  std::string value = "old";
  EXPECT_TRUE(TMyInputQuery(box).QueryPassword("Password needed", "Enter it:\r\n", value));
  EXPECT_EQ(value, "new secret");
}

TEST(PasswordInputQuery, OkWithAnEmptyFieldGivesAnEmptyValue) {
  TMockInputBox box;
  EXPECT_CALL(box, Show).WillOnce(Return(std::string()));
  std::string value = "old";
  EXPECT_TRUE(TMyInputQuery(box).QueryPassword("c", "p", value));
  EXPECT_EQ(value, "");
}

// nullopt means cancel: the query returns false and the value keeps its old contents.
TEST(PasswordInputQuery, CancelLeavesTheValueAlone) {
  TMockInputBox box;
  EXPECT_CALL(box, Show).WillOnce(Return(std::nullopt));
  std::string value = "kept";
  EXPECT_FALSE(TMyInputQuery(box).QueryPassword("c", "p", value));
  EXPECT_EQ(value, "kept");
}

}  // namespace
}  // namespace orv
