#!/usr/bin/env bash
# The Debian packages as a user gets them: made from the release build, installed with dpkg, used
# (the tool's version, manual page and the bundled example through the installed binary; the
# Python module imported by Debian's interpreter, where it was built), and removed, leaving none of
# their files behind. Needs root. Usage: package_test.sh   (from the project's folder)
set -euo pipefail
cd "$(dirname "$0")/.."
rm -rf build/package
(cd build/release && cpack -G DEB -B ../package >/dev/null)
debs=$(ls build/package/*.deb)
echo "packages: $debs"
# Debian's own checks: not one error or warning. (It remarks on being run as root; nothing more.)
for deb in $debs; do
  if ! tags=$(lintian --fail-on error,warning "$deb" 2> >(grep -v 'root privileges' >&2)); then
    printf 'lintian %s:\n%s\n' "$deb" "$tags"
    exit 1
  fi
  echo "lintian $(basename "$deb"): ${tags:-no tags}"
done
packages=$(for deb in $debs; do dpkg-deb -f "$deb" Package; done)
# shellcheck disable=SC2086  # one argument each
dpkg -i $debs >/dev/null
files=$(for package in $packages; do dpkg -L "$package"; done | while read -r path; do
  [ -f "$path" ] && echo "$path"
done)
[ "$(/usr/bin/hexnote --version)" = "hexnote $(dpkg-query -W -f='${Version}' hexnote)" ]
man -w hexnote
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp examples/save.txt "$work/save.txt"
/usr/bin/hexnote "$work/save.txt"
cmp "$work/save.txt" tests/fixtures/example.listing
if [[ "$packages" == *python3-hexnote* ]]; then
  cp examples/save.txt "$work/module.txt"
  (cd "$work" && env -u PYTHONPATH /usr/bin/python3 -c "
import hexnote, pathlib
assert hexnote.__version__ == '$(dpkg-query -W -f='${Version}' python3-hexnote)'
hexnote.annotate(pathlib.Path('module.txt'))
print([s.text for s in hexnote.strings(pathlib.Path('module.txt'))])")
  cmp "$work/module.txt" tests/fixtures/example.listing
fi
# shellcheck disable=SC2086
dpkg -r $packages >/dev/null
for path in $files; do
  if [ -e "$path" ]; then
    echo "left after removal: $path"
    exit 1
  fi
done
echo "packages installed, used and removed: 1 passed, 0 failed"
