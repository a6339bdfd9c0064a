#!/usr/bin/env bash
# End-to-end: the real binary on real files in a temporary folder, compared byte for byte.
# Usage: end_to_end.sh HEXNOTE SLOW_READ_LIBRARY [CASE...]   (run from tests/fixtures)
# Each case (a function case_NAME below) runs in a temporary folder of its own; without a CASE,
# every case runs, in order.
set -u
tool=$(realpath "$1")  # the tests run in another folder
slow_read=$(realpath "$2")
# The sanitizers want their runtime loaded first: let the slowing library in after it.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0"
fixtures=$PWD
folders=()
trap 'rm -rf "${folders[@]}"' EXIT
passed=0
failed=0
tab=$'\t'

ok() { passed=$((passed + 1)); }
bad() { failed=$((failed + 1)); echo "FAIL: $*"; }

# expect NAME STATUS EXPECTED-STDOUT -- COMMAND...: runs COMMAND in $work, checks status and output.
expect() {
  local name=$1 status=$2 output=$3
  shift 4
  local got
  got=$(cd "$work" && "$@" 2>&1)
  local code=$?
  if [ "$code" != "$status" ]; then bad "$name: exit $code, wanted $status"; return; fi
  if [ "$got" != "$output" ]; then bad "$name: printed '$got', wanted '$output'"; return; fi
  ok
}

same_file() {  # NAME FILE EXPECTED
  if cmp -s "$2" "$3"; then ok; else bad "$1: $2 differs from $3"; diff <(od -c "$3") <(od -c "$2") | head; fi
}

no_temp_left() {
  local left
  left=$(find "$work" -name '*.hexnote-*')
  if [ -z "$left" ]; then ok; else bad "$1: temporary file left: $left"; fi
}

with_notes() {  # FILE: the file with notes added wherever a user might add them
  awk 'BEGIN { print ""; print "# a note" }
       { line = $0; if (NR == 2) line = line "   # about this line"; print line }
       NR == 3 { print ""; print "  # in the middle"; print "" }
       END { print "# the end"; print "" }' "$1"
}
with_crlf() {  # FILE: the file with CR LF line ends, a byte-order mark and no last line feed
  printf '\357\273\277'
  sed 's/$/\r/' "$1" | head -c -1
}

# Every fixture NAME.txt becomes NAME.listing; a second run leaves the listing as it is.
case_fixtures() {
  for input in "$fixtures"/*.txt; do
    name=$(basename "$input" .txt)
    cp "$input" "$work/$name.txt"
    expect "$name" 0 "" -- "$tool" "$name.txt"
    same_file "$name" "$work/$name.txt" "$fixtures/$name.listing"
    expect "$name again" 0 "" -- "$tool" "$name.txt"
    same_file "$name again" "$work/$name.txt" "$fixtures/$name.listing"
  done

}

# Arguments are joined with nothing between them.
case_arguments_and_prompt() {
  cp "$fixtures/example.txt" "$work/ab.txt"
  expect "joined arguments" 0 "" -- "$tool" a b.txt
  same_file "joined arguments" "$work/ab.txt" "$fixtures/example.listing"

  # The prompt reads one word, skipping empty lines; the rest of the reply is not used.
  cp "$fixtures/example.txt" "$work/prompted.txt"
  expect "prompt" 0 "Filename: " -- bash -c "printf '\n  \nprompted.txt rest\n' | '$tool'"
  same_file "prompt" "$work/prompted.txt" "$fixtures/example.listing"
  expect "prompt at end of input" 1 "Filename: Unable to open file." -- bash -c "'$tool' </dev/null"
  expect "quoted reply" 1 "Filename: Unable to open file." -- bash -c "echo '\"prompted.txt\"' | '$tool'"

}

# A file large enough to be loaded in two halves gives the listing of the same bytes on one line,
# which is loaded whole.
case_large_file() {
  (cd "$work" && perl -e '
    srand(20261215);
    my @palette = (0x00, 0x01, 0x02, 0x05, 0x20, 0x41, 0x61, 0x7e, 0xff);
    open(my $lines, ">", "lines.txt") or die; open(my $one, ">", "one.txt") or die;
    for my $row (1 .. 400000) {
      my @bytes = map { rand() < 0.5 ? $palette[int(rand(@palette))] : 0x20 + int(rand(95)) } 1 .. 16;
      print $lines "# row $row\n" if $row % 1000 == 0;
      print $lines join("", map { sprintf("0x%02X, ", $_) } @bytes), "\n";
      print $one join(" ", map { sprintf("%02X", $_) } @bytes), " ";
    }') || bad "large file: could not make it"
  expect "large file" 0 "" -- "$tool" lines.txt
  expect "one long line" 0 "" -- "$tool" one.txt
  same_file "large file" "$work/lines.txt" "$work/one.txt"

}

# Help and version, only as the single argument; otherwise they are part of a file name.
case_help_and_version() {
  help=$("$tool" --help)
  [ $? = 0 ] && [[ "$help" == "Usage: hexnote [--loose] FILE"* ]] && ok || bad "--help: '$help'"
  [ "$("$tool" -h)" = "$help" ] && ok || bad "-h differs from --help"
  expect "version" 0 "hexnote 0.3.0" -- "$tool" --version
  printf '41' >"$work/--help.txt"
  expect "--help as part of a name" 0 "" -- "$tool" --help .txt
  printf '0x41, ' >"$work/expected-41"
  same_file "--help as part of a name" "$work/--help.txt" "$work/expected-41"
  # The help's table of formats says what each name searches: what the note of an empty report
  # names as searched.
  printf '00\n' >"$work/one.txt"
  local presets=0 names shapes name
  while read -r names shapes; do
    for name in ${names//,/ }; do
      presets=$((presets + 1))
      expect "--shape=$name as --help says" 0 "hexnote: one.txt: no strings of 4 characters or more in the shapes ${shapes//,/, } (the shapes found by themselves: --shape=auto; a format's: --shape=java, nbt, nbt-le, msgpack, cbor, bson, pyc, ...; every shape: --shape=all)" -- \
        "$tool" --strings --shape="$name" one.txt
    done
  done < <(sed -n '/^A format.s name/,/^$/p' <<<"$help" | sed -n 's/^  \([a-z, -]*[a-z]\)  *\([a-z0-9:,]*\).*/\1 \2/p' |
    sed 's/, /,/')
  [ "$presets" = 17 ] && ok || bad "--help names $presets formats"
}

