#!/usr/bin/env bash
# Builds the Debian package from the built game (CPack copies, it builds
# nothing) and runs lintian on it. Every tag lintian prints fails the test,
# except those listed in lintian-accepted.txt beside this script, each with
# the reason it is accepted.
#
# usage: package-passes-lintian.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

(cd "$tmp" && cpack -G DEB -B "$tmp" --config "$build/CPackConfig.cmake" > "$tmp/cpack.log" 2>&1) ||
  { cat "$tmp/cpack.log"; echo "FAIL: cpack" >&2; exit 1; }
deb=$(ls "$tmp"/sunnyside_*.deb)
dpkg-deb --field "$deb" Depends
accepted=$({ grep -v '^#' "$here/lintian-accepted.txt" || true; } | awk 'NF {print $1}' | paste -sd, -)
# Lintian warns that it runs as root, which says nothing about the package.
{ lintian --tag-display-limit 0 --display-info ${accepted:+--suppress-tags "$accepted"} "$deb" 2>&1 || true; } |
  { grep -v "running with root privileges is not recommended" || true; } > "$tmp/lintian.txt"
if [ -s "$tmp/lintian.txt" ]; then
  cat "$tmp/lintian.txt"
  echo "FAIL: lintian reported the lines above" >&2
  exit 1
fi
echo "lintian: nothing to report on $(basename "$deb")"
