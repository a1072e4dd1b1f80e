#!/bin/bash
# Takes the README's screenshots of the game, headless under xvfb-run, into
# docs/screens/ (or the folder given). Run from the repository root after a build:
#
#   tools/take_screens.sh [OUT_DIR]
#
# Each shot starts from fresh settings (some stored values preset, e.g. a
# sticky-wall stage) and a short scripted input.
set -euo pipefail
GAME=${GAME:-build/sunnyside}
OUT=${1:-docs/screens}
mkdir -p "$OUT"

# shot NAME AT INPUT SETTINGS [SIZE]: SETTINGS is "Key=value,..." stored before the run.
shot() {
    local name=$1 at=$2 input=$3 settings=$4 size=${5:-270x480}
    local dir
    dir=$(mktemp -d)
    printf "%b" "$input" >"$dir/in.txt"
    if [ -n "$settings" ]; then
        python3 - "$dir/settings.db" "$settings" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID")
for pair in sys.argv[2].split(","):
    key, value = pair.split("=")
    db.execute("INSERT OR REPLACE INTO settings VALUES (?, 0, ?)", (key, int(value)))
db.commit()
PY
    fi
    xvfb-run -a "$GAME" --headless --seed 3 --now "2024-03-05 10:00" --data-dir "$dir" --input "$dir/in.txt" \
        --screenshot "$OUT/$name.png" --at "$at" --size "$size" --seconds "$(echo "$at + 0.1" | bc)" >/dev/null 2>&1
    rm -rf "$dir"
    echo "$OUT/$name.png"
}

PLAY="7.0 down 0.5 0.908\n7.05 up\n"              # the menu's PLAY button
DROP="${PLAY}9.9 down 0.5 0.3\n10.4 up\n"          # then the press that drops the egg
# Stage 4's kept script is timed from a direct start (the drop at 0.75 s); a run
# through the menu (PLAY at 7.0 s) is at that moment 9.15 s later, so its presses
# move by that much.
STAGE4="${PLAY}$(grep -v '^#' tests/data/stages/Stage4.input | awk '{ $1 = sprintf("%.4f", $1 + 9.15); print }' | sed 's/$/\\n/' | tr -d '\n')" # wins stage 4: the bonus follows

shot game-01-loading 1.0 "" ""
shot game-02-loading-to-cover 4.8 "" ""
shot game-03-menu 7.5 "" ""
shot game-04-play-cover 7.6 "$PLAY" ""
shot game-05-play-hand-waiting-hint 9.5 "$PLAY" ""
shot game-06-drop-release-puff 10.1 "$DROP" ""
shot game-07-egg-falling 10.9 "$DROP" ""
shot game-08-praise 13.0 "$DROP" ""
shot game-09-stage-clear 14.2 "$DROP" ""
shot game-10-sticky-walls-banner 9.1 "$PLAY" "Stage=3,StickyWall=4,LatestStickyWall=4"
shot game-11-lights-out-banner-pan-rim 9.2 "$PLAY" "Stage=3,BlackOut=7,LatestBlackOut=7"
shot game-12-pause-card 11.5 "${DROP}11.0 key-down escape\n11.05 key-up escape\n" ""
shot game-13-leave-review-card 8.5 "7.8 key-down escape\n7.85 key-up escape\n" ""
shot game-14-help-pill 12.6 "${DROP}11.0 down 0.5 0.3\n11.1 up\n11.5 down 0.5 0.3\n11.6 up\n12.0 down 0.5 0.3\n12.1 up\n" ""
shot game-15-bonus-instruction 22.5 "$STAGE4" "Stage=4"
shot game-16-bonus-combo 47 "$STAGE4" "Stage=4"
shot game-17-bonus-summary 53.5 "$STAGE4" "Stage=4"
shot game-18-wide-window 7.5 "" "" 480x270
shot game-19-tall-window 7.5 "" "" 270x600
# The full-screen house advert, as its painter's test draws it.
if [ -x build/sunnyside_tests ]; then
    dir=$(mktemp -d)
    SUNNYSIDE_SHOT_DIR="$dir" build/sunnyside_tests --gtest_filter='HouseAdPainterTest.*' >/dev/null
    cp "$dir/house_ad_interstitial.png" "$OUT/game-20-house-advert.png"
    rm -rf "$dir"
    echo "$OUT/game-20-house-advert.png"
fi