# --stdout: the listing on standard output, the file as it was; standard input with "-" or no name.
case_stdout() {
  cp "$fixtures/example.txt" "$work/shown.txt"
  (cd "$work" && "$tool" --stdout shown.txt >stdout.txt 2>stderr.txt) && ok || bad "--stdout: status $?"
  same_file "--stdout" "$work/stdout.txt" "$fixtures/example.listing"
  same_file "--stdout leaves the file" "$work/shown.txt" "$fixtures/example.txt"
  [ -s "$work/stderr.txt" ] && bad "--stdout printed on standard error" || ok
  (cd "$work" && "$tool" --stdout - <shown.txt >stdout.txt) && ok || bad "--stdout -: status $?"
  same_file "--stdout -" "$work/stdout.txt" "$fixtures/example.listing"
  (cd "$work" && cat shown.txt | "$tool" --stdout >stdout.txt) && ok || bad "--stdout from a pipe: status $?"
  same_file "--stdout from a pipe" "$work/stdout.txt" "$fixtures/example.listing"
  # A reader that goes away early ends the run quietly.
  (cd "$work" && yes "41 42 43 44" | head -c 50000000 | "$tool" --stdout 2>stderr.txt | head -c 10 >/dev/null
    exit "${PIPESTATUS[2]}") && ok || bad "--stdout into a closed pipe: status $?"
  [ -s "$work/stderr.txt" ] && bad "--stdout into a closed pipe: $(cat "$work/stderr.txt")" || ok
  expect "--stdout, missing file" 1 "hexnote: missing.txt: No such file or directory" -- \
    "$tool" --stdout missing.txt
  if [ -w /dev/full ]; then
    expect "--stdout to a full disk" 1 "hexnote: standard output: No space left on device" -- \
      bash -c "'$tool' --stdout shown.txt >/dev/full"
  fi
  expect "--stdout takes one file" 2 "hexnote: --stdout takes one file at most
Try 'hexnote --help' for more information." -- "$tool" --stdout shown.txt shown.txt
  # Standard input is kept in the temporary folder, or in /tmp when that one is unusable.
  expect "--stdout with TMPDIR missing" 0 "$(cat "$fixtures/example.listing")" -- \
    bash -c "TMPDIR=/nonexistent '$tool' --stdout - <shown.txt"

}

# --check: 0 for a listing, 1 with a message for a dump that a run would change, 2 when it cannot
# tell; nothing is rewritten.
case_check() {
  cp "$fixtures/example.listing" "$work/listed.txt"
  cp "$fixtures/example.txt" "$work/shown.txt"
  expect "--check a listing" 0 "" -- "$tool" --check listed.txt
  expect "--check a dump" 1 "shown.txt would change." -- "$tool" --check shown.txt
  same_file "--check leaves the file" "$work/shown.txt" "$fixtures/example.txt"
  expect "--check from standard input" 0 "" -- bash -c "'$tool' --check - <listed.txt"
  printf '0x41, # a comment' >"$work/longer.txt"
  expect "--check a listing with more after it" 1 "longer.txt would change." -- "$tool" --check longer.txt
  expect "--check a missing file" 2 "hexnote: missing.txt: No such file or directory" -- \
    "$tool" --check missing.txt
  # Every argument is a file of its own, each checked even after one fails; 2 when any could not be
  # read, else 1 when any would change.
  expect "--check several listings" 0 "" -- "$tool" --check listed.txt listed.txt
  expect "--check several, one would change" 1 "shown.txt would change.
longer.txt would change." -- "$tool" --check listed.txt shown.txt longer.txt
  expect "--check several, one missing" 2 "shown.txt would change.
hexnote: missing.txt: No such file or directory" -- "$tool" --check shown.txt missing.txt listed.txt
  expect "--check several with standard input" 1 "- would change." -- \
    bash -c "'$tool' --check listed.txt - <shown.txt"
  # Only as the first argument: elsewhere it is part of the file name.
  cp "$fixtures/example.txt" "$work/--check.txt"
  expect "--check in a name" 0 "" -- "$tool" ./ --check.txt
  same_file "--check in a name" "$work/--check.txt" "$fixtures/example.listing"

}

