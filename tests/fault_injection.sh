#!/usr/bin/env bash
# Faults while the file is rewritten: each case checks that the file afterwards is byte for byte
# either its old content or the complete listing, the exit status and the message, and that no
# temporary file is left (except after SIGKILL, which no process can clean up after).
# Usage: fault_injection.sh HEXNOTE PAUSE_LIBRARY FAIL_DATASYNC_LIBRARY FILE_SYSTEM_SHIM
#        SUSPEND_IN_WAIT_SCRIPT
set -u
tool=$(realpath "$1")  # the tests run in another folder
pause_library=$(realpath "$2")
fail_datasync_library=$(realpath "$3")
file_system_shim=$(realpath "$4")
suspend_in_wait=$(realpath "$5")
# Sanitizers reserve address space and want their runtime loaded first: memory limits are then
# meaningless, and the pause library must be let in after it.
sanitized=false
ldd "$tool" 2>/dev/null | grep -qE 'lib(a|t)san' && sanitized=true
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0"
work=$(mktemp -d)
trap 'umount "$work/coarse" 2>/dev/null; rm -rf "$work"' EXIT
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
killed_between=0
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
    # The listing is written to an unnamed file: a kill while it is written leaves nothing behind.
    # Only SIGKILL in the instant between naming it and the rename can; the next run on the file
    # then removes it.
    if [ "$(temps)" != 0 ]; then
      [ "$signal" = KILL ] || bad "SIG$signal: temporary file left"
      "$tool" large.txt
      [ "$(temps)" = 0 ] || bad "SIG$signal: the next run left the temporary file"
      killed_between=$((killed_between + 1))
    fi
  done
  outcomes="$outcomes SIG$signal: $old old, $new new;"
done
echo "killed while writing ($runtime_ms ms a run):$outcomes $killed_between between naming and rename"

# pause_then NAME ACTION -- COMMAND...: runs COMMAND in the background with the pause library,
# waits until it pauses (HEXNOTE_PAUSE_AT names the call), runs ACTION, then lets it go on (if it
# is still there) and waits for it. Its status goes to paused_status.
pause_then() {
  local name=$1 action=$2
  shift 3
  rm -f pause.reached pause.go
  HEXNOTE_PAUSE=$work/pause LD_PRELOAD="$pause_library${LD_PRELOAD:+:$LD_PRELOAD}" "$@" &
  local pid=$!
  for _ in $(seq 6000); do [ -e pause.reached ] && break; sleep 0.01; done
  if [ ! -e pause.reached ]; then
    bad "$name: the tool never paused"
    kill -KILL "$pid"
  else
    eval "$action"
  fi
  touch pause.go
  wait "$pid" 2>/dev/null
  paused_status=$?
}

