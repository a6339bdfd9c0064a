#!/usr/bin/env bash
# Faults while the file is rewritten: each case checks that the file afterwards is byte for byte
# either its old content or the complete listing, the exit status and the message, and that no
# temporary file is left (except after SIGKILL, which no process can clean up after).
# Usage: fault_injection.sh HEXNOTE
set -u
tool=$(realpath "$1")  # the tests run in another folder
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
passed=0
failed=0
ok() { passed=$((passed + 1)); }
bad() { failed=$((failed + 1)); echo "FAIL: $*"; }

temps() { find "$work" -name '*.hexnote-*' | wc -l; }

# A dump of ROWS lines of 16 bytes with strings in it.
make_dump() {
  perl -e '
    srand(42);
    my @palette = (0x00, 0x01, 0x03, 0x20, 0x41, 0x7e, 0xff);
    for my $row (1 .. $ARGV[0]) {
      my @bytes = map { rand() < 0.5 ? $palette[int(rand(@palette))] : 0x20 + int(rand(95)) } 1 .. 16;
      print join(" ", map { sprintf("%02x", $_) } @bytes), "\n";
    }' "$1"
}

# check NAME STATUS MESSAGE FILE OLD NEW -- COMMAND...
check() {
  local name=$1 status=$2 message=$3 file=$4 old=$5 new=$6
  shift 7
  local output code
  output=$("$@" 2>&1)
  code=$?
  [ "$code" = "$status" ] || { bad "$name: exit $code, wanted $status"; return; }
  [ "$output" = "$message" ] || { bad "$name: printed '$output', wanted '$message'"; return; }
  if [ "$file" = - ] || cmp -s "$file" "$old" || cmp -s "$file" "$new"; then
    ok
  else
    bad "$name: file is neither old nor new"
  fi
  [ "$(temps)" = 0 ] && ok || bad "$name: temporary file left"
}

make_dump 20000 >small.orig
cp small.orig small.new
"$tool" small.new || bad "making the expected listing"

# The write fails midway: a file size limit far below the listing's size. Whether SIGXFSZ is
# ignored by the caller or not, the tool reports the failure and keeps the file.
cp small.orig small.txt
check "file size limit, SIGXFSZ ignored" 1 "Unable to write file." small.txt small.orig small.orig -- \
  bash -c "ulimit -f 64; trap '' XFSZ; exec '$tool' small.txt"
check "file size limit" 1 "Unable to write file." small.txt small.orig small.orig -- \
  bash -c "ulimit -f 64; exec '$tool' small.txt"
check "file size limit just above the listing" 0 "" small.txt small.orig small.new -- \
  bash -c "ulimit -f $(( $(stat -c %s small.new) / 512 + 1 )); exec '$tool' small.txt"

# A read error (this file is regular but cannot be read from its start): nothing is written.
check "read error" 1 "Unable to read file." - - - -- "$tool" /proc/self/mem

# A line of 100 MB with no line feed, the bytes at its two ends.
{ printf '41'; head -c 100000000 /dev/zero | tr '\0' ' '; printf '42'; } >long.txt
printf '0x41, 0x42, ' >long.expected
check "a line of 100 MB" 0 "" long.txt long.expected long.expected -- "$tool" long.txt
rm -f long.txt

# Killed at random moments while it writes a large listing: the file is always old or new.
make_dump 400000 >large.orig
cp large.orig large.new
start=$(date +%s%N)
"$tool" large.new || bad "making the expected listing"
runtime_ms=$((($(date +%s%N) - start) / 1000000))
outcomes=""
for signal in KILL TERM INT; do
  old=0 new=0 midway=0
  for round in $(seq 12); do
    cp large.orig large.txt
    # Signals at their default action, as a background job of a script would not have them.
    env --default-signal "$tool" large.txt &
    pid=$!
    # Anywhere from the middle of the load to just past the end, so most land during the write.
    delay_ms=$((runtime_ms / 2 + RANDOM % (runtime_ms * 6 / 10 + 1)))
    sleep "$((delay_ms / 1000)).$(printf '%03d' $((delay_ms % 1000)))"
    kill -s "$signal" "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    if cmp -s large.txt large.orig; then
      old=$((old + 1))
    elif cmp -s large.txt large.new; then
      new=$((new + 1))
    else
      bad "SIG$signal: the file is neither old nor new"
      continue
    fi
    ok
    # Only SIGKILL may leave the temporary file behind: the others are caught and clean up.
    # A temporary file left by SIGKILL shows that the kill came while the listing was being written.
    if [ "$signal" = KILL ]; then
      [ "$(temps)" != 0 ] && midway=$((midway + 1))
    elif [ "$(temps)" != 0 ]; then
      bad "SIG$signal: temporary file left"
    fi
    find "$work" -name '*.hexnote-*' -delete
  done
  outcomes="$outcomes SIG$signal: $old old, $new new"
  [ "$signal" = KILL ] && outcomes="$outcomes ($midway while writing)"
  outcomes="$outcomes;"
done
echo "killed while writing ($runtime_ms ms a run):$outcomes"

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