# --strings: a line for each accepted string, with its offset; the file stays as it is.
case_strings() {
  printf '05 00 68 65 6c 6c 6f 02 00 68 69\n01 00 00 00 41 00 ff 03 00 00 00 61 00 62 00 63 00\n' >"$work/strings.txt"
  cp "$work/strings.txt" "$work/strings.orig"
  expect "--strings" 0 "0x00000000${tab}narrow${tab}5${tab}hello" -- "$tool" --strings strings.txt
  expect "--strings=1" 0 "0x00000000${tab}narrow${tab}5${tab}hello
0x00000007${tab}narrow${tab}2${tab}hi
0x0000000b${tab}wide${tab}1${tab}A
0x00000012${tab}wide${tab}3${tab}abc" -- "$tool" --strings=1 strings.txt
  same_file "--strings leaves the file" "$work/strings.txt" "$work/strings.orig"
  expect "--strings=3 from standard input" 0 "0x00000000${tab}narrow${tab}5${tab}hello
0x00000012${tab}wide${tab}3${tab}abc" -- bash -c "'$tool' --strings=3 <strings.txt"
  for bad_min in 0 -1 x 4294967296 ''; do
    expect "--strings=$bad_min" 2 "hexnote: --strings=MIN takes a whole number from 1 to 4294967295
Try 'hexnote --help' for more information." -- "$tool" --strings="$bad_min" strings.txt
  done
  for bad_shapes in '' , 'u8:ascii,'; do
    expect "--shape=$bad_shapes" 2 "hexnote: --shape: no shape is named '' (see --help)
Try 'hexnote --help' for more information." -- "$tool" --strings --shape="$bad_shapes" strings.txt
  done
  # A format's preset stands for its shapes, among other names.
  printf '8c 05 68 65 6c 6c 6f 58 03 00 00 00 61 62 63\n' >"$work/pickled.txt"
  expect "--shape=PRESET" 0 "0x00000001${tab}u8:utf8${tab}5${tab}hello
0x00000008${tab}u32le:utf8${tab}3${tab}abc" -- "$tool" --strings=3 --shape=java,pickle pickled.txt
  # An empty report says so on standard error, and what else there is to search; its output stays
  # empty.
  expect "--strings, none found" 0 "hexnote: strings.txt: no strings of 6 characters or more in the shapes narrow, wide (the shapes found by themselves: --shape=auto; a format's: --shape=java, nbt, nbt-le, msgpack, cbor, bson, pyc, ...; every shape: --shape=all)" -- \
    "$tool" --strings=6 strings.txt
  expect "--strings, none of any shape" 0 "hexnote: strings.txt: no strings of 60 characters or more in any shape" -- \
    "$tool" --strings=60 --shape=all strings.txt
  expect "--strings, none found: no output" 0 "" -- bash -c "'$tool' --strings=6 strings.txt 2>/dev/null"
  # --shape=auto lists what the format's preset lists, and says on standard error which it chose;
  # on data that keeps no format's strings, nothing.
  cp "$(dirname "$0")/corpus/files/SaveGame.class" "$work/save.class"
  (cd "$work" && "$tool" --strings --shape=java save.class >java.strings 2>/dev/null &&
    "$tool" --strings --shape=auto save.class >auto.strings 2>auto.note) && ok ||
    bad "--shape=auto on a class file: status $?"
  [ -s "$work/java.strings" ] && same_file "--shape=auto on a class file" "$work/auto.strings" "$work/java.strings"
  [[ "$(cat "$work/auto.note")" == "hexnote: save.class: --shape=auto: java (u16be:utf8), for 86 strings scoring 60 or more right behind its tags in its 5950 bytes (chance gives 1, or 2 whose counts are their own tags); next "* ]] &&
    ok || bad "--shape=auto on a class file said '$(cat "$work/auto.note")'"
  expect "--shape=auto --json" 0 '{"input":"binary","layout":null,"first_offset":0,"shapes":["u16be:utf8"],"min":4,"format":"java"}' -- \
    bash -c "'$tool' --strings --shape=auto --json save.class 2>/dev/null | head -n 1"
  expect "--shape=auto, no format" 0 "hexnote: strings.txt: --shape=auto: no format's strings found: java has most, 0 strings scoring 60 or more right behind its tags in its 28 bytes (chance gives 1, or 1 whose counts are their own tags); none listed" -- \
    "$tool" --strings --shape=auto strings.txt
  expect "--shape=auto --json, no format" 0 '{"input":"dump","layout":"loose","first_offset":0,"shapes":[],"min":4,"format":null}' -- \
    bash -c "'$tool' --strings --shape=auto --json strings.txt 2>/dev/null"
  expect "--shape=auto in a list" 2 "hexnote: --shape: auto stands alone, not in a list (see --help)
Try 'hexnote --help' for more information." -- "$tool" --strings --shape=auto,java strings.txt
  for bad_score in 101 -1 x ''; do
    expect "--min-score=$bad_score" 2 "hexnote: --min-score=N takes a whole number from 0 to 100
Try 'hexnote --help' for more information." -- "$tool" --strings --min-score="$bad_score" strings.txt
  done
  expect "--json outside --strings" 2 "hexnote: unknown option --json
Try 'hexnote --help' for more information." -- "$tool" --stdout --json strings.txt
  expect "--strings takes one file" 2 "hexnote: --strings takes one file at most
Try 'hexnote --help' for more information." -- "$tool" --strings strings.txt strings.txt
  expect "--strings, missing file" 1 "hexnote: missing.txt: No such file or directory" -- \
    "$tool" --strings missing.txt
  (cd "$work" && yes "05 00 68 65 6c 6c 6f" | head -c 50000000 | "$tool" --strings 2>stderr.txt |
    head -n 2 >/dev/null
    exit "${PIPESTATUS[2]}") && ok || bad "--strings into a closed pipe: status $?"
  [ -s "$work/stderr.txt" ] && bad "--strings into a closed pipe: $(cat "$work/stderr.txt")" || ok
  # Against the listing of a real program's bytes: every annotation is one of the reported strings.
  if command -v xxd >/dev/null; then
    xxd -p "$tool" >"$work/program.txt"
    "$tool" --strings=1 "$work/program.txt" >"$work/program.strings" && ok || bad "--strings on a program"
    "$tool" --stdout "$work/program.txt" | grep -o '# String\[[0-9]*\]: ".*"$' |
      sed 's/# String\[\([0-9]*\)\]: "\(.*\)"$/\1\t\2/' | sort -u >"$work/annotated"
    # The report writes a backslash as two; the annotations, as the listing always has, as one.
    cut -f3- "$work/program.strings" | sed 's/\\\\/\\/g' | sort -u >"$work/reported"
    [ -s "$work/annotated" ] && [ -z "$(comm -23 "$work/annotated" "$work/reported")" ] && ok ||
      bad "--strings: annotations missing from the report: $(comm -23 "$work/annotated" "$work/reported" | head -3)"
  fi

}

