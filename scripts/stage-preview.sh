#!/usr/bin/env bash
# Shows one stage again after its layout changed, without a rebuild.
#
#   scripts/stage-preview.sh N                  rewrite stage N and play it in a window
#   scripts/stage-preview.sh N --shot FILE.png  rewrite it and save the frame at --at S (default 8)
#       [--at S] [--plan "6.3167-6.45 9.1-9.35"] plays the press plan first (the drop, then flips)
#
# Only stage N's template is written again (tools/make_stages/stages.json and
# generated.json into build/assets), which takes well under a second; the game
# then starts straight on stage N from a scratch settings folder.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
[[ $# -ge 1 && $1 =~ ^[0-9]+$ ]] || { sed -n '3,6p' "$0" >&2; exit 2; }
stage=$1; shift
shot="" at=8 plan=""
while [[ $# -gt 0 ]]; do
  case $1 in
    --shot) shot=$2; shift 2 ;;
    --at) at=$2; shift 2 ;;
    --plan) plan=$2; shift 2 ;;
    *) sed -n '3,6p' "$0" >&2; exit 2 ;;
  esac
done
[[ -x $build/make_stages && -x $build/sunnyside ]] || { echo "stage-preview: build the game first (make build)" >&2; exit 1; }
"$build/make_stages" --only "$stage" tools/make_stages/stages.json tools/make_stages/generated.json "$build/assets"

data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
start=()
if "$build/sunnyside" --help | grep -q -- '--stage '; then
  start=(--stage "$stage")
else
  # An older game without --stage: store the stage in fresh settings instead.
  command -v sqlite3 >/dev/null || { echo "stage-preview: needs sqlite3 or a game with --stage" >&2; exit 1; }
  sqlite3 "$data/settings.db" "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID; INSERT INTO settings VALUES('Stage', 0, $stage);"
fi
input=()
if [[ -n $plan ]]; then
  for pair in $plan; do printf '%s down 0.50 0.30\n%s up\n' "${pair%-*}" "${pair#*-}"; done > "$data/plan.input"
  input=(--input "$data/plan.input")
fi
if [[ -n $shot ]]; then
  "$build/sunnyside" --headless --mute --offline --data-dir "$data" "${start[@]}" "${input[@]}" \
    --size 360x640 --screenshot "$shot" --at "$at" --seconds "$(awk "BEGIN{print $at + 0.2}")"
  echo "stage-preview: stage $stage at ${at} s -> $shot"
else
  "$build/sunnyside" --windowed --data-dir "$data" "${start[@]}" "${input[@]}"
fi
