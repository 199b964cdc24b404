#!/usr/bin/env bash
# Runs one libFuzzer target for a bounded time on its own corpus folder.
#   fuzz-one.sh BUILD_DIR TARGET SECONDS
set -uo pipefail
dir=$1 target=$2 seconds=$3
exe=$(find "$dir" -type f -name "$target" -perm -u+x | head -n1)
if [[ -z "$exe" ]]; then
  echo "fuzz target $target: not built"
  exit 1
fi
corpus=$dir/fuzz-corpus/$target
log=$dir/fuzz-corpus/$target.log
mkdir -p "$corpus"
if "$exe" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 "$corpus" >"$log" 2>&1; then
  echo "fuzz target $target: $(ls "$corpus" | wc -l) corpus entries, no crash"
else
  echo "fuzz target $target FAILED:"
  tail -n 40 "$log"
  exit 1
fi