# The dumps of other tools, read as the bytes they show: each saved output (made-by.tsv says by
# which command) gives the listing of the bytes it shows, plain, with blank and `#` lines at its
# start, middle and end and a comment after a line, and with CR LF line ends, a byte-order mark and
# no last line feed.
case_other_tools() {
  while IFS=$'\t' read -r name expected command; do
    case $name in '#'* | '') continue ;; esac
    dump=$fixtures/layouts/$name
    listing=$fixtures/layouts/$expected
    with_notes "$dump" >"$work/notes-$name"
    with_crlf "$dump" >"$work/crlf-$name"
    for variant in "$dump" "$work/notes-$name" "$work/crlf-$name"; do
      "$tool" --stdout "$variant" >"$work/layout.out" && ok || bad "layout $name ($command): status $?"
      same_file "layout $(basename "$variant") ($command)" "$work/layout.out" "$listing"
    done
    cp "$dump" "$work/$name"
    expect "layout $name, --check" 1 "$name would change." -- "$tool" --check "$name"
    expect "layout $name, in place" 0 "" -- "$tool" "$name"
    same_file "layout $name, in place" "$work/$name" "$listing"
  done <"$fixtures/layouts/made-by.tsv"
  (cd "$work" && "$tool" --stdout <"$fixtures/layouts/save.hexdump" >layout.out) && ok ||
    bad "layout from standard input: status $?"
  same_file "layout from standard input" "$work/layout.out" "$fixtures/layouts/save.listing"
  # Where the dump starts changes nothing: 70 KB of notes before it, or a title, a prompt and
  # Markdown fences around it.
  { for _ in $(seq 2000); do echo "# a note of some length, to push the dump past the start"; done
    cat "$fixtures/layouts/save.xxd"; } >"$work/late.xxd"
  { printf 'The save file, as dumped:\n\n$ xxd save.bin\n```\n'; cat "$fixtures/layouts/save.xxd"
    printf '```\n$ \n'; } >"$work/framed.xxd"
  for name in late.xxd framed.xxd; do
    (cd "$work" && "$tool" --stdout "$name" >layout.out) && ok || bad "layout $name: status $?"
    same_file "layout $name" "$work/layout.out" "$fixtures/layouts/save.listing"
    expect "layout $name, in place" 0 "" -- "$tool" "$name"
    same_file "layout $name, in place" "$work/$name" "$fixtures/layouts/save.listing"
  done
  # --strings counts offsets as the dump does: from 3 after xxd -s 3, from the table's first offset.
  expect "layout --strings, xxd -s 3" 0 "0x00000047${tab}wide${tab}3${tab}abc" -- \
    "$tool" --strings=3 "$fixtures/layouts/save-s3-g1.xxd"
  expect "layout --strings, a table of offsets" 0 "0x20000000${tab}narrow${tab}5${tab}hello" -- \
    "$tool" --strings "$fixtures/layouts/save.offsets"
  # The tools' own output for no bytes is the empty listing where it shows more than a line of
  # digits; a line of digits alone (od's lone offset, hexdump -s past the end) is read as the pairs it
  # holds, as a one-line loose dump such as the `xxd -p` of 00 00 00 10 must be.
  : >"$work/empty.bin"
  for command in "xxd" "xxd -i" "hexdump -C" "hexdump" "od" "od -A x -t x1z"; do
    if command -v "${command%% *}" >/dev/null; then
      expected=$fixtures/empty.listing
      (cd "$work" && $command empty.bin >empty.dump && "$tool" --stdout empty.dump >empty.out &&
        "$tool" --stdout --loose empty.dump >empty.loose) && ok ||
        bad "layout of no bytes ($command): status $?"
      [ "${command%% *}" = od ] && expected=$work/empty.loose
      same_file "layout of no bytes ($command)" "$work/empty.out" "$expected"
    fi
  done
  printf 'x' >"$work/one.bin"
  if command -v hexdump >/dev/null; then
    (cd "$work" && hexdump -C -s 5 one.bin >past.dump && "$tool" --stdout past.dump >past.out &&
      "$tool" --stdout --loose past.dump >past.loose) && ok || bad "hexdump -s past the end: status $?"
    same_file "hexdump -s past the end" "$work/past.out" "$work/past.loose"
  fi
  for digits in 00000010 0000ab 000000ab 0000000a "cafebabe 00 00 00 34" "7f454c46 02 01 01 00" \
    "00000010 05 00 68 65"; do
    printf '%s\n' "$digits" >"$work/alone.txt"
    (cd "$work" && "$tool" --stdout --loose alone.txt >alone.expected) || bad "'$digits' --loose"
    { printf '\376\377'; printf '%s\n' "$digits" | iconv -f UTF-8 -t UTF-16BE; } >"$work/alone16.txt"
    expect "'$digits' in place" 0 "" -- "$tool" alone.txt
    same_file "'$digits' in place" "$work/alone.txt" "$work/alone.expected"
    expect "'$digits' in UTF-16, in place" 0 "" -- "$tool" alone16.txt
    same_file "'$digits' in UTF-16, in place" "$work/alone16.txt" "$work/alone.expected"
  done

}

# Texts that carry offsets but cannot be read as the bytes they show are refused in every mode,
# with the line and what was expected there, and left as they are; --loose reads them anyway.
case_refused_layouts() {
  perl -e 'for my $row (0 .. 3999) { printf("%08x: 4142 4344 4546 4748 494a 4b4c 4d4e 4f50  ABCDEFGHIJKLMNOP\n", $row * 16) }' \
    >"$work/broken.xxd"
  sed -i 's/^00009c40: 4142/00009c40: 4143/' "$work/broken.xxd"
  printf '00000000: 00000001 00000002                    ........\n' >"$work/two-ways.xxd"
  sed '2s/^00000010/00000020/' "$fixtures/layouts/save.xxd" >"$work/gap.xxd"
  sed '3s/^20000010/20000018/' "$fixtures/layouts/save.offsets" >"$work/gap.offsets"
  printf ' 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n*\n 00 ff\n' >"$work/squeezed.od"
  head -n 3 "$fixtures/layouts/save.hexdump" >"$work/cut.hexdump"
  sed '1s/hello/hellO/' "$fixtures/layouts/save.hexdump" >"$work/column.hexdump"
  while IFS='|' read -r name reason; do
    cp "$work/$name" "$work/$name.orig"
    for mode in --stdout --strings; do
      expect "refused $name, $mode" 1 "hexnote: $name: $reason" -- "$tool" "$mode" "$name"
    done
    expect "refused $name, --check" 2 "hexnote: $name: $reason" -- "$tool" --check "$name"
    expect "refused $name, in place" 1 "Unable to read the dump's layout." -- "$tool" "$name"
    same_file "refused $name, in place" "$work/$name" "$work/$name.orig"
    (cd "$work" && "$tool" --stdout --loose "$name" >/dev/null) && ok || bad "refused $name, --loose"
  done <<'REFUSED'
broken.xxd|line 2501: not a line of xxd as it writes it
two-ways.xxd|line 1: its groups read two ways, as xxd -g 4 and as xxd -e (its text column shows no letter to tell): dump it again with xxd -g 1
gap.xxd|line 2: the line should start at 00000010
gap.offsets|line 3: the line should start at 20000010
squeezed.od|line 2: a * line in a dump without offsets to tell what it stands for: dump it again with od -v
cut.hexdump|line 3: the dump ends after a * line
column.hexdump|line 1: not a line of hexdump -C as it writes it
REFUSED

}

# Round trips through the tools themselves, on real files: a program, a PNG and a .pyc, small and
# with long runs of zeros, so that `*` lines appear; and a capture of packets that carry the PNG.
# Each dump, plain and with notes added, gives the listing and the strings of the bytes' `xxd -p`.
case_round_trips() {
  if command -v xxd >/dev/null && command -v hexdump >/dev/null && command -v od >/dev/null &&
    command -v python3 >/dev/null; then
    python3 - "$work" <<'PY'
import py_compile, struct, sys, zlib
folder = sys.argv[1]
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
rows = b"".join(b"\0" + bytes(96) for _ in range(32))
image = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 32, 32, 8, 2, 0, 0, 0)) +
         chunk(b"tEXt", b"Comment\0made for a test") + chunk(b"IDAT", zlib.compress(rows, 0)) +
         chunk(b"IEND", b""))
with open(folder + "/image.png", "wb") as png:
    png.write(image)
with open(folder + "/module.py", "w") as source:
    source.write("NAME = 'a string'\ndef f():\n    return [0] * 100, 'another'\n")
