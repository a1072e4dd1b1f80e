#!/usr/bin/env bash
# A monkey soak of the sanitizer build: random input (scripts/soak_input.py) for SECONDS of
# game time, with adverts of random fill and reward, headless and niced.
#   scripts/soak.sh BUILD_DIR SECONDS SEED MAX_GROWTH_MB
# Fails on any AddressSanitizer, LeakSanitizer or UndefinedBehaviorSanitizer report, a
# failing exit status, or resident memory growing by more than MAX_GROWTH_MB between the
# end of the warm-up (the first tenth of the game time) and the end of the run.
set -euo pipefail

build=$1
seconds=$2
seed=$3
max_growth_mb=$4
root=$(cd "$(dirname "$0")/.." && pwd)
work="$build/soak-$seed"
rm -rf "$work"
mkdir -p "$work"

python3 "$root/scripts/soak_input.py" "$seed" "$seconds" > "$work/input.txt"
fills=(0 0.3 0.5 0.8 1)
rewards=(watch close fail)
ads="fill=${fills[$((seed % 5))]},reward=${rewards[$((seed % 3))]},latency=0.5,countdown=3"

echo "soak: seed $seed, ${seconds}s of game time, ads $ads, in $work"
# A small quarantine: the default 256 MiB fills slowly and would read as growth.
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0:quarantine_size_mb=16
export UBSAN_OPTIONS=print_stacktrace=1
start_wall=$(date +%s)
nice -n 10 "$build/sunnyside" --headless --seconds "$seconds" --seed "$seed" --ads "$ads" --input "$work/input.txt" \
  --data-dir "$work/data" --trace "$work/trace.jsonl" > "$work/stdout.txt" 2> "$work/stderr.txt" &
pid=$!

# Resident memory against game time, sampled every two seconds.
game_time() { tail -c 4096 "$work/trace.jsonl" 2> /dev/null | tail -n 1 | sed -n 's/^{"t":\([0-9.e+-]*\),.*/\1/p' || true; }
: > "$work/memory.txt"
while kill -0 "$pid" 2> /dev/null; do
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2> /dev/null || true)
  t=$(game_time)
  if [ -n "$rss" ] && [ -n "$t" ]; then echo "$t $rss" >> "$work/memory.txt"; fi
  sleep 2
done
status=0
wait "$pid" || status=$?
wall=$(($(date +%s) - start_wall))

failed=0
if [ "$status" -ne 0 ]; then
  echo "soak: the game ended with status $status"
  failed=1
fi
if grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$work/stderr.txt"; then
  echo "soak: sanitizer report in $work/stderr.txt:"
  grep -E -m 5 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$work/stderr.txt"
  failed=1
fi
warm=$(awk -v s="$seconds" '$1 >= s / 10 {print $2; exit}' "$work/memory.txt")
end=$(tail -n 1 "$work/memory.txt" | awk '{print $2}')
peak=$(awk 'BEGIN {m = 0} $2 > m {m = $2} END {print m}' "$work/memory.txt")
reached=$(game_time)
echo "soak: ${reached:-?}s of game time in ${wall}s; resident memory after warm-up ${warm:-?} KiB, at the end ${end:-?} KiB, peak ${peak:-?} KiB"
# The run must play for all of its time: a game that closed or stopped early has not
# been soaked, whatever its status.
if ! awk -v r="${reached:-0}" -v s="$seconds" 'BEGIN { exit !(r + 1 >= s) }'; then
  echo "soak: the game ended after ${reached:-0}s of game time, before the ${seconds}s asked"
  grep -m 1 '"kind":"quit"' "$work/trace.jsonl" || true
  failed=1
fi
if [ -n "${warm:-}" ] && [ -n "${end:-}" ] && [ $((end - warm)) -gt $((max_growth_mb * 1024)) ]; then
  echo "soak: memory grew by $(((end - warm) / 1024)) MiB, more than $max_growth_mb MiB"
  failed=1
fi
if [ "$failed" -eq 0 ]; then echo "soak: passed"; fi
exit "$failed"
