#!/usr/bin/env bash
# End-to-end for the Windows build: the real .exe under an emulator, on real files in a temporary
# folder, compared byte for byte. A text stream there writes CR LF for each line end, so the
# expected listings are the fixtures' with CR LF.
# Usage: windows_end_to_end.sh EMULATOR HEXNOTE.EXE   (run from tests/fixtures)
set -u
emulator=$1
tool=$(realpath "$2")
fixtures=$PWD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export WINEDEBUG=-all
export WINEPREFIX="$work/wine"  # a fresh one, whatever the machine's user has
passed=0
failed=0
ok() { passed=$((passed + 1)); }
bad() { failed=$((failed + 1)); echo "FAIL: $*"; }

# run STATUS OUTPUT ARGS...: runs the tool in $work with standard input from /dev/null, and compares
# the first line it prints.
run() {
  local status=$1 output=$2
  shift 2
  local got code
  got=$(cd "$work" && "$emulator" "$tool" "$@" </dev/null 2>/dev/null)
  code=$?
  got=$(printf '%s' "$got" | tr -d '\r' | head -n 1)
  [ "$code" = "$status" ] || { bad "$*: exit $code, wanted $status"; return; }
  [ "$got" = "$output" ] || { bad "$*: printed '$got', wanted '$output'"; return; }
  ok
}

same_file() {
  if cmp -s "$2" "$3"; then ok; else bad "$1: $2 differs from $3"; fi
}

for input in "$fixtures"/*.txt; do
  name=$(basename "$input" .txt)
  perl -pe 's/\n/\r\n/' "$fixtures/$name.listing" >"$work/$name.expected"
  cp "$input" "$work/$name.txt"
  run 0 "" "$name.txt"
  same_file "$name" "$work/$name.txt" "$work/$name.expected"
  run 0 "" "$name.txt"
  same_file "$name again" "$work/$name.txt" "$work/$name.expected"
done

cp "$fixtures/example.txt" "$work/ab.txt"
run 0 "" a b.txt
same_file "joined arguments" "$work/ab.txt" "$work/example.expected"

run 0 "hexnote 0.3.0" --version
run 0 "Usage: hexnote [--loose] FILE" --help

# Large enough to be loaded in two halves: the same listing as the same bytes on one line.
(cd "$work" && perl -e '
  srand(7);
  open(my $lines, ">", "lines.txt") or die; open(my $one, ">", "one.txt") or die;
  for my $row (1 .. 200000) {
    my @bytes = map { rand() < 0.3 ? int(rand(4)) : 0x20 + int(rand(95)) } 1 .. 16;
    print $lines join("", map { sprintf("0x%02x, ", $_) } @bytes), "\n";
    print $one join(" ", map { sprintf("%02x", $_) } @bytes), " ";
  }') || bad "large file: could not make it"
run 0 "" lines.txt
run 0 "" one.txt
same_file "large file" "$work/lines.txt" "$work/one.txt"
run 1 "Unable to open file." missing.txt
cp "$fixtures/example.txt" "$work/readonly.txt"
chmod 444 "$work/readonly.txt"
run 1 "Unable to write file." readonly.txt
same_file "read-only file" "$work/readonly.txt" "$fixtures/example.txt"
# With standard input redirected nobody can press a key: the message alone, no wait for one.
got=$(cd "$work" && timeout 60 "$emulator" "$tool" missing.txt </dev/null 2>&1 | tr -d '\r')
[ "$got" = "Unable to open file." ] && ok || bad "no wait with standard input redirected: '$got'"
# A binary is refused and kept.
cp "$tool" "$work/program.exe"
run 1 "File is not a text hex dump." program.exe
same_file "binary kept" "$work/program.exe" "$tool"
left=$(find "$work" -name '*.hexnote-*')
[ -z "$left" ] && ok || bad "temporary file left: $left"

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
