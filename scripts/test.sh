#!/bin/sh
# Installs what is needed, builds and runs every test: the normal build, the
# engine tests under the sanitizers, and a short run of each fuzz target.
set -eu
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2 --timeout 600)
if [ "${AV_SKIP_SANITIZE:-0}" != 1 ]; then
  BUILD_DIR=build-asan ./scripts/build.sh -DAV_SANITIZE=ON -DAV_BUILD_GUI=OFF -DAV_BUILD_BENCH=OFF
  (cd build-asan && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j2 --timeout 900)
fi
if [ "${AV_SKIP_FUZZ:-0}" != 1 ]; then
  BUILD_DIR=build-fuzz CC=clang CXX=clang++ ./scripts/build.sh -DAV_FUZZ=ON -DAV_BUILD_GUI=OFF -DAV_BUILD_TESTS=OFF
  ./scripts/fuzz.sh build-fuzz 20
fi
echo "All tests passed."
