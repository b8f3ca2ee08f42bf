# Sourced by run-main.sh and test.sh: the settings build/ is compiled with.
# Both commands configure it alike (warnings as errors included; only the
# tests are left out by command 1), so that command 2 finds command 1's
# objects up to date, in ninja and in the compiler cache, and compiles the
# tests alone.
normal_build_options=(-DORV_BUILD_GUI=ON -DORV_SANITIZE=OFF -DORV_WERROR=ON)
