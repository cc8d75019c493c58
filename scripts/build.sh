#!/usr/bin/env bash
# Configures and builds everything into build/ (extra CMake options may follow).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"
launcher=()
# Reuse earlier compilations when ccache is there.
if command -v ccache > /dev/null; then
  export CCACHE_BASEDIR="$root"
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$root/build" -G Ninja "${launcher[@]}" "$@" > /dev/null
cmake --build "$root/build"
