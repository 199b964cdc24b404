#!/usr/bin/env bash
# Builds and runs every test: the release build with CMake's default Release
# flags (those scripts/play.sh builds the program with) and warnings as errors,
# then the whole suite under AddressSanitizer+UndefinedBehaviorSanitizer (with
# short fuzz runs of every libFuzzer target), then the threaded tests under
# ThreadSanitizer. No test may skip itself here (MERIDALUNE_REQUIRE_ALL=1): one
# that misses a part of the machine fails.
#
#   scripts/test.sh            everything
#   ML_STAGES="release" scripts/test.sh    only some stages (release asan tsan)
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

# A virtual X server for the test of the real window backend.
MERIDALUNE_WITH_XVFB=1 bash scripts/setup-deps.sh
source scripts/compiler-cache.sh

JOBS=${JOBS:-$(nproc)}
STAGES=${ML_STAGES:-"release asan tsan"}
FUZZ_SECONDS=${FUZZ_SECONDS:-10}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
export MERIDALUNE_HEADLESS=1
export MERIDALUNE_REQUIRE_ALL=${MERIDALUNE_REQUIRE_ALL:-1}

# Sanitizer builds: optimised a little, with line tables only (enough for stack
# traces, and much cheaper to build than full debug information).
SAN_FLAGS=("-DCMAKE_CXX_FLAGS_DEBUG=-O1 -gline-tables-only" "-DCMAKE_C_FLAGS_DEBUG=-O1 -gline-tables-only")

configure() {  # dir, extra cmake args...
  local dir=$1; shift
  cmake -S "$ROOT" -B "$dir" -G Ninja -DMERIDALUNE_WERROR=ON "${ML_CACHE_ARGS[@]}" "$@" >/dev/null
}

total_fail=0
# What failed, told again at the very end, where a reader of only the last
# lines sees it.
FAILED_LIST=$(mktemp)
trap 'rm -f "$FAILED_LIST"' EXIT
failed() {  # what
  total_fail=1
  echo "  $*" >>"$FAILED_LIST"
}
failed_each() {  # where, lines naming what failed (may be empty), what failed when none does
  if [[ -n "$2" ]]; then
    while IFS= read -r line; do failed "$1: ${line#"${line%%[![:space:]]*}"}"; done <<<"$2"
  else
    failed "$1: $3"
  fi
}
failed_tests() {  # dir, ctest log
  failed_each "$1" "$(sed -n '/The following tests FAILED:/,$p' "$2" | grep -E '^[[:space:]]+[0-9]+ - ' || true)" \
    "ctest failed (see above)"
}
run_ctest() {  # dir, extra ctest args...
  local dir=$1; shift
  if ! (cd "$dir" && ctest --output-on-failure -j "$JOBS" --timeout 300 "$@") 2>&1 | tee "$dir/ctest.log"; then
    failed_tests "$dir" "$dir/ctest.log"
  fi
}

# The tests of the program's end hold one of its calls for a minute or more by
# design, and spend that time waiting: they run beside the others rather than
# in their places, so that they never run one after another at a stage's end.
# Their report follows the others'.
LONG_WAITS='^(SlowEnd|EndOutput)\.'
run_all_tests() {  # dir
  local dir=$1 waits rc=0
  # The test lists are read from the test programs as ctest starts; two ctest
  # runs starting together in one build folder would both write them. List
  # them once first.
  (cd "$dir" && ctest -N >/dev/null 2>&1) || true
  (cd "$dir" && ctest --output-on-failure -j 6 --timeout 300 -R "$LONG_WAITS") >"$dir/long-waits.log" 2>&1 &
  waits=$!
  run_ctest "$dir" -E "$LONG_WAITS"
  echo "== the end tests that wait, run beside the others"
  wait "$waits" || rc=$?
  cat "$dir/long-waits.log"
  (( rc == 0 )) || failed_tests "$dir" "$dir/long-waits.log"
}

for stage in $STAGES; do
  stage_start=$SECONDS
  case $stage in
    release)
      echo "== release build (CMake's default Release flags, as scripts/play.sh builds the program)"
      # Unset flag variables take CMake's defaults (-O3 -DNDEBUG), also in a
      # build folder an older version of this script configured with others.
      configure build/release -DCMAKE_BUILD_TYPE=Release -UCMAKE_CXX_FLAGS_RELEASE -UCMAKE_C_FLAGS_RELEASE
      cmake --build build/release -j "$JOBS"
      run_all_tests build/release
      ;;
    asan)
      echo "== AddressSanitizer + UndefinedBehaviorSanitizer build, with fuzz targets"
      configure build/asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DMERIDALUNE_SANITIZE=address -DMERIDALUNE_FUZZ=ON -DMERIDALUNE_BENCH=OFF "${SAN_FLAGS[@]}"
      cmake --build build/asan -j "$JOBS"
      run_all_tests build/asan
      echo "== fuzzing each target for ${FUZZ_SECONDS}s from seeds made by the sample game and the tools"
      mkdir -p build/asan/fuzz-corpus
      grep . build/asan/fuzz_targets.txt | sort -u >build/asan/fuzz-corpus/targets || true
      rm -rf build/asan/fuzz-seeds
      if ! build/asan/tools/fuzzseeds/fuzzseeds build/asan/fuzz-seeds; then
        failed "build/asan: the fuzz seed maker"
      elif ! xargs -r -P "$JOBS" -I{} bash scripts/fuzz-one.sh build/asan {} "$FUZZ_SECONDS" build/asan/fuzz-seeds \
           <build/asan/fuzz-corpus/targets | tee build/asan/fuzz.log; then
        failed_each build/asan "$(grep -E '^fuzz target .*(FAILED|not built)' build/asan/fuzz.log || true)" "the fuzz runs"
      fi
      ;;
    tsan)
      echo "== ThreadSanitizer build of the threaded tests"
      configure build/tsan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DMERIDALUNE_SANITIZE=thread -DMERIDALUNE_BENCH=OFF "${SAN_FLAGS[@]}"
      mapfile -t targets < <(grep . build/tsan/thread_tests.txt || true)
      if (( ${#targets[@]} )); then
        cmake --build build/tsan -j "$JOBS" --target "${targets[@]}"
        run_ctest build/tsan -L threads
      fi
      ;;
    *) echo "unknown stage $stage" >&2; exit 2 ;;
  esac
  echo "== stage $stage took $((SECONDS - stage_start))s"
done

if (( total_fail )); then
  echo "TESTS FAILED:"
  cat "$FAILED_LIST"
  exit 1
fi
echo "All test stages passed"
