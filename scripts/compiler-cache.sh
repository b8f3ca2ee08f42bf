# Sourced by the build scripts: compiles through ccache when it is installed.
# Paths are kept relative to the checkout and the build folder is left out of
# the key, so a fresh clone elsewhere on the same machine (CI's) reuses the
# objects of the run before it.
cache_launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
  export CCACHE_NOHASHDIR=1
  export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-20G}
  cache_launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
