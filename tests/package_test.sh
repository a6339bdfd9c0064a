#!/usr/bin/env bash
# The Debian package as a user gets it: made from the release build, installed with dpkg, used
# (version, manual page, the bundled example through the installed binary), and removed, leaving
# none of its files behind. Needs root. Usage: package_test.sh   (from the project's folder)
set -euo pipefail
cd "$(dirname "$0")/.."
(cd build/release && cpack -G DEB -B ../package >/dev/null)
deb=$(ls build/package/hexnote_*_amd64.deb)
echo "package: $deb"
# Debian's own checks: not one error or warning. (It remarks on being run as root; nothing more.)
if ! tags=$(lintian --fail-on error,warning "$deb" 2> >(grep -v 'root privileges' >&2)); then
  printf 'lintian:\n%s\n' "$tags"
  exit 1
fi
echo "lintian: ${tags:-no tags}"
dpkg -i "$deb" >/dev/null
files=$(dpkg -L hexnote | while read -r path; do [ -f "$path" ] && echo "$path"; done)
[ "$(/usr/bin/hexnote --version)" = "hexnote $(dpkg-query -W -f='${Version}' hexnote)" ]
man -w hexnote
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp examples/save.txt "$work/save.txt"
/usr/bin/hexnote "$work/save.txt"
cmp "$work/save.txt" tests/fixtures/example.listing
dpkg -r hexnote >/dev/null
for path in $files; do
  if [ -e "$path" ]; then
    echo "left after removal: $path"
    exit 1
  fi
done
echo "package installed, used and removed: 1 passed, 0 failed"
