#!/bin/sh
# The benchmark: the program against the engine's floor, MiniBrowser, Chromium --app and GNOME
# Web, in the end-to-end test world, with URL parsing beside it. One table on the output.
#   bench/run.sh [build-dir] [options of bench/run.py: --rounds N, --only KEY,..., ...]
# Installs the peers listed in bench/packages.txt (not needed by the tests) and builds the
# program, the floor window and the URL benchmark first. Needs root, like the end-to-end tests.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$here/.." && pwd)/build
case "${1:-}" in
  -*|"") ;;
  *) build=$(cd "$1" && pwd); shift ;;
esac

missing=""
for package in $(grep -v '^#' "$here/packages.txt"); do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing="$missing $package"
done
if [ -n "$missing" ]; then
  echo "installing:$missing" >&2
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get -o DPkg::Lock::Timeout=900 install -y --no-install-recommends $missing >&2
fi

[ -f "$build/build.ninja" ] || [ -f "$build/Makefile" ] ||
  cmake -S "$here/.." -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
cmake --build "$build" --target pravela-desktop-sample pravela_floor_window pravela_url_bench >&2
exec /usr/bin/python3 "$here/run.py" --build "$build" "$@"
