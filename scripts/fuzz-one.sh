#!/usr/bin/env bash
# Runs one libFuzzer target for a bounded time on its own corpus folder, starting
# from its seed files when a seed folder is given (the seed maker writes one
# folder per target).
#   fuzz-one.sh BUILD_DIR TARGET SECONDS [SEED_DIR]
set -uo pipefail
dir=$1 target=$2 seconds=$3 seeds=${4:-}
exe=$(find "$dir" -type f -name "$target" -perm -u+x | head -n1)
if [[ -z "$exe" ]]; then
  echo "fuzz target $target: not built"
  exit 1
fi
corpus=$dir/fuzz-corpus/$target
log=$dir/fuzz-corpus/$target.log
mkdir -p "$corpus"
inputs=("$corpus")
note=""
if [[ -n "$seeds" ]]; then
  if [[ -d "$seeds/$target" ]] && [[ -n "$(ls -A "$seeds/$target")" ]]; then
    inputs+=("$seeds/$target")
  else
    # A target the seed maker does not know yet starts from nothing.
    note=" (no seeds: add some to tools/fuzzseeds)"
  fi
fi
if "$exe" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 "${inputs[@]}" >"$log" 2>&1; then
  # libFuzzer's closing statistics hold the count and the rate.
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n1)
  echo "fuzz target $target: ${runs:-?} runs, ${rate:-?} a second, $(ls "$corpus" | wc -l) corpus entries, no crash$note"
else
  echo "fuzz target $target FAILED:"
  tail -n 40 "$log"
  exit 1
fi
