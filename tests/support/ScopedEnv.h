#pragma once

#include <optional>
#include <string>

namespace orvtest {

// Sets (or, with nullopt, removes) an environment variable for one test and
// puts the old value back afterwards.
class TScopedEnv {
 public:
  TScopedEnv(std::string name, const std::optional<std::string>& value);
  ~TScopedEnv();
  TScopedEnv(const TScopedEnv&) = delete;
  TScopedEnv& operator=(const TScopedEnv&) = delete;

 private:
  static void Apply(const std::string& name, const std::optional<std::string>& value);

  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace orvtest