# Another program acts on the file while the listing is being written: paused at its first fsync,
# the tool finds the file changed before the rename, and leaves it as the other program left it.
# changed NAME ACTION EXPECTED: ACTION runs at the pause; EXPECTED is the file's content after, or
# - when the file must be gone.
changed() {
  local name=$1 action=$2 expected=$3
  cp small.orig file.txt
  pause_then "$name" "$action" -- sh -c "exec '$tool' file.txt >out.txt 2>&1"
  [ "$paused_status" = 1 ] || { bad "$name: exit $paused_status, wanted 1"; return; }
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

# Cut short by another program while the size pass looks at it through a mapping: the run fails
# as changed, never with the system's bus error, and an in-place run leaves the file as it was
# cut. The dump's first four bytes count a wide string that ends far past what the walk holds, so
# the walk asks how far the dump goes; the pause is at the pass's first mapping.
python3 -c "
import sys
d = '00001000' + '4100' * 1200000
sys.stdout.write(''.join(d[i:i + 64] + '\\n' for i in range(0, len(d), 64)))" >asks.orig
head -c 8192 asks.orig >asks.cut
for how in --stdout in-place; do
  cp asks.orig asks.txt
  if [ "$how" = --stdout ]; then
    run="exec '$tool' --stdout asks.txt >/dev/null 2>out.txt"
    said="hexnote: asks.txt: File changed while it was being read."
  else
    run="exec '$tool' asks.txt >out.txt 2>&1"
    said="File changed while it was being read."
  fi
  HEXNOTE_PAUSE_AT=mmap pause_then "cut short, $how" 'truncate -s 8192 asks.txt' -- sh -c "$run"
  [ "$paused_status" = 1 ] || bad "cut short, $how: exit $paused_status, wanted 1"
  [ "$(cat out.txt)" = "$said" ] && ok || bad "cut short, $how: printed '$(cat out.txt)'"
  cmp -s asks.txt asks.cut && ok || bad "cut short, $how: the file is not as it was cut"
  [ "$(temps)" = 0 ] && ok || bad "cut short, $how: temporary file left"
done
rm -f asks.*

# Cut short or grown by another program while a mode that only reads is reading it: the run ends
# saying so, status 1 (2 for --check, as for any file it could not read), whatever it had written.
# The pause is at the walk's first read, after the dump was opened and its layout judged.
for mode in --stdout --strings --check; do
  for change in 'truncate -s 8192 reading.txt' 'echo ff >>reading.txt'; do
    cp small.orig reading.txt
    HEXNOTE_PAUSE_AT=pread HEXNOTE_PAUSE_SKIP=1 pause_then "$mode, $change" "$change" -- \
      sh -c "exec '$tool' $mode reading.txt >/dev/null 2>out.txt"
    wanted=1
    [ "$mode" = --check ] && wanted=2
    [ "$paused_status:$(cat out.txt)" = \
      "$wanted:hexnote: reading.txt: File changed while it was being read." ] && ok ||
      bad "$mode, $change meanwhile: exit $paused_status, printed '$(cat out.txt)'"
  done
done
rm -f reading.txt

# A tool's dump cut short mid-line, or given a line of another kind, while its layout is judged
# (the pause is at the first read): the run reads lines that no longer fit the layout, and says
# what happened, not that the layout is unreadable.
if command -v xxd >/dev/null; then
  perl -e 'srand(7); print map { chr(int(rand(256))) } 1 .. 20000' | xxd >tool.orig
  for change in 'truncate -s 1000 tool.txt' 'echo "not a line of xxd" >>tool.txt'; do
    cp tool.orig tool.txt
    cp tool.orig tool.expected && sh -c "$(echo "$change" | sed 's/tool\.txt/tool.expected/')"
    HEXNOTE_PAUSE_AT=pread pause_then "xxd, $change" "$change" -- \
      sh -c "exec '$tool' tool.txt >out.txt 2>&1"
    [ "$paused_status:$(cat out.txt)" = "1:File changed while it was being read." ] && ok ||
      bad "xxd, $change meanwhile: exit $paused_status, printed '$(cat out.txt)'"
    cmp -s tool.txt tool.expected && ok || bad "xxd, $change meanwhile: the change was lost"
  done
  rm -f tool.*
fi

# A file whose middle cannot be read (a FUSE file system that fails a stretch with EIO, as a lost
# network server or a failing disk would): every mode ends at once saying so, none waits for ever
# on a mapping whose pages can never be read. The served text is a listing, so that --check reads
# up to the stretch, and its first bytes count a wide string far longer than the walk holds, so
# that the walk asks how far the dump goes, past the stretch.
stretch_fs=$(dirname "$(realpath "$0")")/unreadable_stretch.py
if [ -r /dev/fuse ] && [ -w /dev/fuse ] && command -v fusermount3 >/dev/null && python3 -c 'import fusepy' 2>/dev/null; then
  mkdir -p served
  python3 -c "
import sys
d = '00001000' + '4100' * 1200000
sys.stdout.write(''.join(d[i:i + 64] + '\\n' for i in range(0, len(d), 64)))" >served.orig
  "$tool" --stdout served.orig >served.txt
  python3 "$stretch_fs" served.txt served 4000000 4010000 2>stretch.log &
  served_pid=$!
  until mountpoint -q served; do
    kill -0 "$served_pid" 2>/dev/null || break
    sleep 0.01
  done
  if mountpoint -q served; then
    for mode in --stdout --strings --check; do
      wanted=1
      [ "$mode" = --check ] && wanted=2
      timeout 120 "$tool" $mode served/dump.txt >/dev/null 2>out.txt
      code=$?
      [ "$code:$(cat out.txt)" = "$wanted:hexnote: served/dump.txt: Input/output error" ] && ok ||
        bad "$mode, a stretch that cannot be read: exit $code, printed '$(cat out.txt)'"
    done
    fusermount3 -u served
  else
    bad "the FUSE file system did not mount: $(cat stretch.log)"
  fi
  wait "$served_pid"
  rm -rf served served.txt served.orig stretch.log
else
  echo "skipped: a stretch that cannot be read needs /dev/fuse open to this user, fuse3 and python3-fusepy"
fi

# Another program writes the file again, the same size, within the timestamps' tick of its
# previous write, while the file is read: nothing in the size or the times tells the two versions
# apart. On ext2 with 128-byte inodes the tick is a second; a round in which the second write
# still left the times as they were is one that shows it (a round that crossed a tick is not
# counted), and the run must see the change in every mode.
coarse=$work/coarse
if [ "$(id -u)" = 0 ] && command -v mkfs.ext2 >/dev/null && truncate -s 16M coarse.img &&
  mkfs.ext2 -q -F -I 128 coarse.img >/dev/null 2>&1 && mkdir -p "$coarse" &&
  mount -o loop coarse.img "$coarse" 2>/dev/null; then
  for mode in in-place --stdout --strings --check; do
    shown=0
    for _ in $(seq 40); do
      printf '41 42 43 44\n' >"$coarse/tick.txt"
      before=$(stat -c '%y %z %s' "$coarse/tick.txt")
      if [ "$mode" = in-place ]; then
        # Paused once the listing is complete, before the file is replaced.
        run="exec '$tool' '$coarse/tick.txt' >out.txt 2>&1"
        said="File changed while it was being read."
        at=fsync
      else
        run="exec '$tool' $mode '$coarse/tick.txt' >/dev/null 2>out.txt"
        said="hexnote: $coarse/tick.txt: File changed while it was being read."
        at=pread
      fi
      HEXNOTE_PAUSE_AT=$at pause_then "one tick, $mode" \
        "printf '61 62 63 64\n' 1<>'$coarse/tick.txt'; after=\$(stat -c '%y %z %s' '$coarse/tick.txt')" \
        -- sh -c "$run"
      [ "$before" = "$after" ] || continue
      shown=$((shown + 1))
      wanted=1
      [ "$mode" = --check ] && wanted=2
      [ "$paused_status:$(cat out.txt)" = "$wanted:$said" ] ||
        bad "one tick, $mode: exit $paused_status, printed '$(cat out.txt)'"
      [ "$(cat "$coarse/tick.txt")" = "61 62 63 64" ] ||
        bad "one tick, $mode: the other program's write was lost"
      [ "$shown" = 5 ] && break
    done
    [ "$shown" = 5 ] && ok || bad "one tick, $mode: only $shown of 40 rounds stayed in one tick"
  done
  umount "$coarse"
else
  echo "skipped: two writes in one tick need root and a loop device for an ext2 image"
fi
rm -f coarse.img

# What a rewrite keeps, and what it leaves, where the system makes that hard.
leftovers() { find "$1" -name '.*.hexnote-*' | wc -l; }

# Killed where the file system has no unnamed files (as on a FUSE mount): the named new file is
# there while the listing is written, and the next run on the same file removes it before it
# starts. The kill comes while the tool is paused with its new file complete.
cp large.orig shimmed.txt
LD_PRELOAD=$file_system_shim HEXNOTE_NO_TMPFILE=1 pause_then "no unnamed files" \
  'kill -KILL $pid' -- env --default-signal "$tool" shimmed.txt
[ "$(leftovers "$work")" != 0 ] && ok || bad "no unnamed files: the kill left no named file"
cmp -s shimmed.txt large.orig && ok || bad "no unnamed files: the file changed"
"$tool" shimmed.txt
cmp -s shimmed.txt large.new && ok || bad "no unnamed files: wrong listing after the next run"
[ "$(leftovers "$work")" = 0 ] && ok || bad "no unnamed files: a leftover stays after the next run"

# Killed between the new file's naming and the rename: the next run removes what is left.
cp small.orig delayed.txt
HEXNOTE_PAUSE_AT=renameat pause_then "link then rename" 'kill -KILL $pid' -- \
  env --default-signal "$tool" delayed.txt
[ "$(leftovers "$work")" != 0 ] && ok || bad "link then rename: the new file was never named"
cmp -s delayed.txt small.orig && ok || bad "link then rename: the file changed"
"$tool" delayed.txt && cmp -s delayed.txt small.new && ok || bad "link then rename: the next run failed"
[ "$(leftovers "$work")" = 0 ] && ok || bad "link then rename: a leftover stays after the next run"

# A leftover that is not provably ours stays: a live process's, a file of another name.
sleep 60 &
alive=$!
touch ".delayed.txt.hexnote-$alive-0123456789abcdef" ".other.txt.hexnote-99999999-0123456789abcdef"
"$tool" delayed.txt && ok || bad "others' files: the run failed"
[ -e ".delayed.txt.hexnote-$alive-0123456789abcdef" ] && [ -e ".other.txt.hexnote-99999999-0123456789abcdef" ] &&
  ok || bad "others' files: a file that may be somebody's was removed"
kill "$alive"
rm -f .*.hexnote-*

# Two files whose names share their first 250 characters: a leftover of one is not the other's.
long_a=$(printf 'x%.0s' $(seq 250))a.txt
long_b=$(printf 'x%.0s' $(seq 250))b.txt
cp small.orig "$long_a" && cp small.orig "$long_b"
HEXNOTE_PAUSE_AT=renameat pause_then "names alike" 'kill -KILL $pid' -- \
  env --default-signal "$tool" "$long_a"
[ "$(leftovers "$work")" = 1 ] && ok || bad "names alike: no leftover made"
"$tool" "$long_b" && cmp -s "$long_b" small.new && ok || bad "names alike: the run failed"
[ "$(leftovers "$work")" = 1 ] && ok || bad "names alike: another file's leftover was removed"
"$tool" "$long_a" && [ "$(leftovers "$work")" = 0 ] && ok ||
  bad "names alike: its own run left the leftover"
rm -f "$long_a" "$long_b"

# An edit written through a shared mapping while the file is rewritten, its page dirty from an
# edit made before the run: the run, paused once the listing is complete, sees the file changed and
# leaves it as the other program left it.
if command -v python3 >/dev/null; then
  cp small.orig mapped.txt
  rm -f mapped.ready mapped.go mapped.done
  python3 - mapped.txt <<'PY' &
import mmap, os, sys, time
with open(sys.argv[1], "r+b") as file:
    view = mmap.mmap(file.fileno(), 0)
    view[0:2] = b"ff"  # before the run: the page is dirty
    first = time.clock_gettime_ns(time.CLOCK_REALTIME)
    open("mapped.ready", "w").close()
    while not os.path.exists("mapped.go"):
        time.sleep(0.001)
    # The file's times move in the clock's coarse steps: the second edit comes in a later one.
    while time.clock_gettime_ns(time.CLOCK_REALTIME) < first + 50_000_000:
        time.sleep(0.001)
    view[3:5] = b"ee"  # during the run, after the dump was read
    view.close()
open("mapped.done", "w").close()
PY
  mapper=$!
  for _ in $(seq 6000); do [ -e mapped.ready ] && break; sleep 0.01; done
  pause_then "mapped edit" 'touch mapped.go; for _ in $(seq 6000); do [ -e mapped.done ] && break; sleep 0.01; done' \
    -- sh -c "exec '$tool' mapped.txt >out.txt 2>&1"
  wait "$mapper"
  [ "$paused_status" = 1 ] && [ "$(cat out.txt)" = "File changed while it was being read." ] && ok ||
    bad "mapped edit: exit $paused_status, printed '$(cat out.txt)'"
  [ "$(head -c 5 mapped.txt)" = "ff ee" ] && ok || bad "mapped edit: an edit was lost: $(head -c 5 mapped.txt)"
  [ "$(temps)" = 0 ] && ok || bad "mapped edit: temporary file left"
  rm -f mapped.*
fi

# A path longer than the system takes at once (8,000 characters): read, checked and rewritten.
level=$(printf 'd%.0s' $(seq 200))
deep=$(printf "$level/%.0s" $(seq 40))deep.txt
# Made a folder at a time: no one call of the shell's tools takes the whole path either.
perl -e 'my ($level, $from) = @ARGV; open(my $in, "<", $from) or die; local $/; my $text = <$in>;
  for (1 .. 40) { mkdir $level or die; chdir $level or die }
  open(my $out, ">", "deep.txt") or die; print $out $text' "$level" small.orig
"$tool" --stdout "$deep" | cmp -s - small.new && ok || bad "a long path: --stdout"
"$tool" "$deep" && "$tool" --stdout "$deep" | cmp -s - small.new && ok || bad "a long path: in place"
"$tool" --check "$deep" && ok || bad "a long path: --check"
rm -rf "$level"

# Standard input's spool, where it cannot be unnamed: a run's own empty leftovers (of a run killed
# between making it and removing its name) go; anything else stays.
mkdir spools
touch spools/hexnote-stdin-aB3dE6 spools/hexnote-Zz9yY8 spools/hexnote-stdin-toolong1
printf 'data' >spools/hexnote-stdin-kept12
printf '41 42\n' | TMPDIR=$work/spools LD_PRELOAD=$file_system_shim HEXNOTE_NO_TMPFILE=1 \
  "$tool" --stdout - >out.txt && [ "$(cat out.txt)" = "0x41, 0x42, " ] && ok ||
  bad "spool without unnamed files: '$(cat out.txt)'"
[ "$(ls spools | tr '\n' ' ')" = "hexnote-stdin-kept12 hexnote-stdin-toolong1 " ] && ok ||
  bad "spool leftovers: $(ls spools | tr '\n' ' ')"
rm -rf spools

if [ "$(id -u)" = 0 ]; then
  # Without /proc (a container, a chroot): the new file is named from the start. (The sanitizers'
  # runtime needs /proc itself.)
  cp small.orig noproc.txt
  if [ "$sanitized" = true ]; then
    echo "skipped: no /proc, under a sanitizer"
  elif unshare -m sh -c "umount -l /proc && exec '$tool' noproc.txt"; then
    cmp -s noproc.txt small.new && ok || bad "no /proc: wrong listing"
  else
    bad "no /proc: the rewrite failed"
  fi
  [ "$(leftovers "$work")" = 0 ] && ok || bad "no /proc: a file left"

  # Two runs on one file in separate PID namespaces (two containers sharing a folder), the first
  # paused between naming its new file and the rename: the second never takes that file for a
  # killed run's, though the process named in it is none it can see (the first run's id is past
  # any the second's threads have). It rewrites the file; the first then renames its own listing
  # over it, or finds the file changed and leaves it so.
  if unshare -p -f --mount-proc true 2>/dev/null; then
    # Process ids the second run's own threads do not take in its namespace.
    burn_pids='i=0; while [ $i -lt 100 ]; do /bin/true; i=$((i + 1)); done'
    # The leak check stops the run's threads with ptrace, which it cannot do as a namespace's first
    # process; the runs' leaks are checked everywhere else.
    asan_options=${ASAN_OPTIONS-}
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
    for shim in "" "$file_system_shim"; do
      what="namespaces${shim:+, no unnamed files}"
      cp small.orig shared.txt
      # Named from the start, the new file is renamed twice: once made and locked, and at the end.
      LD_PRELOAD=$shim HEXNOTE_NO_TMPFILE=${shim:+1} HEXNOTE_PAUSE_AT=renameat \
        HEXNOTE_PAUSE_SKIP=${shim:+1} pause_then "$what" \
        'unshare -p -f --mount-proc env ${shim:+LD_PRELOAD=$shim HEXNOTE_NO_TMPFILE=1} "$tool" shared.txt </dev/null >second.txt 2>&1; second=$?' \
        -- unshare -p -f --mount-proc sh -c "$burn_pids; '$tool' shared.txt </dev/null >first.txt 2>&1; exit \$?"
      [ "$second" = 0 ] && ok || bad "$what: the second run failed: $(cat second.txt)"
      # The first renames its listing over the second's, or finds the file changed and says so.
      [ "$paused_status:$(cat first.txt)" = "0:" ] ||
        [ "$paused_status:$(cat first.txt)" = "1:File changed while it was being read." ] && ok ||
        bad "$what: the first run: exit $paused_status, printed '$(cat first.txt)'"
      cmp -s shared.txt small.new && ok || bad "$what: the file is not the listing"
      [ "$(leftovers "$work")" = 0 ] && ok || bad "$what: a file left"
    done
    export ASAN_OPTIONS=$asan_options
  else
    echo "skipped: runs in separate PID namespaces need unshare"
  fi

  # A temporary folder on a small tmpfs: a tool's dump is rewritten in place all the same (nothing
  # of it is kept there), and standard input too large for it is refused with the reason.
  mkdir small-tmp
  if unshare -m sh -c "mount -t tmpfs -o size=5m tmpfs small-tmp" 2>/dev/null; then
    head -c 8000000 /dev/urandom >random.bin
    xxd random.bin >random.xxd
    xxd -p random.bin | "$tool" --stdout >random.expected
    unshare -m sh -c "mount -t tmpfs -o size=5m tmpfs small-tmp && TMPDIR=$work/small-tmp '$tool' random.xxd" &&
      cmp -s random.xxd random.expected && ok || bad "small tmpfs: the xxd dump was not rewritten"
    unshare -m sh -c "mount -t tmpfs -o size=5m tmpfs small-tmp && TMPDIR=$work/small-tmp '$tool' --stdout - <random.expected >/dev/null 2>out.txt"
    [ "$(cat out.txt)" = "hexnote: -: Unable to keep standard input in the temporary folder: No space left on device" ] &&
      ok || bad "small tmpfs, standard input: '$(cat out.txt)'"
    rm -f random.*
  else
    echo "skipped: the small tmpfs needs mount namespaces"
  fi
  rmdir small-tmp

  # An append-only folder would keep the new file's name for ever: refused before anything is made.
  mkdir appendonly && cp small.orig appendonly/f.txt
  if chattr +a appendonly 2>/dev/null; then
    check "append-only folder" 1 "Unable to write file." appendonly/f.txt small.orig small.orig -- \
      "$tool" appendonly/f.txt
    [ "$(ls -A appendonly)" = f.txt ] && ok || bad "append-only folder: left $(ls -A appendonly)"
    chattr -a appendonly
  else
    echo "skipped: the append-only folder needs chattr on a file system with it"
  fi
  rm -rf appendonly

  # Inode flags (chattr +S, +d) stay where the file system has them.
  cp small.orig flags.txt
  if chattr +S +d flags.txt 2>/dev/null; then
    "$tool" flags.txt && cmp -s flags.txt small.new && ok || bad "flags: the rewrite failed"
    [[ "$(lsattr flags.txt)" == *S*d* ]] && ok || bad "flags: $(lsattr flags.txt)"
  fi

  # An ordinary user: their set-ID bits stay; a group they are not in cannot be kept, and then the
  # new group gains nothing; another user's file is not taken over.
  if command -v setpriv >/dev/null; then
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    chmod 755 "$work"
    # The other user runs a copy of the program: the build may be in a folder only its owner can
    # enter (as mktemp -d and a Debian home directory make them).
    mkdir -m 755 program && cp "$tool" program/hexnote && chmod 755 program/hexnote
    user_tool=$work/program/hexnote
    mkdir -m 777 users
    cp small.orig users/setid.txt && chown 65534:65534 users/setid.txt && chmod 6775 users/setid.txt
    "${as_user[@]}" "$user_tool" users/setid.txt && cmp -s users/setid.txt small.new && ok ||
      bad "set-ID bits: the rewrite failed"
    [ "$(stat -c '%a %U:%G' users/setid.txt)" = "6775 nobody:nogroup" ] && ok ||
      bad "set-ID bits: $(stat -c '%a %U:%G' users/setid.txt)"

    cp small.orig users/group.txt && chown 65534:0 users/group.txt && chmod 2775 users/group.txt
    "${as_user[@]}" "$user_tool" users/group.txt && cmp -s users/group.txt small.new && ok ||
      bad "a group not kept: the rewrite failed"
    [ "$(stat -c '%a %U:%G' users/group.txt)" = "755 nobody:nogroup" ] && ok ||
      bad "a group not kept: $(stat -c '%a %U:%G' users/group.txt), wanted 755 nobody:nogroup"

    cp small.orig users/theirs.txt && chown 1:1 users/theirs.txt && chmod 666 users/theirs.txt
    check "another user's file" 1 "Unable to write file." users/theirs.txt small.orig small.orig -- \
      "${as_user[@]}" "$user_tool" users/theirs.txt
    [ "$(stat -c '%u:%g' users/theirs.txt)" = 1:1 ] && ok || bad "another user's file: owner changed"
    [ "$(leftovers "$work")" = 0 ] && ok || bad "ordinary user: a file left"

    # Root rewrites another user's file and is killed once the new file is theirs and named, just
    # before the rename: root's next run removes that user's leftover all the same.
    cp small.orig users/given.txt && chown 65534:65534 users/given.txt
    HEXNOTE_PAUSE_AT=renameat pause_then "root's leftover" 'kill -KILL $pid' -- \
      env --default-signal "$tool" users/given.txt
    [ "$(find users -name '.*.hexnote-*' -user 65534 | wc -l)" = 1 ] && ok ||
      bad "root's leftover: no leftover of the other user's made"
    "$tool" users/given.txt && cmp -s users/given.txt small.new && ok ||
      bad "root's leftover: the next run failed"
    [ "$(leftovers users)" = 0 ] && ok || bad "root's leftover: it stays after root's next run"

    # Fewer threads than the engine would start (a process limit counts threads): the run goes on
    # with what it can start, on the main thread at worst. (The leak check at exit needs a thread
    # of its own.)
    limited=(env ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" "${as_user[@]}")
    for limit in 1 2 3; do
      cp small.orig users/threads.txt && chown 65534:65534 users/threads.txt
      check "ulimit -u $limit" 0 "" users/threads.txt small.new small.new -- \
        "${limited[@]}" bash -c "ulimit -u $limit && exec '$user_tool' users/threads.txt"
      cmp -s users/threads.txt small.new || bad "ulimit -u $limit: not rewritten"
      "${limited[@]}" bash -c "ulimit -u $limit && exec '$user_tool' --check users/threads.txt" &&
        ok || bad "ulimit -u $limit: --check"
    done
    rm -rf users program
    chmod 700 "$work"
  fi
else
  echo "skipped: no /proc, append-only folders, flags and other users need root"
fi

# Ctrl-Z while the tool waits for a key: the terminal is restored while it is stopped, and set
# again when it goes on. (ThreadSanitizer defers signal handlers to points of its own choosing, so
# that the stop comes before the handler: the release and the other sanitized builds run this.)
if ldd "$tool" 2>/dev/null | grep -q libtsan; then
  echo "skipped: Ctrl-Z in the key wait, under ThreadSanitizer"
elif command -v python3 >/dev/null; then
  timeout 60 python3 "$suspend_in_wait" "$tool" && ok || bad "Ctrl-Z in the key wait"
else
  echo "skipped: Ctrl-Z in the key wait needs python3"
fi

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

  # Every limit from where the loader itself gives up to where a run has what it needs, in steps of
  # 32 KB, in every mode: the run does its work or says it had not the memory, never aborts. Right
  # at the loader's need, there is not even room left to say what went wrong the usual way.
  statuses=""
  for mode in in-place --stdout --strings --check; do
    aborted=0
    for kilobytes in $(seq 4096 32 10240); do
      cp small.orig limited.txt
      if [ "$mode" = in-place ]; then
        bash -c "ulimit -v $kilobytes; exec '$tool' limited.txt" >out.txt 2>&1
      else
        bash -c "ulimit -v $kilobytes; exec '$tool' $mode limited.txt" >/dev/null 2>out.txt
      fi
      code=$?
      case "$mode:$code:$(cat out.txt)" in
        # The loader's own need: for the libraries, or for the first thread's TLS, before main.
        *:127:*"error while loading shared libraries"*) ;;
        *:127:"cannot allocate TLS data structures for initial thread"*) ;;
        in-place:0:) cmp -s limited.txt small.new || bad "$mode, $kilobytes KB: wrong listing" ;;
        in-place:1:"Unable to read file." | in-place:1:"Unable to write file.")
          cmp -s limited.txt small.orig || bad "$mode, $kilobytes KB: file changed" ;;
        --check:1:"limited.txt would change." | --stdout:0: | --strings:0:) ;;
        --check:2:"hexnote: Not enough memory to start" | --check:2:*"Not enough memory to make"*) ;;
        --st*:1:"hexnote: Not enough memory to start" | --st*:1:*"Not enough memory to make"*) ;;
        *)
          aborted=$((aborted + 1))
          bad "$mode, $kilobytes KB: exit $code, printed '$(head -c 200 out.txt)'"
          ;;
      esac
    done
    [ "$aborted" = 0 ] && ok
  done
  [ "$(temps)" = 0 ] && ok || bad "memory limits by 32 KB: temporary file left"

  # --check writes nothing: out of memory, it says the listing could not be made, never "write".
  statuses=""
  for megabytes in 8 12 16 20 24 28 32 40 60; do
    bash -c "ulimit -v $((megabytes * 1024)); exec '$tool' --check small.new small.orig" >out.txt 2>&1
    code=$?
    statuses="$statuses $megabytes:$code"
    case "$code:$(cat out.txt)" in
      "1:small.orig would change.") ok ;;
      2:*"Not enough memory to make the listing"*)
        grep -qi write out.txt && bad "--check, memory $megabytes MB: $(cat out.txt)" || ok ;;
      *) bad "--check, memory $megabytes MB: exit $code, printed '$(cat out.txt)'" ;;
    esac
  done
  echo "--check under memory limits (MB:status):$statuses"

  # --stdout and --strings write no file: out of memory, they say what could not be made.
  for mode in --stdout --strings; do
    statuses=""
    for megabytes in 8 12 16 20 24 28 32 40 60; do
      bash -c "ulimit -v $((megabytes * 1024)); exec '$tool' $mode large.orig" >/dev/null 2>out.txt
      code=$?
      statuses="$statuses $megabytes:$code"
      case "$code:$(cat out.txt)" in
        0:) ok ;;
        "1:hexnote: large.orig: Not enough memory to make the listing" | \
          "1:hexnote: large.orig: Not enough memory to make the report of the strings") ok ;;
        *) bad "$mode, memory $megabytes MB: exit $code, printed '$(cat out.txt)'" ;;
      esac
    done
    echo "$mode under memory limits (MB:status):$statuses"
  done

  # A * line stands for as many lines as the offsets around it say: 64 MB in five lines of text,
  # a * line inside and one at the end, are read in the memory of any other dump, and give the
  # listing of those bytes.
  {
    printf '00000000  00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00  |................|\n*\n'
    printf '02000000  41 41 41 41 41 41 41 41  41 41 41 41 41 41 41 41  |AAAAAAAAAAAAAAAA|\n*\n'
    printf '04000000\n'
  } >zeros.hexdump
  perl -e 'print "00" x 16, "\n" for 1 .. 2097152; print "41" x 16, "\n" for 1 .. 2097152' >zeros.loose
  expected=$("$tool" --stdout zeros.loose | md5sum)
  got=$(bash -c "ulimit -v $((100 * 1024)); exec '$tool' --stdout zeros.hexdump" 2>out.txt | md5sum)
  [ "$got" = "$expected" ] && [ ! -s out.txt ] && ok || bad "a * line of 64 MB in 100 MB: $(cat out.txt)"
  bash -c "ulimit -v $((100 * 1024)); exec '$tool' --strings zeros.hexdump" >/dev/null 2>out.txt &&
    [ ! -s out.txt ] && ok || bad "--strings, a * line of 64 MB in 100 MB: $(cat out.txt)"
  rm -f zeros.hexdump zeros.loose
fi

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
