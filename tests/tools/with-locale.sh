#!/bin/sh
# Runs a command under a locale the machine may not have (Debian's base image has only C.UTF-8):
# compiled once with localedef into a folder of its own, which LOCPATH points the C library at.
# Usage: with-locale.sh pt_BR.UTF-8 command [arguments...]
set -eu
locale=$1
shift
folder=${PRAVELA_LOCALE_DIR:-${TMPDIR:-/tmp}/pravela-locales}
mkdir -p "$folder"
if [ ! -d "$folder/$locale" ]; then
  building=$(mktemp -d "$folder/.building.XXXXXX")
  # Warnings about the locale's sources are no reason to stop; a locale that was not written is.
  localedef -i "${locale%%.*}" -f "${locale#*.}" "$building/$locale" >/dev/null 2>&1 || true
  if [ ! -f "$building/$locale/LC_CTYPE" ]; then
    echo "with-locale.sh: cannot build the locale $locale" >&2
    rm -rf "$building"
    exit 1
  fi
  # Another run may have built it meanwhile: either copy will do.
  mv -T "$building/$locale" "$folder/$locale" 2>/dev/null || true
  rm -rf "$building"
fi
unset LC_ALL LANGUAGE
exec env LOCPATH="$folder" LANG="$locale" "$@"
