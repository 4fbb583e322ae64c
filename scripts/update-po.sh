#!/bin/sh
# Extracts the translatable texts with xgettext and merges them into the
# catalogues locale/<lang>/LC_MESSAGES/<domain>.po (new ones are created for
# every language folder that exists). Domains: "Units" (shared engine and
# platform layer), "dialogs" (shared Qt dialogs), one per program.
set -eu
cd "$(dirname "$0")/.."
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# sources <dir>...: C++ sources below the given folders (those that exist).
sources() {
  for d in "$@"; do
    [ -d "$d" ] && find "$d" -type f \( -name '*.cpp' -o -name '*.h' \)
  done | LC_ALL=C sort
}

# extract <domain> "<keyword>..." <file list>
extract() {
  domain=$1 keyword=$2 list=$3
  [ -s "$list" ] || return 0
  kw=""
  for k in $keyword; do kw="$kw --keyword=$k"; done
  # shellcheck disable=SC2086
  xgettext --from-code=UTF-8 --language=C++ --keyword= $kw --keyword=N_ \
    --add-comments=TRANSLATORS: --package-name=Arcavo --msgid-bugs-address="Arcavo translators" \
    --sort-by-file --force-po -o "$tmp/$domain.pot" -f "$list"
  sed -i 's/charset=CHARSET/charset=UTF-8/' "$tmp/$domain.pot"
  for langdir in locale/*/; do
    [ -d "$langdir" ] || continue
    langdir=${langdir%/}
    lang=$(basename "$langdir")
    po="$langdir/LC_MESSAGES/$domain.po"
    if [ -f "$po" ]; then
      msgmerge --quiet --update --backup=none --sort-by-file "$po" "$tmp/$domain.pot"
      echo "updated $po"
    elif grep -q '^msgid "[^"]' "$tmp/$domain.pot"; then
      mkdir -p "$langdir/LC_MESSAGES"
      msginit --no-translator --locale="$lang" --input="$tmp/$domain.pot" --output-file="$po"
      sed -i 's/charset=[A-Za-z0-9-]*/charset=UTF-8/' "$po"
      echo "created $po"
    fi
  done
}

sources src/common src/platform src/tasksched | grep -v '/ui/' > "$tmp/units.list" || true
extract Units TrUnits "$tmp/units.list"

# The scheduled-task dialogs are shared by the starter and the planner.
sources src/common/ui src/tasksched/ui > "$tmp/dialogs.list" || true
extract dialogs TrDialogs "$tmp/dialogs.list"

# TrQ and T are the windows' file-local QString wrappers around TrRestore.
sources src/restore apps/AvRestore > "$tmp/AvRestore.list" || true
extract AvRestore "TrRestore Tr TrQ T" "$tmp/AvRestore.list"
sources src/starter apps/AvStarter > "$tmp/AvStarter.list" || true
extract AvStarter "Tr TrS TrQ" "$tmp/AvStarter.list"
sources src/planer apps/AvPlaner > "$tmp/AvPlaner.list" || true
# TrPlaner and the windows' file-local T wrap the planner's domain.
extract AvPlaner "Tr TrPlaner T" "$tmp/AvPlaner.list"
