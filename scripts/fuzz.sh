#!/bin/sh
# Runs every fuzz target for a few seconds: fuzz.sh <build dir> <seconds>
set -eu
cd "$(dirname "$0")/.."
dir=${1:-build-fuzz}; secs=${2:-20}
for f in "$dir"/bin/fuzz_*; do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  corpus="$dir/corpus/$name"; mkdir -p "$corpus"
  seeds="fuzz/seeds/${name#fuzz_}"
  [ -d "$seeds" ] || seeds=""
  echo "== $name (${secs}s)"
  "$f" -max_total_time="$secs" -rss_limit_mb=2048 -max_len=65536 "$corpus" $seeds
done
