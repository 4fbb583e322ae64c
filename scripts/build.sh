#!/bin/sh
# Configures and builds into ./build (extra CMake arguments are passed on).
set -eu
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
# A compiler cache, where one is installed, makes rebuilds across checkouts cheap.
LAUNCHER=""
if command -v ccache >/dev/null 2>&1; then
  LAUNCHER="-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
fi
# shellcheck disable=SC2086
cmake -S . -B "$BUILD_DIR" -G Ninja $LAUNCHER "$@"
cmake --build "$BUILD_DIR" -j2
