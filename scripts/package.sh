#!/bin/sh
# Builds the Debian package arcavo-tools into ./build (extra arguments go to
# CMake when the build folder is configured). Install it with
#   apt install ./build/arcavo-tools_*.deb
set -eu
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
./scripts/build.sh "$@"
(cd "$BUILD_DIR" && cpack -G DEB)
ls "$BUILD_DIR"/arcavo-tools_*.deb
