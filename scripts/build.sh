#!/usr/bin/env bash
# Configures and builds everything into build/ (extra CMake options may follow). BUILD_DIR
# names another build folder; BUILD_TARGETS, a space-separated list, builds only those targets.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"
dir="${BUILD_DIR:-$root/build}"
launcher=()
# Reuse earlier compilations when ccache is there, also those of another clone or build
# folder (the build folder is then left out of the key, though debug info names it).
if command -v ccache > /dev/null; then
  export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$dir" -G Ninja "${launcher[@]}" "$@" > /dev/null
targets=()
for t in ${BUILD_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$dir" "${targets[@]}"