py_compile.compile(folder + "/module.py", cfile=folder + "/module.pyc")
# The PNG in UDP packets of up to 1,000 bytes: the frames whole (what -xx shows), and without their
# link-level header (what tcpdump -x shows).
frames = []
for at in range(0, len(image), 1000):
    payload = image[at:at + 1000]
    udp = struct.pack("!HHHH", 1234, 5678, 8 + len(payload), 0) + payload
    ip = struct.pack("!BBHHHBBH4s4s", 0x45, 0, 20 + len(udp), 1, 0, 64, 17, 0,
                     bytes([10, 0, 0, 1]), bytes([10, 0, 0, 2]))
    frames.append(bytes(range(12)) + b"\x08\x00" + ip + udp)
# And an 802.3 frame whose LLC header tcpdump cannot take apart ("[|llc]"): it shows that header's
# bytes apart, with their text, then the packet's bytes from 0x0000 again.
frames.insert(1, bytes(range(12)) + b"\x00\x03" + b"\x42\x42" + b"\x05\x00world" * 3)
with open(folder + "/capture.pcap", "wb") as capture:
    capture.write(struct.pack("<IHHiIII", 0xA1B2C3D4, 2, 4, 0, 0, 65535, 1))
    for number, frame in enumerate(frames):
        capture.write(struct.pack("<IIII", 1000 + number, 0, len(frame), len(frame)) + frame)
with open(folder + "/capture.frames", "wb") as out:
    out.write(b"".join(frames))
with open(folder + "/capture.ip", "wb") as out:
    out.write(b"".join(frame[14:] for frame in frames))
# Zeros, so that every tool that squeezes writes its * lines, and a few bytes after them.
with open(folder + "/zeros.bin", "wb") as out:
    out.write(bytes(4096) + b"\x05\x00hello" + bytes(100))
PY
    cp "$tool" "$work/program"
    # The ways a dump reaches hexnote besides as the tool wrote it: with notes, among a title, a prompt
    # and Markdown fences, indented by blanks or a tab, its blanks as NBSP (a web page), runs of
    # blanks as tabs (unexpand -a), in UTF-16.
    variants() {  # FILE: writes FILE.notes, FILE.framed, FILE.indented, ... and lists them
      with_notes "$1" >"$1.notes"
      { printf 'The dump, as made:\n\n$ the tool FILE\n```\n'; cat "$1"; printf '```\n$ \n'; } >"$1.framed"
      sed 's/^/  /' "$1" >"$1.indented"
      sed 's/^/\t/' "$1" >"$1.tabbed"
      sed 's/ /\xc2\xa0/g' "$1" >"$1.nbsp"
      echo "$1.notes $1.framed $1.indented $1.tabbed $1.nbsp"
      # unexpand counts bytes, not characters: its tabs are an editor's only in ASCII text. A text in
      # UTF-16 (Windows PowerShell 5.1's >) is read as its characters where they are ASCII.
      if LC_ALL=C grep -q '[^ -~]' "$1"; then return; fi
      unexpand -a "$1" >"$1.unexpanded"
      { printf '\377\376'; iconv -f UTF-8 -t UTF-16LE "$1"; } >"$1.utf16"
      echo "$1.unexpanded $1.utf16"
    }
    # round_trip NAME BYTES SKIPPED COMMAND...: the dump COMMAND writes, as it is and in its variants
    # (all of them for files but the program), gives the listing and the strings of `xxd -p -s
    # SKIPPED BYTES`, the strings at their offsets, in --stdout, --strings, --check and in place.
    round_trip() {
      local name=$1 bytes=$2 skipped=$3
      shift 3
      (cd "$work" && xxd -p -s "$skipped" "$bytes" | "$tool" --stdout >expected.listing &&
        xxd -p -u -s "$skipped" "$bytes" | "$tool" --stdout >expected-upper.listing &&
        xxd -p -s "$skipped" "$bytes" | "$tool" --strings=1 |
        perl -pe "s/^0x([0-9a-f]+)/sprintf('0x%08x', hex(\$1) + $skipped)/e" >expected.strings &&
        "$@" >layout.txt 2>/dev/null) || { bad "round trip $name: $*"; return; }
      local texts=layout.txt
      if [ "$name" = program ]; then
        with_notes "$work/layout.txt" >"$work/layout.txt.notes"
        texts="layout.txt layout.txt.notes"
      else
        texts="layout.txt $(cd "$work" && variants layout.txt)"
      fi
      local text
      for text in $texts; do
        (cd "$work" && "$tool" --stdout "$text" >layout.listing &&
          { cmp -s layout.listing expected.listing || cmp -s layout.listing expected-upper.listing; } &&
          "$tool" --strings=1 "$text" >layout.strings && cmp -s layout.strings expected.strings) &&
          ok || bad "round trip $name: $* ($text)"
        # The program's dumps are megabytes: --check and in place on the small files alone.
        [ "$name" = program ] && continue
        (cd "$work" && { "$tool" --check "$text" >/dev/null 2>&1; [ $? = 1 ]; } &&
          cp "$text" in-place.txt && "$tool" in-place.txt &&
          { cmp -s in-place.txt expected.listing || cmp -s in-place.txt expected-upper.listing; }) &&
          ok || bad "round trip $name, --check and in place: $* ($text)"
      done
      # od -A n shows no offsets: a damaged copy is a loose dump like any other.
      [[ "$name" = program || "$*" == *"-A n"* ]] || damaged "$name: $*"
    }
    # damaged WHAT: layout.txt with a pair in its middle line made two letters no pair has, is
    # refused with that line in every mode, and left as it is.
    damaged() {
      local lines middle
      lines=$(wc -l <"$work/layout.txt")
      middle=$(awk -v want=$((lines / 2 + 1)) 'NR >= want && / [0-9a-f][0-9a-f]/ { print NR; exit }' \
        "$work/layout.txt")
      [ -n "$middle" ] || return
      sed "${middle}s/ \([0-9a-f]\)[0-9a-f]/ \1z/" "$work/layout.txt" >"$work/damaged.txt"
      cp "$work/damaged.txt" "$work/damaged.orig"
      local got status
      for mode in --stdout --strings --check; do
        got=$(cd "$work" && "$tool" "$mode" damaged.txt 2>&1 >/dev/null)
        status=$?
        [[ $status != 0 && "$got" == "hexnote: damaged.txt: line $middle: "* ]] && ok ||
          bad "damaged $1 $mode: status $status, '$got'"
      done
      got=$(cd "$work" && "$tool" damaged.txt 2>&1)
      [ "$got" = "Unable to read the dump's layout." ] && ok || bad "damaged $1 in place: '$got'"
      same_file "damaged $1 in place" "$work/damaged.txt" "$work/damaged.orig"
    }
    for binary in program image.png module.pyc zeros.bin; do
      # The modes that only read take a binary as its bytes, as its `xxd -p` dump shows them.
      (cd "$work" && xxd -p "$binary" | "$tool" --stdout >plain.listing &&
        "$tool" --stdout "$binary" >direct.listing && cmp -s direct.listing plain.listing &&
        xxd -p "$binary" | "$tool" --strings=1 >plain.strings &&
        "$tool" --strings=1 "$binary" >direct.strings && cmp -s direct.strings plain.strings &&
        "$tool" --strings=1 - <"$binary" >piped.strings && cmp -s piped.strings plain.strings &&
        "$tool" --stdout --binary "$binary" >forced.listing && cmp -s forced.listing plain.listing) &&
        ok || bad "round trip $binary: read as bytes"
      while read -r skipped layout; do
        # shellcheck disable=SC2086  # the layout's options are words
        round_trip "$binary" "$binary" "$skipped" $layout "$binary"
      done <<'LAYOUTS'
