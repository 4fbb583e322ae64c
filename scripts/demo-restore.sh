#!/bin/sh
# Restores the sample backup that the build generates (make-sample-backup)
# with avrestore-cli, one kind after the other, prints each summary and
# compares the restored files with the originals.
#   demo-restore.sh [WORKDIR]
# Without WORKDIR everything happens in a temporary folder that is removed
# at the end; a WORKDIR given is kept (the tests look into it). AV_BIN_DIR
# names the folder of the built programs (default build/bin).
set -eu
cd "$(dirname "$0")/.."
BIN=${AV_BIN_DIR:-$PWD/build/bin}
for prog in make-sample-backup avrestore-cli; do
  if [ ! -x "$BIN/$prog" ]; then
    echo "demo-restore: $BIN/$prog not found; build first (./scripts/build.sh)" >&2
    exit 2
  fi
done

if [ $# -ge 1 ]; then
  mkdir -p "$1"
  work=$(cd "$1" && pwd)
  keep=1
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/avrestore-demo-XXXXXX")
  keep=0
fi
cleanup() { if [ "$keep" = 0 ]; then rm -rf "$work"; fi; }
trap cleanup EXIT
trap 'exit 130' INT TERM

# Settings, restore log and temporary files stay in the work folder: the
# demo never touches the real home folder.
export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
export XDG_CACHE_HOME="$HOME/.cache" XDG_STATE_HOME="$HOME/.local/state"
export TMPDIR="$work/tmp" ARCAVO_SYSCONFDIR="$work/etc"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME" "$TMPDIR" "$ARCAVO_SYSCONFDIR"

sample="$work/sample"
restored="$work/restored"
"$BIN/make-sample-backup" "$sample"
password="$sample/demo-password.txt"
failed=0

# restore TITLE EXPECTED-DIR TARGET-DIR avrestore-cli-arguments...
restore() {
  title=$1 expected=$2 target=$3
  shift 3
  echo
  echo "== $title"
  rc=0
  "$BIN/avrestore-cli" --yes "$@" "$target" </dev/null || rc=$?
  if [ "$rc" != 0 ]; then
    echo "demo-restore: avrestore-cli ended with exit status $rc" >&2
    failed=1
  elif diff -r "$expected" "$target" >/dev/null; then
    echo "Restored files are identical to the originals."
  else
    echo "demo-restore: restored files differ from the originals:" >&2
    diff -rq "$expected" "$target" >&2 || true
    failed=1
  fi
}

restore "Backup directory: plain, .gz, .gze, .enc and one-file zip archives" \
  "$sample/expected/directory" "$restored/directory" \
  --gz --zip --password-file "$password" "$sample/backup/directory"
restore "Zip archive split into segments" \
  "$sample/expected/archive" "$restored/archive" \
  --password-file "$password" "$sample/backup/archive/backup.zip"
restore "Files from schedule: state of 4 May 2024 from three dated runs" \
  "$sample/expected/schedule" "$restored/schedule" \
  --gz --schedule 2024-05-04 --dir-mask 'BD*' "$sample/backup/schedule"

echo
if [ "$failed" = 0 ]; then
  echo "Demo restore finished: every sample restored correctly."
else
  echo "Demo restore FAILED." >&2
fi
exit "$failed"
