#!/usr/bin/env bash
# Builds and runs every test; ends with CTest's summary. The LZW coder's tests also run once
# built on the coder's portable path, in build-lzw-portable/, which builds nothing else.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# The benchmarks are built (not run) so that they keep compiling.
bash "$root/scripts/build.sh" -DBUILD_BENCH=ON
BUILD_DIR="$root/build-lzw-portable" BUILD_TARGETS=test_lzw_portable \
  bash "$root/scripts/build.sh" -DTABULON_PORTABLE_LZW=ON
echo "LZW coder tests, portable path:"
QT_QPA_PLATFORM=offscreen "$root/build-lzw-portable/tests/test_lzw_portable" --gtest_brief=1
cd "$root/build"
ctest --output-on-failure -j "$(nproc)" --timeout 600
