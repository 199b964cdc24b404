#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the sample game need.
# Run as root it installs what is missing; otherwise it prints the command to run.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  zlib1g-dev libpng-dev libogg-dev libvorbis-dev libfreetype-dev libpixman-1-dev
  libsdl2-dev libavcodec-dev libavformat-dev libswscale-dev libavutil-dev
  vorbis-tools ffmpeg fonts-dejavu-core
  ccache
)
# A virtual X server and a pointer driver, for the tests of the real window:
# with Mesa's GL (its software rasteriser, which the server offers through
# GLX), the renderer a player's desktop gives the window, and the server's
# bitmap fonts, which message boxes are drawn with.
if [[ "${MERIDALUNE_WITH_XVFB:-0}" == 1 ]]; then
  PACKAGES+=(xvfb xauth xdotool libgl1 libglx-mesa0 libgl1-mesa-dri xfonts-base)
fi

# One query for all of them (a query each takes seconds on a busy machine).
declare -A installed=()
while read -r name status; do
  [[ "$status" == "install ok installed" ]] && installed[$name]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null || true)
missing=()
for p in "${PACKAGES[@]}"; do
  [[ -n "${installed[$p]:-}" ]] || missing+=("$p")
done
if (( ${#missing[@]} == 0 )); then
  exit 0
fi
if [[ $(id -u) -eq 0 ]]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "Missing Debian packages. Install them with:" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
