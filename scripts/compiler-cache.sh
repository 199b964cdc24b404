# Sourced by test.sh and play.sh (after ROOT is set): when ccache is installed,
# every build compiles through it. Paths are taken relative to the checkout and
# the build folder is left out of the hash, so a fresh clone in another folder
# reuses the objects an earlier build of the same sources left in the cache.
ML_CACHE_ARGS=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$ROOT}
  export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
  # Three builds (release, ASan+UBSan with the fuzz targets, TSan) fit in this.
  export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-12G}
  ML_CACHE_ARGS=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
else
  # A build folder configured with the cache before keeps building without it.
  ML_CACHE_ARGS=(-UCMAKE_C_COMPILER_LAUNCHER -UCMAKE_CXX_COMPILER_LAUNCHER)
fi
