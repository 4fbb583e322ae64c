#!/bin/sh
# Installs, builds and starts AvRestore; without a display it restores the
# sample backup of the build with avrestore-cli instead (demo-restore.sh).
set -eu
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/bin/AvRestore "$@"
else
  exec ./scripts/demo-restore.sh
fi
