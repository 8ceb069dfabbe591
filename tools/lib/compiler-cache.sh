# Sourced by the build scripts: sets `compiler_cache` to the configure arguments that put ccache
# in front of the compilers, when it is installed. CI runs on the developer's own machine, so
# the cache lives in /var/cache/pravela-build and outlasts the fresh clone each run builds in;
# paths are taken relative to the clone and the build folder is left out of the hash, so a clone
# in another folder hits the cache as well. PRAVELA_NO_CCACHE=1 builds without it.
# shellcheck shell=bash
compiler_cache=()
if [[ "${PRAVELA_NO_CCACHE:-0}" != 1 ]] && command -v ccache >/dev/null; then
  if [[ -z "${CCACHE_DIR:-}" ]]; then
    if mkdir -p /var/cache/pravela-build/ccache 2>/dev/null && [[ -w /var/cache/pravela-build/ccache ]]; then
      export CCACHE_DIR=/var/cache/pravela-build/ccache
    fi
  fi
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
  export CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"
  compiler_cache=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
