#!/usr/bin/env bash
# Builds the icu.dll the Windows tests run with under Wine (tools/windows/icu/): ICU from
# Debian's source package of the very version the Linux build links, so both builds apply the
# same UTS #46 data. The result is kept in a cache folder outside the tree, keyed by that
# version; a second run only prints its path.
#   build-icu.sh            prints the path of icu.dll, building it first when needed
# The source comes through apt-get source with a source list of its own, made from the
# machine's own archive lines, so the machine's apt configuration stays as it is.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
version="$(dpkg-query -W -f='${Version}' libicu-dev)"
cache="${PRAVELA_BUILD_CACHE:-/var/cache/pravela-build}/icu-${version}-mingw-x86_64"
dll="$cache/bin/icu.dll"
if [[ -f "$dll" ]]; then
  echo "$dll"
  exit 0
fi

work="$cache.work"
source_dir="$cache.source"
rm -rf "$work"
mkdir -p "$work"/{build,data}
log="$work/build.log"
trap 'echo "build-icu: failed; the log is $log" >&2' ERR
started=$SECONDS

# --- source, kept apart so that a failed build does not fetch it again ---------------------
if [[ ! -f "$source_dir/.complete" ]]; then
  rm -rf "$source_dir"
  mkdir -p "$source_dir"/{apt/lists/partial,apt/cache/archives/partial,apt/sources,download}
  apt_options=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$source_dir/apt/sources"
               -o "Dir::State::Lists=$source_dir/apt/lists" -o "Dir::Cache=$source_dir/apt/cache"
               -o APT::Sandbox::User=root)
  for sources in /etc/apt/sources.list.d/*.sources; do
    grep -q '^Types:.*\bdeb\b' "$sources" || continue
    sed -E 's/^Types:.*/Types: deb-src/' "$sources" >"$source_dir/apt/sources/$(basename "$sources")"
  done
  if [[ -f /etc/apt/sources.list ]]; then
    sed -nE 's/^deb (.*)/deb-src \1/p' /etc/apt/sources.list >"$source_dir/apt/sources/main.list"
  fi
  apt-get "${apt_options[@]}" update -qq >>"$log" 2>&1
  (cd "$source_dir/download" &&
     apt-get "${apt_options[@]}" source -qq --download-only "icu=$version") >>"$log" 2>&1
  dpkg-source -x "$source_dir"/download/icu_*.dsc "$source_dir/icu" >>"$log" 2>&1
  rm -rf "$source_dir/apt" "$source_dir/download"
  touch "$source_dir/.complete"
  echo "build-icu: fetched the source of ICU $version in $((SECONDS - started)) s" >&2
fi
icu="$source_dir/icu/source"

# --- data: the packaged data reduced to the normalization data of UTS #46 ------------------
major="${version%%.*}"
package="icudt${major}l"
icupkg -l "$icu/data/in/$package.dat" | grep -vx 'uts46.nrm' >"$work/data/remove.txt"
icupkg -r "$work/data/remove.txt" "$icu/data/in/$package.dat" "$work/data/$package.dat"
genccode -q -d "$work/data" "$work/data/$package.dat"
# ICU's common library looks for the data under its entry point's name, icudt<major>_dat.
sed -i "s/\b${package}_dat\b/icudt${major}_dat/" "$work/data/${package}_dat.c"

# --- library --------------------------------------------------------------------------------
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache
                                          -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$here/icu" -B "$work/build" "${generator[@]}" "${launcher[@]}" \
  -DCMAKE_TOOLCHAIN_FILE="$here/../../cmake/toolchains/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DICU_SOURCE_DIR="$icu" \
  -DICU_DATA_SOURCE="$work/data/${package}_dat.c" -DCMAKE_INSTALL_PREFIX="$cache" >>"$log" 2>&1
cmake --build "$work/build" --parallel "$(nproc)" >>"$log" 2>&1
cmake --install "$work/build" --strip >>"$log" 2>&1
echo "build-icu: ICU $version for Windows built in $((SECONDS - started)) s" >&2
rm -rf "$work" "$source_dir"
echo "$dll"
