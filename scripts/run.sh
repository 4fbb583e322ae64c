#!/bin/sh
# Installs, builds and starts AvRestore; without a display it prints the
# command-line program's version instead.
set -eu
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/bin/AvRestore "$@"
else
  exec ./build/bin/avrestore-cli --version
fi