0 xxd
0 xxd -g 1
0 xxd -g 4 -c 10
0 xxd -g 8 -c 32
0 xxd -u
100 xxd -s 100
0 xxd -e
0 xxd -e -g 2
0 xxd -e -g 8
0 xxd -i
0 hexdump -C
0 hexdump
0 hexdump -x
0 od
0 od -A d
0 od -A o -t x1
0 od -A x -t x1z
0 od -A x -t x1
0 od -A x -t x1z -v
0 od -A d -t x2
0 od -A n -t x1 -v
LAYOUTS
      # The program's dumps are megabytes, slow under the sanitizers: the layouts above for it.
      [ "$binary" = program ] && continue
      while read -r skipped layout; do
        # shellcheck disable=SC2086  # the layout's options are words
        round_trip "$binary" "$binary" "$skipped" $layout "$binary"
      done <<'LAYOUTS'
0 xxd -a
0 xxd -a -c 8
0 xxd -d
0 xxd -i -C
0 od -w8 -A x -t x1
0 od -w32
0 od -t x4
0 od -A x -t x8
0 od -A x -t x1z -w8
LAYOUTS
      if command -v hexyl >/dev/null; then
        for border in unicode ascii none; do
          round_trip "$binary" "$binary" 0 hexyl --border "$border" "$binary"
          round_trip "$binary" "$binary" 0 hexyl --color never --border "$border" "$binary"
        done
        round_trip "$binary" "$binary" 100 hexyl --color never -s 100 "$binary"
      else
        echo "skipped: the round trips through hexyl need hexyl"
      fi
    done
    [ "$(cd "$work" && hexdump -C image.png | grep -c '^\*$')" -gt 0 ] && ok || bad "round trip: no * line in the PNG's dump"
    if command -v tshark >/dev/null; then
      round_trip capture capture.frames 0 tshark -x -r capture.pcap
    else
      echo "skipped: the round trip through tshark needs tshark"
    fi
    if command -v tcpdump >/dev/null; then
      for option in -x -X; do round_trip capture capture.ip 0 tcpdump "$option" -r capture.pcap; done
      for option in -xx -XX; do round_trip capture capture.frames 0 tcpdump "$option" -r capture.pcap; done
    else
      echo "skipped: the round trips through tcpdump need tcpdump"
    fi
  else
    echo "skipped: the round trips need xxd, hexdump, od and python3"
  fi

}

# A binary given by mistake (a NUL byte in its first 64 KiB) is refused where it would be rewritten
# or taken for a listing, and kept; the modes that only read take its bytes.
case_binary_input() {
  cp "$tool" "$work/program"
  expect "binary in place" 1 "File is not a text hex dump." -- "$tool" program
  same_file "binary in place" "$work/program" "$tool"
  expect "binary --check" 2 "hexnote: program: File is not a text hex dump." -- "$tool" --check program
  same_file "binary kept" "$work/program" "$tool"
  # --binary reads any file as its bytes, a text too.
  printf 'AB' >"$work/two.txt"
  expect "--binary" 0 "0x41, 0x42, " -- "$tool" --stdout --binary two.txt
  expect "--binary, not in place" 1 "Unable to open file." -- "$tool" --binary two.txt
  expect "--loose and --binary" 2 "hexnote: --loose and --binary read a file two different ways: give one
Try 'hexnote --help' for more information." -- "$tool" --stdout --loose --binary two.txt
  # The rule looks at the first 64 KiB only: a NUL past them is dropped like any other character.
  perl -e 'print "41" x 32767, "\0\n42"' >"$work/nul-inside.txt"
  expect "NUL within 64 KiB" 1 "File is not a text hex dump." -- "$tool" nul-inside.txt
  perl -e 'print "41" x 32768, "\0\n42"' >"$work/nul-after.txt"
  perl -e 'print "41" x 32768, "\n42"' >"$work/no-nul.txt"
  expect "NUL past 64 KiB" 0 "" -- "$tool" nul-after.txt
  expect "NUL past 64 KiB, same bytes" 0 "" -- "$tool" no-nul.txt
  same_file "NUL past 64 KiB" "$work/nul-after.txt" "$work/no-nul.txt"

}

