#!/usr/bin/env bash
# Runs every fuzz target built in FUZZ_DIR for SECONDS each (or until FUZZ_RUNS
# executions, when that is set and comes first), three at a time and niced.
#   [FUZZ_RUNS=N] scripts/fuzz.sh FUZZ_DIR SECONDS [TARGET...]
# Each target starts from a corpus seeded with the shipped files of its kind (templates of
# the resource store, stage input scripts, the kept regression inputs and fuzz/seeds/).
# Inputs that crash land in FUZZ_DIR/artifacts/TARGET/; copy them to
# tests/data/fuzz/TARGET/ so that `make test` replays them. The summary of each run
# (executions, coverage, findings) is FUZZ_DIR/TARGET.log's last lines.
set -euo pipefail

dir=$1
seconds=$2
shift 2
root=$(cd "$(dirname "$0")/.." && pwd)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(template_loader input_script stored_value cross_promotion_body)

seed() {
  local target=$1 corpus=$2
  mkdir -p "$corpus"
  case $target in
    template_loader) find "$dir/assets" "$root/tests/data" -name '*.json' -exec cp -t "$corpus" {} + 2>/dev/null || true ;;
    input_script) cp "$root"/tests/data/stages/*.input "$corpus"/ ;;
  esac
  [ -d "$root/fuzz/seeds/$target" ] && cp "$root/fuzz/seeds/$target"/* "$corpus"/
  [ -d "$root/tests/data/fuzz/$target" ] && cp "$root/tests/data/fuzz/$target"/* "$corpus"/
  return 0
}

running=0
for target in "${targets[@]}"; do
  corpus="$dir/corpus/$target"
  artifacts="$dir/artifacts/$target"
  seed "$target" "$corpus"
  mkdir -p "$artifacts"
  echo "fuzzing $target for ${seconds}s (log: $dir/$target.log)"
  nice -n 10 "$dir/fuzz_$target" -max_total_time="$seconds" ${FUZZ_RUNS:+-runs=$FUZZ_RUNS} -timeout=10 -rss_limit_mb=4096 -max_len=1048576 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" > "$dir/$target.log" 2>&1 &
  running=$((running + 1))
  if [ $running -ge 3 ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait || true

status=0
for target in "${targets[@]}"; do
  found=$(find "$dir/artifacts/$target" -type f | wc -l)
  line=$(grep -E '^#[0-9]+.*(DONE|cov:)' "$dir/$target.log" | tail -1 || true)
  echo "$target: $line; findings: $found"
  [ "$found" -eq 0 ] || status=1
done
exit $status
