#!/usr/bin/env bash
# The drawing threads under ThreadSanitizer: the render and drawing tests with 2, 3 and 4
# drawing threads, the README screens, large headless screenshots and windowed runs on
# SDL's dummy video driver (a software window surface), all from a -DSUNNYSIDE_TSAN=ON
# build.
#   scripts/tsan.sh BUILD_DIR
# Fails on any ThreadSanitizer report, a failing test or a failing run.
set -euo pipefail

build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
work="$build/tsan-run"
rm -rf "$work"
mkdir -p "$work/reports"
# Every report goes to a file of its own (the screens' script drops the game's output).
export TSAN_OPTIONS="halt_on_error=0 second_deadlock_stack=1 log_path=$work/reports/tsan"
failed=0

tests='DrawingBands*:BandedFrame*:RenderSystem*:TextureCache*:RenderContext*:SpriteDrawing*:SoftwareDrawing*'
tests+=':PixelBlend*:WindowDrawing*:WindowedScript*:*WindowedScriptRun*:ScreenRun*:ScreenshotCommandLine*'
tests+=':*DrawingOrder*:*TurnedSprite*:*RenderOrder*:*ChangeTextDraw*:ParticleSystem*:HouseAdPainter*'
for threads in 2 3 4; do
  echo "tsan: drawing tests on $threads threads"
  SUNNYSIDE_DRAW_THREADS=$threads nice -n 10 "$build/sunnyside_tests" --gtest_filter="$tests" --gtest_brief=1 \
    > "$work/tests-$threads.txt" 2>&1 || { echo "tsan: tests failed on $threads threads (see $work/tests-$threads.txt)"; failed=1; }
done

echo "tsan: the README screens"
(cd "$root" && SUNNYSIDE_DRAW_THREADS=4 GAME="$build/sunnyside" nice -n 10 tools/take_screens.sh "$work/screens" > /dev/null) ||
  { echo "tsan: the screens failed"; failed=1; }

# run NAME FLAGS...: stage 4 with its kept input, a frame written at 3 s.
run() {
  local name=$1
  shift
  local data
  data=$(mktemp -d)
  SUNNYSIDE_DRAW_THREADS=4 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 600 nice -n 10 "$build/sunnyside" \
    --data-dir "$data" --assets "$build/assets" --now "2026-12-24 12:00" --stage 4 \
    --input "$root/tests/data/stages/Stage4.input" --seed 3 --screenshot "$work/$name.png" --at 3.0 "$@" \
    > "$work/$name.txt" 2>&1 || { echo "tsan: $name failed (see $work/$name.txt)"; failed=1; }
  rm -rf "$data"
}
for size in 1080x1920 600x960 1920x1080; do
  echo "tsan: headless and windowed runs at $size"
  run "headless-$size" --headless --size "$size" --seconds 3.2
  run "window-$size" --windowed --size "$size" --seconds 5
done

if compgen -G "$work/reports/tsan*" > /dev/null; then
  echo "tsan: ThreadSanitizer reports in $work/reports:"
  grep -h -A3 '^WARNING: ThreadSanitizer' "$work"/reports/tsan* | head -40
  failed=1
fi
[ "$failed" = 0 ] && echo "tsan: no data race found"
exit "$failed"