# In the modes that leave the file alone, messages name the file and the reason; control
# characters in a name are shown escaped, never sent to the terminal.
case_messages() {
  mkdir "$work/a-folder"
  mkfifo "$work/a-pipe"
  expect "named: folder" 2 "hexnote: a-folder: Is a directory" -- "$tool" --check a-folder
  expect "named: pipe" 1 "hexnote: a-pipe: Not a regular file" -- timeout 10 "$tool" --stdout a-pipe
  expect "named: escapes" 2 "hexnote: 'a'\$'\\033'']0;title'\$'\\a\\033''[31m': No such file or directory
hexnote: 'two'\$'\\n''lines': No such file or directory" -- \
    "$tool" --check $'a\e]0;title\a\e[31m' $'two\nlines'
  # C1 controls (0x9B is CSI to a terminal that takes 8-bit controls), raw or as UTF-8, and bytes
  # that are not UTF-8 are escaped as ls escapes them; other characters of UTF-8 are shown as they are.
  expect "named: C1 and invalid UTF-8" 2 "hexnote: 'a'\$'\\233''b': No such file or directory
hexnote: 'c'\$'\\302\\233''d': No such file or directory
hexnote: 'e'\$'\\377''f': No such file or directory
hexnote: été: No such file or directory" -- \
    "$tool" --check $'a\x9bb' $'c\xc2\x9bd' $'e\xfff' $'\xc3\xa9t\xc3\xa9'
  # Characters that turn the text's direction or show as nothing are escaped the same way.
  expect "named: bidi and zero-width" 2 "hexnote: 'x'\$'\\342\\200\\256''txt.exe': No such file or directory
hexnote: 'a'\$'\\342\\200\\213''b': No such file or directory
hexnote: 'c'\$'\\357\\273\\277': No such file or directory" -- \
    "$tool" --check $'x\xe2\x80\xaetxt.exe' $'a\xe2\x80\x8bb' $'c\xef\xbb\xbf'
  # So are they in the strings of a report, with TAB, LF, CR and the backslash as escapes: each
  # line is one string, and shows what it holds.
  printf '0c e2 80 ae 61 62 63 64 e2 80 8b 7a 7a ff 06 09 41 0d 0a 5c 42 ff\n' >"$work/turning.txt"
  expect "report: bidi, zero-width, TAB, CR, LF, backslash" 0 "0x00000000	u8:utf8	12	\\u202eabcd\\u200bzz
0x0000000e	u8:utf8	6	\\tA\\r\\n\\\\B" -- "$tool" --strings=1 --shape=u8:utf8 turning.txt
  cp "$fixtures/example.txt" "$work/"$'tab\there.txt'
  expect "named: would change" 1 "'tab'\$'\\t''here.txt' would change." -- "$tool" --check $'tab\there.txt'

}

# The progress line: in place and --check, on a terminal (a pseudo-terminal here) that takes its
# escapes, for a run of more than a second; never with --stdout, nor with TERM dumb or unset.
case_progress_line() {
  if command -v script >/dev/null; then
    (cd "$work" && perl -e 'print "41 42 43 44 45 46 47 48\n" x 400000' >slow.txt)
    progress_shown() {  # NAME WANTED TERM COMMAND: runs COMMAND slowly on a pseudo-terminal
      local name=$1 wanted=$2 term=(-u TERM) command=$4 shown=no
      [ -n "$3" ] && term=("TERM=$3")
      (cd "$work" && env "${term[@]}" LD_PRELOAD="$slow_read" \
        HEXNOTE_SLOW_READ=40 timeout 60 script -qec "$command" progress.log </dev/null >/dev/null)
      grep -q 'hexnote: .*MB' "$work/progress.log" && shown=yes
      if [ "$shown" != "$wanted" ]; then bad "progress $name: shown $shown, wanted $wanted"; return; fi
      # Shown, its last drawing is erased, so that the terminal is left as it was.
      if [ "$shown" = yes ] && ! perl -0ne 'exit(/\rhexnote: [^\r]*\e\[K\r\e\[K(?!.*\rhexnote: )/s ? 0 : 1)' \
        "$work/progress.log"; then
        bad "progress $name: not erased at the end"
        return
      fi
      ok
    }
    cp "$work/slow.txt" "$work/slow-copy.txt"
    progress_shown "in place" yes xterm "'$tool' slow.txt"
    progress_shown "--check" yes xterm "'$tool' --check slow.txt"
    progress_shown "--stdout" no xterm "'$tool' --stdout slow-copy.txt >slow.listing"
    progress_shown "TERM dumb" no dumb "'$tool' --check slow.txt"
    progress_shown "TERM unset" no "" "'$tool' --check slow.txt"
    cmp -s "$work/slow.txt" "$work/slow.listing" && ok || bad "progress: the listing differs from --stdout's"
    rm -f "$work"/slow*
  else
    echo "skipped: the progress line needs script"
  fi

}

