#!/usr/bin/env bash
# Faults while the file is rewritten: each case checks that the file afterwards is byte for byte
# either its old content or the complete listing, the exit status and the message, and that no
# temporary file is left (except after SIGKILL, which no process can clean up after).
# Usage: fault_injection.sh HEXNOTE PAUSE_LIBRARY FAIL_DATASYNC_LIBRARY
set -u
tool=$(realpath "$1")  # the tests run in another folder
pause_library=$(realpath "$2")
fail_datasync_library=$(realpath "$3")
# Sanitizers reserve address space and want their runtime loaded first: memory limits are then
# meaningless, and the pause library must be let in after it.
sanitized=false
ldd "$tool" 2>/dev/null | grep -qE 'lib(a|t)san' && sanitized=true
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0"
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

# The disk fails to take the listing's data while it is still being written (the syncs made on the
# way, which the system may report only once): the run fails and the file keeps its content.
cp large.orig large.txt
check "a sync fails on the way" 1 "Unable to write file." large.txt large.orig large.orig -- \
  env LD_PRELOAD="$fail_datasync_library" "$tool" large.txt

outcomes=""
for signal in KILL TERM INT; do
  old=0 new=0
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
    # The listing is written to an unnamed file: not even SIGKILL leaves anything behind.
    [ "$(temps)" = 0 ] || bad "SIG$signal: temporary file left"
    find "$work" -name '*.hexnote-*' -delete
  done
  outcomes="$outcomes SIG$signal: $old old, $new new;"
done
echo "killed while writing ($runtime_ms ms a run):$outcomes"

# Another program acts on the file while the listing is being written: paused at its first fsync,
# the tool finds the file changed before the rename, and leaves it as the other program left it.
# changed NAME ACTION EXPECTED: ACTION runs at the pause; EXPECTED is the file's content after, or
# - when the file must be gone.
changed() {
  local name=$1 action=$2 expected=$3
  cp small.orig file.txt
  rm -f pause.reached pause.go
  HEXNOTE_PAUSE=$work/pause LD_PRELOAD=$pause_library "$tool" file.txt >out.txt 2>&1 &
  local pid=$!
  for _ in $(seq 3000); do [ -e pause.reached ] && break; sleep 0.01; done
  [ -e pause.reached ] || { bad "$name: the tool never paused"; kill "$pid"; wait "$pid"; return; }
  eval "$action"
  touch pause.go
  wait "$pid"
  local code=$?
  [ "$code" = 1 ] || { bad "$name: exit $code, wanted 1"; return; }
  [ "$(cat out.txt)" = "File changed while it was being read." ] ||
    { bad "$name: printed '$(cat out.txt)'"; return; }
  if [ "$expected" = - ]; then
    [ ! -e file.txt ] && ok || bad "$name: the file is back"
  else
    cmp -s file.txt "$expected" && ok || bad "$name: the other program's change was lost"
  fi
  [ "$(temps)" = 0 ] && ok || bad "$name: temporary file left"
}
cp small.orig appended.expected && echo "ff" >>appended.expected
printf '41 42\n' >replaced.expected
cp small.orig touched.expected
changed "appended meanwhile" 'echo ff >>file.txt' appended.expected
changed "replaced meanwhile" 'printf "41 42\n" >new.txt && mv new.txt file.txt' replaced.expected
changed "removed meanwhile" 'rm file.txt' -
changed "touched meanwhile" 'touch -d "2001-01-01" file.txt' touched.expected

# Memory limits from below what the tool needs to start to well above what it uses: it either
# rewrites the file or says it could not, never aborts, and the file is old or new.
if [ "$sanitized" = false ]; then
  statuses=""
  for megabytes in 8 12 16 20 24 28 32 40 60 100 140; do
    cp small.orig limited.txt
    bash -c "ulimit -v $((megabytes * 1024)); exec '$tool' limited.txt" >out.txt 2>&1
    code=$?
    statuses="$statuses $megabytes:$code"
    case "$code:$(cat out.txt)" in
      0:) cmp -s limited.txt small.new && ok || bad "memory $megabytes MB: wrong listing" ;;
      "1:Unable to read file." | "1:Unable to write file." | "1:Unable to open file.")
        cmp -s limited.txt small.orig && ok || bad "memory $megabytes MB: file changed" ;;
      *) bad "memory $megabytes MB: exit $code, printed '$(cat out.txt)'" ;;
    esac
  done
  echo "memory limits (MB:status):$statuses"
  [ "$(temps)" = 0 ] && ok || bad "memory limits: temporary file left"

  # --check writes nothing: out of memory, it could not read the dump, never "write".
  statuses=""
  for megabytes in 8 12 16 20 24 28 32 40 60; do
    bash -c "ulimit -v $((megabytes * 1024)); exec '$tool' --check small.new small.orig" >out.txt 2>&1
    code=$?
    statuses="$statuses $megabytes:$code"
    case "$code:$(cat out.txt)" in
      "1:small.orig would change.") ok ;;
      2:*"Unable to read file."* | 2:*"Cannot allocate memory"*)
        grep -qi write out.txt && bad "--check, memory $megabytes MB: $(cat out.txt)" || ok ;;
      *) bad "--check, memory $megabytes MB: exit $code, printed '$(cat out.txt)'" ;;
    esac
  done
  echo "--check under memory limits (MB:status):$statuses"
fi

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
