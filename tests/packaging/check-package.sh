#!/bin/sh
# Builds the Debian package from an already built tree into a temporary
# folder, checks its contents against the installed layout, unpacks it with
# dpkg-deb -x (nothing is installed on this machine) and runs the programs
# from the unpacked tree.
#   check-package.sh SOURCE_DIR BUILD_DIR
set -eu
src=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/arcavo-package-XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "check-package: $*" >&2
  failed=1
}
export LC_ALL=C.UTF-8
# Settings and logs of the programs run here stay in the work folder.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_CACHE_HOME="$work/home/.cache" XDG_STATE_HOME="$work/home/.local/state"
export ARCAVO_SYSCONFDIR="$work/etc"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$work/etc"

# The package, from the install rules of the build tree.
if ! (cd "$build" && cpack -G DEB -B "$work/out") >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  echo "check-package: cpack failed" >&2
  exit 1
fi
set -- "$work"/out/arcavo-tools_*.deb
[ $# = 1 ] && [ -f "$1" ] || { echo "check-package: expected one package, found: $*" >&2; exit 1; }
deb=$1
root="$work/root"
dpkg-deb -x "$deb" "$root"
bin="$root/usr/bin"

# Fields: the version is the project's, the dependencies were computed.
version=$("$bin/avrestore-cli" --version)
[ "$version" = "avrestore-cli $(dpkg-deb -f "$deb" Version).0" ] ||
  fail "package version $(dpkg-deb -f "$deb" Version) does not match '$version'"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libqt6widgets6 zlib1g libssl3; do
  echo "$depends" | grep -qE "(^|, )$lib( |,|\$)" || fail "Depends lacks $lib: $depends"
done

# Exactly the files of the layout, nothing more.
{
  for p in AvPlaner AvRestore AvStarter avrestore-cli; do
    echo "usr/bin/$p"
    echo "usr/share/man/man1/$p.1.gz"
  done
  for p in avplaner avrestore avstarter; do
    echo "usr/share/applications/arcavo-$p.desktop"
    echo "usr/share/icons/hicolor/48x48/apps/arcavo-$p.png"
    echo "usr/share/icons/hicolor/scalable/apps/arcavo-$p.svg"
    echo "usr/share/metainfo/invalid.arcavo.$p.metainfo.xml"
  done
  for f in "$src"/help/*.html; do echo "usr/share/arcavo/help/${f##*/}"; done
  (cd "$src/locale" && find . -name '*.po') | sed 's|^\./|usr/share/locale/|; s|\.po$|.mo|'
  echo usr/share/bash-completion/completions/avrestore-cli
  # The runner of scheduled tasks, found from the programs as ../lib/arcavo.
  echo usr/lib/arcavo/arcavo-taskrun
  echo usr/share/doc/arcavo-tools/changelog.gz
  echo usr/share/doc/arcavo-tools/copyright
  echo usr/share/mime/packages/arcavo-avrestore.xml
} | sort >"$work/expected"
(cd "$root" && find . ! -type d) | sed 's|^\./||' | sort >"$work/actual"
diff -u "$work/expected" "$work/actual" >&2 || fail "the package's files differ from the layout (- expected, + found)"
missing=$(LC_ALL=C ldd "$bin/AvRestore" "$bin/avrestore-cli" "$root/usr/lib/arcavo/arcavo-taskrun" | grep 'not found' || true)
[ -z "$missing" ] || fail "libraries not found: $missing"

# The catalogues of the unpacked tree: avrestore-cli speaks German.
german=$(LANGUAGE=de "$bin/avrestore-cli" --no-such-option 2>&1 || true)
case "$german" in *"Weitere Informationen"*) ;; *) fail "avrestore-cli is not German: $german" ;; esac

# The sample backup restored with the packaged avrestore-cli.
mkdir -p "$work/demo-bin"
ln -s "$build/bin/make-sample-backup" "$work/demo-bin/make-sample-backup"
ln -s "$bin/avrestore-cli" "$work/demo-bin/avrestore-cli"
AV_BIN_DIR="$work/demo-bin" sh "$src/scripts/demo-restore.sh" >"$work/demo.log" 2>&1 ||
  { cat "$work/demo.log" >&2; fail "the sample restore failed"; }