# Failures: the message, status 1, and nothing changed.
case_failures() {
  expect "missing file" 1 "Unable to open file." -- "$tool" missing.txt
  mkdir "$work/folder"
  expect "folder" 1 "Unable to open file." -- "$tool" folder
  cp "$fixtures/example.txt" "$work/kept.txt"
  expect "empty name" 1 "Filename: Unable to open file." -- bash -c "'$tool' '' </dev/null"

  # A symbolic link: the file it names is rewritten, the link stays a link.
  cp "$fixtures/example.txt" "$work/target.txt"
  ln -s target.txt "$work/link.txt"
  expect "link" 0 "" -- "$tool" link.txt
  if [ -L "$work/link.txt" ]; then ok; else bad "link: no longer a link"; fi
  same_file "link" "$work/target.txt" "$fixtures/example.listing"

  # A name as long as a name can be still leaves room for the temporary file.
  long_name=$(printf 'n%.0s' $(seq 251)).txt
  cp "$fixtures/example.txt" "$work/$long_name"
  expect "longest name" 0 "" -- "$tool" "$long_name"
  same_file "longest name" "$work/$long_name" "$fixtures/example.listing"

  # A pipe, or a link to one, is no dump file, and opening it must not wait for a writer.
  mkfifo "$work/pipe"
  ln -s pipe "$work/pipe-link"
  expect "pipe" 1 "Unable to open file." -- timeout 10 "$tool" pipe
  expect "link to a pipe" 1 "Unable to open file." -- timeout 10 "$tool" pipe-link

  # The wait for a key comes only when somebody can see the message: not with standard output
  # redirected, even from a terminal.
  if command -v script >/dev/null; then
    expect "no wait with output redirected" 1 "" -- \
      timeout 10 script -qec "'$tool' missing.txt >log.txt" /dev/null </dev/null
    [ "$(cat "$work/log.txt")" = "Unable to open file." ] && ok || bad "redirected message: $(cat "$work/log.txt")"
  else
    echo "skipped: the wait for a key needs script"
  fi

  # Paths past what the system takes whole: an absolute one of 4,090 characters, and a folder deeper
  # than that reached by a relative name.
  deep=$work
  while [ ${#deep} -lt 3880 ]; do deep=$deep/$(printf 'd%.0s' $(seq 199)); done
  deep=$deep/$(printf 'e%.0s' $(seq $((4090 - ${#deep} - 6))))
  mkdir -p "$deep" && cp "$fixtures/example.txt" "$deep/x.txt"
  expect "absolute path of ${#deep} characters" 0 "" -- "$tool" "$deep/x.txt"
  same_file "long absolute path" "$deep/x.txt" "$fixtures/example.listing"
  (cd "$work" && for _ in $(seq 25); do mkdir -p f200f200f200f200f200f200f200f200f200f200f200f200f200f200f200f200f200f200f200f200f200f200f200f200f200f200f200f200f200f200f200f200f200f200f200f200f200f200f200f200 && cd f200f200f200f200f200f200f200f200f200f200f200f200f200f200f200f200f200f200f200f200f200f200f200f200f200f200f200f200f200f200f200f200f200f200f200f200f200f200f200f200 || exit 1; done
    cp "$fixtures/example.txt" x.txt && "$tool" x.txt && cmp -s x.txt "$fixtures/example.listing") &&
    ok || bad "a folder deeper than a path can be"
  rm -rf "$work"/d* "$work"/f200*

}

# ACLs and extended attributes stay exactly as they were, and so does who may do what.
case_metadata() {
  if command -v setfacl >/dev/null && command -v setfattr >/dev/null &&
    cp "$fixtures/example.txt" "$work/acl.txt" &&
    setfacl -m u:nobody:rw-,g:daemon:r--,g::r-- "$work/acl.txt" 2>/dev/null &&
    setfattr -n user.origin -v "a capture" "$work/acl.txt" 2>/dev/null; then
    before=$(cd "$work" && getfacl -n acl.txt && getfattr -d acl.txt && stat -c %a acl.txt)
    expect "ACL" 0 "" -- "$tool" acl.txt
    after=$(cd "$work" && getfacl -n acl.txt && getfattr -d acl.txt && stat -c %a acl.txt)
    [ "$before" = "$after" ] && ok || bad "ACL and attributes: before '$before', after '$after'"
    same_file "ACL" "$work/acl.txt" "$fixtures/example.listing"
  else
    echo "skipped: ACLs and extended attributes need setfacl, setfattr and a file system with them"
  fi

  # Permission bits are kept.
  cp "$fixtures/example.txt" "$work/mode.txt"
  chmod 640 "$work/mode.txt"
  expect "mode" 0 "" -- "$tool" mode.txt
  if [ "$(stat -c %a "$work/mode.txt")" = 640 ]; then ok; else bad "mode: $(stat -c %a "$work/mode.txt")"; fi

}

# A file the user may not write, and a folder the user may not create files in. Root may write
# anything, so these run as an unprivileged user when the tests run as root.
case_permissions() {
  as_user=()
  local runs=$tool
  if [ "$(id -u)" = 0 ]; then
    if command -v setpriv >/dev/null; then
      as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
      chmod 755 "$work"
      # The other user runs a copy of the program: the build may be in a folder only its owner
      # can enter (as mktemp -d and a Debian home directory make them).
      mkdir -m 755 "$work/program" && cp "$tool" "$work/program/hexnote" &&
        chmod 755 "$work/program/hexnote"
      runs=$work/program/hexnote
    else
      as_user=(skip)
    fi
  fi
  if [ "${as_user[0]:-}" != skip ]; then
    cp "$fixtures/example.txt" "$work/readonly.txt"
    chmod 444 "$work/readonly.txt"
    [ "$(id -u)" = 0 ] && chmod 777 "$work"
    expect "read-only file" 1 "Unable to write file." -- "${as_user[@]}" "$runs" readonly.txt
    same_file "read-only file" "$work/readonly.txt" "$fixtures/example.txt"

    mkdir "$work/locked"
    cp "$fixtures/example.txt" "$work/locked/dump.txt"
    [ "$(id -u)" = 0 ] && chown 65534:65534 "$work/locked/dump.txt"
    chmod 666 "$work/locked/dump.txt"
    chmod 555 "$work/locked"
    expect "read-only folder" 1 "Unable to write file." -- "${as_user[@]}" "$runs" locked/dump.txt
    same_file "read-only folder" "$work/locked/dump.txt" "$fixtures/example.txt"
    chmod 755 "$work/locked"
    chmod 700 "$work"

    # A sticky folder, a file that someone else owns: writable, but not to be renamed over. Only
    # root can give a file to someone else.
    if [ "$(id -u)" = 0 ]; then
      chmod 755 "$work"
      mkdir "$work/sticky"
      chmod 1777 "$work/sticky"
      cp "$fixtures/example.txt" "$work/sticky/theirs.txt"
      chown 1:1 "$work/sticky/theirs.txt"
      chmod 666 "$work/sticky/theirs.txt"
      expect "sticky folder" 1 "Unable to write file." -- "${as_user[@]}" "$runs" sticky/theirs.txt
      same_file "sticky folder" "$work/sticky/theirs.txt" "$fixtures/example.txt"
      # Another user's link there, to root's file: root neither rewrites nor reads the file it
      # points to, whatever the system's own rule for such links is set to. Root's own link, and
      # one of the folder's owner, are followed.
      cp "$fixtures/example.txt" "$work/roots.txt"
      ln -s "$work/roots.txt" "$work/sticky/planted.txt"
      chown -h 1:1 "$work/sticky/planted.txt"
      expect "another user's link in a sticky folder" 1 "Unable to open file." -- \
        "$tool" "$work/sticky/planted.txt"
      expect "another user's link in a sticky folder, --stdout" 1 \
        "hexnote: $work/sticky/planted.txt: Permission denied" -- \
        "$tool" --stdout "$work/sticky/planted.txt"
      same_file "another user's link in a sticky folder" "$work/roots.txt" "$fixtures/example.txt"
      ln -s "$work/roots.txt" "$work/sticky/own.txt"
      expect "one's own link in a sticky folder" 0 "" -- "$tool" "$work/sticky/own.txt"
      same_file "one's own link in a sticky folder" "$work/roots.txt" "$fixtures/example.listing"
      chmod 700 "$work"
    else
      echo "skipped: a sticky folder's file of another owner needs root to make"
    fi

    # Unreadable: the file cannot be opened.
    cp "$fixtures/example.txt" "$work/secret.txt"
    chmod 000 "$work/secret.txt"
    chmod 777 "$work"
    expect "unreadable file" 1 "Unable to open file." -- "${as_user[@]}" "$runs" secret.txt
    chmod 700 "$work"
  else
    echo "skipped: permission cases need setpriv when run as root"
  fi
}

mapfile -t cases < <(sed -n 's/^case_\([a-z_]*\)() {$/\1/p' "$0")
[ $# -gt 2 ] && cases=("${@:3}")
for case_name in "${cases[@]}"; do
  declare -F "case_$case_name" >/dev/null || { echo "no case $case_name"; exit 2; }
  work=$(mktemp -d)
  folders+=("$work")
  "case_$case_name"
  no_temp_left "$case_name"
done

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
