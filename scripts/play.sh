#!/usr/bin/env bash
# Plays the sample game: installs what is missing, builds the release program
# into build/play, writes the sample game's data next to it (when it is missing
# or was made by another build of the generator) and runs it.
#
# With a display ($DISPLAY or $WAYLAND_DISPLAY) a real window opens; close it,
# or press Ctrl+Q, and answer the question to end (in full screen, Esc goes
# back to the window). Without one, or with MERIDALUNE_HEADLESS=1 (or yes, true,
# on), the program runs headless on a scripted input: past the logo, it starts a new game from the
# title, plays it for a few seconds (MERIDALUNE_PLAY_SECONDS, default 5) and
# ends the session, so the last frame shows the story; set MERIDALUNE_INPUT to
# a script of your own instead (see platform/window/InputScript.h for its form).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

MERIDALUNE_WITH_XVFB=0 bash scripts/setup-deps.sh
source scripts/compiler-cache.sh

BUILD=$ROOT/build/play
cmake -S "$ROOT" -B "$BUILD" -G Ninja "${ML_CACHE_ARGS[@]}" -DCMAKE_BUILD_TYPE=Release -DMERIDALUNE_TESTS=OFF -DMERIDALUNE_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j "${JOBS:-$(nproc)}" --target meridalune samplegame

GAME=$BUILD/GameEngine
GENERATOR=$BUILD/tools/samplegame/samplegame
STAMP=$GAME/Packs/.written
# The stamp holds the checksums of the generator and of the libraries of this
# build that it loads: a generator linked again into the same bytes keeps the
# sample, while any change to what it writes makes it write the sample anew.
generator_sums() {
  local files=("$GENERATOR")
  mapfile -t -O 1 files < <(ldd "$GENERATOR" | awk -v build="$BUILD/" 'index($3, build) == 1 { print $3 }')
  sha256sum "${files[@]}"
}
sums=$(generator_sums)
if [[ ! -f "$STAMP" || "$(cat "$STAMP")" != "$sums" ]]; then
  rm -f "$STAMP"
  "$GENERATOR" "$GAME"
  printf '%s\n' "$sums" >"$STAMP"
else
  echo "The sample game in $GAME/Packs is up to date."
fi

cd "$GAME"
# MERIDALUNE_HEADLESS as the program reads it: 1, yes, true or on (in any case)
# asks for no window; 0, no, false, off, empty or unset for a window. The
# program ends on any other value, saying which values it takes.
headless=${MERIDALUNE_HEADLESS:-}
case "${headless,,}" in
  "" | 0 | no | false | off) wanted=window ;;
  1 | yes | true | on) wanted=headless ;;
  *) wanted=unknown ;;
esac
if [[ $wanted == unknown || ( $wanted == window && -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ) ]]; then
  if [[ $wanted == window ]]; then
    echo "Opening the window (close it, or press Ctrl+Q, and answer the question to end)."
  fi
  status=0
  ./meridalune || status=$?
  if (( status != 0 )); then
    echo "The program stopped with exit code $status (its reason is above)."
    exit $status
  fi
  exit 0
fi

export MERIDALUNE_HEADLESS=1
export MERIDALUNE_FRAME_PNG=${MERIDALUNE_FRAME_PNG:-$GAME/last-frame.png}
if [[ -z "${MERIDALUNE_INPUT:-}" ]]; then
  seconds=${MERIDALUNE_PLAY_SECONDS:-5}
  [[ "$seconds" =~ ^[0-9]+$ ]] || { echo "MERIDALUNE_PLAY_SECONDS must be a whole number" >&2; exit 2; }
  export MERIDALUNE_INPUT=$GAME/play-input.txt
  # The title's "New Game" button lies at (170, 447) of the 800 x 600 window.
  # The pointer rests on it a moment before the click, as the title wants. The
  # session then ends by a quit request (the close button would ask first).
  cat >"$MERIDALUNE_INPUT" <<EOF
wait 6000
move 170 447
wait 500
move 171 447
wait 500
click left 171 447
wait $((seconds * 1000))
quit
EOF
fi
echo "No display: running headless on $MERIDALUNE_INPUT."
# Files older than this mark were not written by this run.
started=$(mktemp)
trap 'rm -f "$started"' EXIT
status=0
./meridalune || status=$?
logs=()
for log in "$GAME"/Err*.txt; do
  [[ -f "$log" && "$log" -nt "$started" ]] && logs+=("$log")
done
if (( status != 0 )); then
  echo "The program stopped with exit code $status (its reason is above${logs:+, and in ${logs[*]}})."
  exit $status
fi
echo "Program ended with exit code 0. Its output is in $GAME:"
if [[ -f "$MERIDALUNE_FRAME_PNG" && "$MERIDALUNE_FRAME_PNG" -nt "$started" ]]; then
  echo "  last frame shown:  $MERIDALUNE_FRAME_PNG"
else
  echo "  no frame was written"
fi
echo "  user settings:     $GAME/Config.DAT"
for log in "${logs[@]}"; do echo "  error log:         $log"; done
