/*
 * Sets or unsets an environment variable for the life of a TScopedEnv, then restores its earlier
 * value, or its absence, on destruction.
 */
#include "ScopedEnv.h"

#include <cstdlib>

namespace orvtest {

TScopedEnv::TScopedEnv(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
  if (const char* old = std::getenv(name_.c_str())) old_ = old;
  Apply(name_, value);
}

TScopedEnv::~TScopedEnv() { Apply(name_, old_); }

void TScopedEnv::Apply(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    setenv(name.c_str(), value->c_str(), 1);
  } else {
    unsetenv(name.c_str());
  }
}

}  // namespace orvtest
