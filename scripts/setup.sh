#!/bin/sh
# Installs every Debian package the project needs to build, test and benchmark.
set -eu
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
PACKAGES="build-essential cmake ninja-build pkg-config git
 zlib1g-dev libssl-dev libpcre2-dev libutf8proc-dev libcurl4-openssl-dev
 libgmime-3.0-dev libpugixml-dev libacl1-dev libattr1-dev libxcb1-dev
 qt6-base-dev qt6-base-dev-tools qt6-l10n-tools qt6-translations-l10n libgl-dev gettext locales
 libgtest-dev libgmock-dev libbenchmark-dev libisal-dev
 clang libclang-rt-14-dev
 zip unzip p7zip-full pigz gzip python3 python3-aiosmtpd openssl ca-certificates passwd faketime xvfb xauth
 poppler-utils fonts-dejavu-core systemd attr acl hyperfine
 shared-mime-info xdg-utils desktop-file-utils libfile-mimeinfo-perl libglib2.0-bin
 dpkg-dev fakeroot lintian appstream man-db groff-base bash-completion"
export DEBIAN_FRONTEND=noninteractive
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  $SUDO apt-get update -qq
  # shellcheck disable=SC2086
  $SUDO apt-get install -y -qq --no-install-recommends $missing
fi
# The window tests compare texts under German dates and numbers.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
