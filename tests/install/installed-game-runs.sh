#!/usr/bin/env bash
# Installs the built game into a fresh prefix (copying, building nothing) and
# plays it headless from a folder outside the source and build trees: the
# installed binary must find the installed resource store and reach the menu.
# Then the installed menu entry and metainfo go through their validators.
#
# usage: installed-game-runs.sh BUILD_DIR APP_ID
set -euo pipefail
build=$(cd "$1" && pwd)
app_id=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$tmp/prefix
cmake --install "$build" --prefix "$prefix" > "$tmp/install.log" || { cat "$tmp/install.log"; fail "cmake --install"; }
for f in bin/sunnyside share/sunnyside/Scenes share/applications/$app_id.desktop \
         share/metainfo/$app_id.metainfo.xml share/icons/hicolor/scalable/apps/$app_id.svg \
         share/icons/hicolor/48x48/apps/$app_id.png share/man/man6/sunnyside.6.gz; do
  [ -e "$prefix/$f" ] || fail "the installation has no $f"
done

cd "$tmp"
"$prefix/bin/sunnyside" --version | grep -Eq '^sunnyside [0-9]+\.[0-9]+\.[0-9]+' || fail "--version"
HOME=$tmp/home "$prefix/bin/sunnyside" --headless --seconds 7 --seed 1 --data-dir "$tmp/data" \
  --trace "$tmp/trace.jsonl" > "$tmp/run.log" 2>&1 || { cat "$tmp/run.log"; fail "the installed game did not run"; }
grep -q "Resource store: $prefix/share/sunnyside;" "$tmp/trace.jsonl" ||
  fail "the installed game did not use the installed resource store: $(grep -m1 'Resource store' "$tmp/trace.jsonl")"
grep -q '"kind":"ui_state","state":"MENU"' "$tmp/trace.jsonl" || fail "the installed game never reached the menu"

desktop-file-validate "$prefix/share/applications/$app_id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/$app_id.metainfo.xml" ||
  fail "appstreamcli validate"
echo "installed game ran from $prefix and reached the menu; menu entry and metainfo are valid"