# AvRestore /lang:de from the unpacked tree: German window, help found there.
if ! AV_PACKAGE_ROOT="$root" QT_QPA_PLATFORM=offscreen "$build/bin/restore_ui_tests" \
  --gtest_filter='*PackagedTree*' >"$work/window.log" 2>&1 ||
  ! grep -q '^\[  PASSED  \] 1 test' "$work/window.log"; then
  cat "$work/window.log" >&2
  fail "the window test on the unpacked tree failed"
fi

# Desktop entries and AppStream data.
for f in "$root"/usr/share/applications/*.desktop; do
  out=$(desktop-file-validate "$f" 2>&1) && [ -z "$out" ] || fail "desktop-file-validate ${f##*/}: $out"
done
if command -v appstreamcli >/dev/null 2>&1; then
  for f in "$root"/usr/share/metainfo/*.xml; do
    appstreamcli validate --no-net "$f" >"$work/appstream.log" 2>&1 ||
      { cat "$work/appstream.log" >&2; fail "appstreamcli validate ${f##*/}"; }
  done
fi

# Manual pages render without warnings; the one of avrestore-cli and the
# completion know exactly the options of avrestore-cli --help.
for f in "$root"/usr/share/man/man1/*.1.gz; do
  out=$(MANWIDTH=80 man --warnings -l "$f" 2>&1 >/dev/null)
  [ -z "$out" ] || fail "man ${f##*/}: $out"
done
options() { grep -o -- '--[a-z][a-z-]*' | sort -u; }
"$bin/avrestore-cli" --help | options >"$work/help-options"
gzip -dc "$root/usr/share/man/man1/avrestore-cli.1.gz" | sed 's/\\-/-/g' | options >"$work/man-options"
diff -u "$work/help-options" "$work/man-options" >&2 || fail "avrestore-cli.1 and --help name different options"
completion="$root/usr/share/bash-completion/completions/avrestore-cli"
options <"$completion" >"$work/completion-options"
diff -u "$work/help-options" "$work/completion-options" >&2 ||
  fail "the completion and --help name different options"
if [ -f /usr/share/bash-completion/bash_completion ]; then
  mkdir -p "$work/complete/sub"
  : >"$work/complete/backup.zip"
  bash -s "$completion" "$work/complete" <<'EOS' >&2 || fail "the completion offers the wrong words"
. /usr/share/bash-completion/bash_completion
. "$1"
rc=0
check() {  # WANTED WORD...: what completing the last word offers
  local want=$1 got w
  shift
  COMP_WORDS=("$@") COMP_CWORD=$(($# - 1)) COMP_LINE="$*" COMP_POINT=${#COMP_LINE} COMPREPLY=()
  _avrestore_cli avrestore-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  got=""
  for w in $(printf '%s\n' "${COMPREPLY[@]}" | sort); do got+="$w "; done
  [ "$got" = "$want" ] || { echo "completing '$*' offers '$got', not '$want'"; rc=1; }
}
check '--overwrite ' avrestore-cli --over
check '--password-file --per-directory --preview ' avrestore-cli --p
check 'always never older ' avrestore-cli --overwrite ''
check 'older ' avrestore-cli --overwrite=o
check 'exclude ' avrestore-cli --security-copies ex
check '' avrestore-cli --tolerance ''
check "$2/backup.zip $2/sub " avrestore-cli "$2/"
check "$2/sub " avrestore-cli --gz "$2/backup.zip" "$2/s"
exit $rc
EOS
fi

# lintian, where installed: no errors.
if command -v lintian >/dev/null 2>&1; then
  lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log" >&2; fail "lintian reports errors"; }
fi

[ "$failed" = 0 ] && echo "check-package: $(basename "$deb") is complete and works from an unpacked tree."
exit "$failed"
