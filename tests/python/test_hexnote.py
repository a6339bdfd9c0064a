"""The Python module against the command line: for every kind of argument, strings(), listing()
and check() give exactly what --strings, --stdout and --check give; the iteration is lazy, in flat
memory, and stops when left; every exception class comes from a case that causes it; the GIL is
released while the engine works.

Run by ctest with PYTHONPATH at the built module, HEXNOTE_TOOL the program, HEXNOTE_FIXTURES the
tests' fixtures and HEXNOTE_PAUSE_LIBRARY the library that pauses a run at a moment the test holds.
"""

import array
import io
import json
import mmap
import os
import pathlib
import pickle
import random
import signal
import subprocess
import sys
import textwrap
import time

import pytest

import hexnote

TOOL = os.environ["HEXNOTE_TOOL"]
FIXTURES = pathlib.Path(os.environ["HEXNOTE_FIXTURES"])
PAUSE_LIBRARY = os.environ["HEXNOTE_PAUSE_LIBRARY"]


def tool(*args, stdin=None):
    """The command line's output and status."""
    done = subprocess.run([TOOL, *args], input=stdin, capture_output=True, check=False)
    return done.stdout, done.returncode


ESCAPES = str.maketrans({"\\": "\\\\", "\t": "\\t", "\n": "\\n", "\r": "\\r",
                        # what turns text around or shows as nothing
                        **{chr(c): "\\u%04x" % c for c in [0x061C, *range(0x200B, 0x2010),
                                                           *range(0x202A, 0x202F),
                                                           *range(0x2060, 0x2065),
                                                           *range(0x2066, 0x206A), 0xFEFF]}})


def report(strings):
    """The records as the command line's report lines, whose text writes TAB, LF, CR, the
    backslash and the characters that turn text around or show as nothing as escapes (a record's
    text is the characters themselves)."""
    return "".join(f"0x{s.offset:08x}\t{s.shape}\t{s.count}\t{s.text.translate(ESCAPES)}\n"
                   for s in strings).encode()


def random_dump(seed):
    """A loose dump of random bytes with strings of both kinds among them."""
    rng = random.Random(seed)
    data = bytearray()
    for _ in range(rng.randrange(1, 60)):
        data += bytes(rng.randrange(256) for _ in range(rng.randrange(12)))
        text = bytes(rng.randrange(0x20, 0x7F) for _ in range(rng.randrange(1, 20)))
        if rng.random() < 0.5:
            data += len(text).to_bytes(2, "little") + text
        else:
            data += len(text).to_bytes(4, "little") + b"".join(bytes([c, 0]) for c in text)
    return bytes(data)


def as_dump(data, per_line=16):
    return "".join(
        " ".join(f"{b:02x}" for b in data[k:k + per_line]) + "\n" for k in range(0, len(data), per_line))


def binaries(folder):
    """A few real binaries: the program itself, a PNG, a .pyc."""
    import py_compile
    import struct
    import zlib

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    png = folder / "image.png"
    png.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 8, 8, 8, 2, 0, 0, 0)) +
                    chunk(b"tEXt", b"Comment\0made for a test") + chunk(b"IEND", b""))
    source = folder / "module.py"
    source.write_text("NAME = 'a string'\ndef f():\n    return 'another', 'and a third'\n")
    pyc = folder / "module.pyc"
    py_compile.compile(str(source), cfile=str(pyc))
    return [pathlib.Path(TOOL), png, pyc]


@pytest.mark.parametrize("seed", range(12))
def test_random_dumps_give_what_the_command_line_gives(seed, tmp_path):
    data = random_dump(seed)
    text = as_dump(data, per_line=[16, 7, 30][seed % 3])
    path = tmp_path / "dump.txt"
    path.write_text(text)
    listing, _ = tool("--stdout", str(path))
    strings_all, _ = tool("--strings=1", "--shape=all", str(path))
    strings_default, _ = tool("--strings", str(path))
    # The text of the dump as a str, the file as a path, the bytes themselves: the same listing and
    # strings, whatever the kind of argument.
    for source in (text, path, data, bytearray(data), memoryview(data)):
        assert hexnote.listing(source).encode() == listing
        assert report(hexnote.strings(source, min=1, shape="all")) == strings_all
        assert report(hexnote.strings(source)) == strings_default
    assert hexnote.check(path) is False
    path.write_bytes(listing)
    assert hexnote.check(str(path)) is True
    assert tool("--check", str(path))[1] == 0


def test_every_layout_reads_as_the_command_line_reads_it():
    made_by = (FIXTURES / "layouts" / "made-by.tsv").read_text().splitlines()
    for row in made_by:
        if not row or row.startswith("#"):
            continue
        name = row.split("\t")[0]
        path = FIXTURES / "layouts" / name
        assert hexnote.listing(path).encode() == tool("--stdout", str(path))[0], name
        assert hexnote.listing(path.read_text()).encode() == tool("--stdout", str(path))[0], name
        assert report(hexnote.strings(path, min=1)) == tool("--strings=1", str(path))[0], name


def test_json_lines_are_the_report_for_programs(tmp_path):
    # Texts with what a line or JSON must escape: LF, TAB, CR, a quote, a backslash, U+2028, U+202E.
    texts = ["line one\nline two", "\tA\r\n\\B", 'say "hi"', "a\u2028b", "\u202eabc", "café"]
    crafted = tmp_path / "texts.bin"
    crafted.write_bytes(b"\xff".join(len(t.encode()).to_bytes(4, "little") + t.encode() for t in texts))
    for binary in [crafted, *binaries(tmp_path)]:
        out, status = tool("--strings=1", "--shape=all", "--json", str(binary))
        assert status == 0, binary
        lines = out.split(b"\n")
        assert lines.pop() == b"", binary  # each object ends its line, and no text holds a line end
        head, *rows = [json.loads(line) for line in lines]
        shapes = head.pop("shapes")
        assert head == {"input": "binary", "layout": None, "first_offset": 0, "min": 1}, binary
        assert shapes[:3] == ["narrow", "wide", "u8:ascii"] and "cbor:utf8" in shapes, shapes
        # The same strings as the report, in its order, each text as the characters themselves,
        # each with a score and its reasons.
        found = list(hexnote.strings(binary, min=1, shape="all"))
        assert [(r["offset"], r["shape"], r["count"], r["text"]) for r in rows] == found
        assert [(r["score"], tuple(r["reasons"])) for r in rows] == [(s.score, s.reasons) for s in found]
        assert [list(row) for row in rows] == [["offset", "shape", "count", "score", "reasons",
                                                 "text"]] * len(rows)
        assert all(0 <= r["score"] <= 100 and all(why[0] in "+-" for why in r["reasons"])
                   for r in rows)
        # --min-score lists those that score at least that, in both forms.
        least = sorted(r["score"] for r in rows)[len(rows) // 2] if rows else 50
        kept = [r for r in rows if r["score"] >= least]
        out, _ = tool("--strings=1", "--shape=all", "--min-score=%d" % least, "--json", str(binary))
        assert [json.loads(line) for line in out.split(b"\n")[1:-1]] == kept
        out, _ = tool("--strings=1", "--shape=all", "--min-score=%d" % least, str(binary))
        assert out == report(hexnote.String(r["offset"], r["shape"], r["count"], r["text"]) for r in kept)
        assert report(hexnote.strings(binary, min=1, shape="all", min_score=least)) == out
    found = [row["text"] for row in map(json.loads, tool("--strings=1", "--shape=u32le:utf8", "--json",
                                                         str(crafted))[0].split(b"\n")[1:-1])]
    assert found == texts
    # A dump names its layout; a loose one is "loose".
    out, _ = tool("--strings", "--json", stdin=b"05 00 68 65 6c 6c 6f\n")
    assert out.split(b"\n")[0] == (b'{"input":"dump","layout":"loose","first_offset":0,'
                                   b'"shapes":["narrow","wide"],"min":4}')
    assert json.loads(out.split(b"\n")[1])["text"] == "hello"


def test_presets_stand_for_their_shapes():
    level = FIXTURES.parent.parent / "examples" / "Level.class"
    assert hexnote.PRESETS["java"] == ("u16be:utf8",)
    assert hexnote.PRESETS["pyc"] == ("u8:ascii", "u32le:ascii", "u32le:utf8")
    for name, shapes in hexnote.PRESETS.items():
        expected = tool("--strings", "--shape=" + name, str(level))[0]
        assert report(hexnote.strings(level, shape=name)) == expected, name
        assert report(hexnote.strings(level, shape=shapes)) == expected, name


def test_auto_chooses_the_format_as_the_command_line_does(tmp_path):
    corpus = FIXTURES.parent / "corpus" / "files"
    for name, preset in (("SaveGame.class", "java"), ("records-p2.pickle", "pickle"),
                         ("textwrap.pyc", "pyc"), ("items.msgpack", "msgpack")):
        path = corpus / name
        done = subprocess.run([TOOL, "--strings", "--shape=auto", str(path)], capture_output=True,
                              check=True)
        out, err = done.stdout, done.stderr
        choice = hexnote.choose_shapes(path.read_bytes())
        assert choice.format == preset and choice.shapes == hexnote.PRESETS[preset], name
        assert err.decode() == "hexnote: %s: --shape=auto: %s\n" % (path, choice.why), name
        assert report(hexnote.strings(path, shape="auto")) == out, name
        assert report(hexnote.strings(path, shape=preset)) == out, name
    # Where no format keeps strings: none chosen, none listed.
    program = pathlib.Path(TOOL)
    choice = hexnote.choose_shapes(program)
    assert choice.format is None and choice.shapes == ()
    assert choice.why.startswith("no format's strings found: ")
    assert list(hexnote.strings(program, shape="auto")) == []
    with pytest.raises(ValueError, match="auto stands alone"):
        hexnote.strings(b"", shape=("auto", "java"))
    with pytest.raises(TypeError, match="min must be an int"):
        hexnote.choose_shapes(b"", min="4")


def test_binaries_are_read_as_their_bytes(tmp_path):
    for binary in binaries(tmp_path):
        expected = tool("--strings=1", "--shape=u8:ascii,u16le:utf8,narrow,wide", str(binary))[0]
        shapes = ("u8:ascii", "u16le:utf8", "narrow", "wide")
        assert report(hexnote.strings(binary, min=1, shape=shapes)) == expected, binary
        # Whatever holds the bytes, through the buffer protocol: the bytes as they lie in memory.
        data = binary.read_bytes()
        words = array.array("H")
        words.frombytes(data[:len(data) // 2 * 2])
        with open(binary, "rb") as file, mmap.mmap(file.fileno(), 0, access=mmap.ACCESS_READ) as mapped:
            for source in (data, mapped, memoryview(data)[:len(data)], array.array("B", data)):
                assert report(hexnote.strings(source, min=1, shape=shapes)) == expected, (binary, source)
            # Exported while the search runs: the mapping cannot be closed under it, and is given
            # back once the search is stopped.
            found = hexnote.strings(mapped, min=1)
            with pytest.raises(BufferError):
                mapped.close()
            found.close()
            with pytest.raises(StopIteration):
                next(found)
        assert hexnote.listing(words) == hexnote.listing(data[:len(data) // 2 * 2]), binary
        assert hexnote.listing(binary).encode() == tool("--stdout", str(binary))[0], binary


def test_write_listing_takes_binary_and_text_files(tmp_path):
    text = as_dump(random_dump(99))
    expected = hexnote.listing(text)
    binary = io.BytesIO()
    hexnote.write_listing(text, binary)
    assert binary.getvalue().decode() == expected
    textual = io.StringIO()
    hexnote.write_listing(text, textual)
    assert textual.getvalue() == expected
    with open(tmp_path / "out.txt", "wb") as out:
        hexnote.write_listing(text, out)
    assert (tmp_path / "out.txt").read_text() == expected

    class Full(io.RawIOBase):
        def writable(self):
            return True

        def write(self, block):
            raise OSError(28, "No space left on device")

    with pytest.raises(OSError) as raised:
        hexnote.write_listing(text, Full())
    assert raised.value.errno == 28

    class Trickle(io.RawIOBase):  # a raw file takes part of a block, and says how much
        def __init__(self):
            self.taken = bytearray()

        def writable(self):
            return True

        def write(self, block):
            self.taken += block[:7]
            return min(7, len(block))

    trickle = Trickle()
    hexnote.write_listing(text, trickle)
    assert trickle.taken.decode() == expected

    class Keeper(io.RawIOBase):  # keeps what it is given, and a slice of it
        kept = []

        def writable(self):
            return True

        def write(self, block):
            self.kept.append(memoryview(block)[1:])
            return len(block)

    hexnote.write_listing(text, Keeper())
    kept = bytes(Keeper.kept[0])  # still the listing's bytes, once the listing is done
    assert kept == expected.encode()[1:1 + len(kept)]


def test_annotate_rewrites_in_place_as_the_command_does(tmp_path):
    text = as_dump(random_dump(5))
    ours, theirs = tmp_path / "ours.txt", tmp_path / "theirs.txt"
    ours.write_text(text)
    theirs.write_text(text)
    os.chmod(ours, 0o640)
    hexnote.annotate(ours)
    assert tool(str(theirs))[1] == 0
    assert ours.read_bytes() == theirs.read_bytes()
    assert os.stat(ours).st_mode & 0o777 == 0o640
    assert hexnote.check(ours)


def test_each_error_is_its_exception(tmp_path):
    missing = tmp_path / "missing.txt"
    with pytest.raises(FileNotFoundError) as raised:
        hexnote.listing(missing)
    assert raised.value.filename == missing and raised.value.errno == 2
    with pytest.raises(OSError):
        list(hexnote.strings(missing))

    with pytest.raises(hexnote.NotADump):
        hexnote.listing("41 42\0 43")
    program = tmp_path / "program"
    program.write_bytes(pathlib.Path(TOOL).read_bytes())
    with pytest.raises(hexnote.NotADump):
        hexnote.annotate(program)
    with pytest.raises(hexnote.NotADump):
        hexnote.check(program)
    assert program.read_bytes() == pathlib.Path(TOOL).read_bytes()

    two_ways = "00000000: 00000001 00000002                    ........\n"
    with pytest.raises(hexnote.LayoutError) as raised:
        hexnote.strings(two_ways)
    assert raised.value.line == 1 and "read two ways" in raised.value.reason
    broken = tmp_path / "broken.xxd"
    broken.write_text("".join(f"{k * 16:08x}: 4142 4344 4546 4748 494a 4b4c 4d4e 4f50  ABCDEFGHIJKLMNOP\n"
                              for k in range(5000)).replace("00009c40: 4142", "00009c40: 4143"))
    before = broken.read_bytes()
    for request in (hexnote.listing, lambda p: list(hexnote.strings(p)), hexnote.annotate):
        with pytest.raises(hexnote.LayoutError) as raised:
            request(broken)
        assert raised.value.line == 2501
    assert broken.read_bytes() == before

    with pytest.raises(IsADirectoryError):
        hexnote.listing(tmp_path)
    os.mkfifo(tmp_path / "pipe")
    with pytest.raises(hexnote.Error, match="Not a regular file"):
        hexnote.listing(tmp_path / "pipe")
    assert issubclass(hexnote.FileChanged, hexnote.Error)
    assert issubclass(hexnote.LayoutError, hexnote.Error)
    assert issubclass(hexnote.NotADump, hexnote.Error)

    with pytest.raises(TypeError):
        hexnote.listing(42)
    with pytest.raises(TypeError):
        hexnote.annotate(42)
    with pytest.raises(ValueError):
        hexnote.annotate(str(tmp_path / "a\0b"))
    with pytest.raises(ValueError):
        hexnote.strings("41", min=0)
    with pytest.raises(ValueError):
        hexnote.strings("41", min=1 << 64)
    for wrong in (2.5, "4", None):
        with pytest.raises(TypeError, match="min must be an int"):
            hexnote.strings("41", min=wrong)
    with pytest.raises(ValueError):
        hexnote.strings("41", shape=("u24:ascii",))

    # A str is the text of a dump; one line that names a file is far more likely meant as the file,
    # and is refused with the way to read it.
    (tmp_path / "save.txt").write_text("05 00 68 65 6c 6c 6f\n")
    for request in (hexnote.listing, hexnote.strings):
        with pytest.raises(ValueError, match=r"pass pathlib\.Path\("):
            request(str(tmp_path / "save.txt"))
    assert [s.text for s in hexnote.strings(tmp_path / "save.txt")] == ["hello"]
    assert hexnote.check(str(tmp_path / "save.txt")) is False  # check() and annotate() take paths


def paused_python(tmp_path, at, script):
    """Starts `script` in another interpreter that pauses at the first `at` call, as the fault
    tests pause the program: the test acts, then lets it go on by creating pause.go."""
    environment = dict(os.environ, HEXNOTE_PAUSE=str(tmp_path / "pause"), HEXNOTE_PAUSE_AT=at)
    environment["LD_PRELOAD"] = ":".join(filter(None, [environment.get("LD_PRELOAD"), PAUSE_LIBRARY]))
    return subprocess.Popen([sys.executable, "-c", textwrap.dedent(script)], env=environment,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)


def wait_for(path, process):
    while not path.exists():
        assert process.poll() is None, process.stdout.read()
        try:
            process.wait(timeout=0.01)
        except subprocess.TimeoutExpired:
            pass


def test_a_file_changed_during_annotate_raises_file_changed(tmp_path):
    dump = tmp_path / "dump.txt"
    dump.write_text(as_dump(random_dump(3)))
    process = paused_python(tmp_path, "fsync", f"""
        import hexnote
        try:
            hexnote.annotate({str(dump)!r})
        except hexnote.FileChanged as error:
            print("FileChanged", error)
    """)
    wait_for(tmp_path / "pause.reached", process)
    with open(dump, "a") as more:
        more.write("ff\n")
    expected = dump.read_bytes()
    (tmp_path / "pause.go").touch()
    output, _ = process.communicate(timeout=120)
    assert output.startswith("FileChanged"), output
    assert dump.read_bytes() == expected



@pytest.mark.parametrize("change", ["cut", "grown"])
def test_a_file_changed_while_it_is_read_raises_file_changed(tmp_path, change):
    def alter(path):
        if change == "cut":
            os.truncate(path, 4096)
        else:
            with open(path, "a") as more:
                more.write("ff\n")

    # The strings, taken one at a time: the file changes once the first is in hand.
    dump = tmp_path / "dump.txt"
    text = as_dump(b"\x05\x00hello" * 4000)
    dump.write_text(text)
    found = hexnote.strings(dump)
    next(found)
    alter(dump)
    with pytest.raises(hexnote.FileChanged):
        for _ in found:
            pass
    # The listing, in one call: the file changes at the engine's first read.
    dump.write_text(text)
    process = paused_python(tmp_path, "pread", f"""
        import hexnote
        try:
            import pathlib
            hexnote.listing(pathlib.Path({str(dump)!r}))
        except hexnote.FileChanged as error:
            print("FileChanged", error)
    """)
    wait_for(tmp_path / "pause.reached", process)
    alter(dump)
    (tmp_path / "pause.go").touch()
    output, _ = process.communicate(timeout=120)
    assert output.startswith("FileChanged"), output


def test_ctrl_c_during_annotate_is_a_keyboard_interrupt_once_the_file_is_whole(tmp_path):
    # The interrupt comes while the new file has a name, just before the rename: the host lives
    # on, the file is the listing, and the interrupt is raised in the caller.
    dump = tmp_path / "dump.txt"
    dump.write_text(as_dump(random_dump(4)))
    listing = hexnote.listing(dump)
    process = paused_python(tmp_path, "renameat", f"""
        import hexnote, pathlib
        try:
            hexnote.annotate(pathlib.Path({str(dump)!r}))
            for _ in range(10 ** 9):
                pass
            print("never interrupted")
        except KeyboardInterrupt:
            print("KeyboardInterrupt")
    """)
    wait_for(tmp_path / "pause.reached", process)
    process.send_signal(signal.SIGINT)
    (tmp_path / "pause.go").touch()
    output, _ = process.communicate(timeout=120)
    assert (process.returncode, output) == (0, "KeyboardInterrupt\n")
    assert dump.read_text() == listing
    assert not list(tmp_path.glob(".*hexnote-*"))

def test_other_threads_run_while_the_engine_works(tmp_path):
    # The engine's first read of the file waits until another thread of the caller's lets it go:
    # the call would never return if it held the GIL meanwhile.
    dump = tmp_path / "dump.txt"
    dump.write_text(as_dump(random_dump(4)))
    process = paused_python(tmp_path, "pread", f"""
        import pathlib, threading, hexnote
        pause = pathlib.Path({str(tmp_path / "pause")!r})
        def let_go():
            while not pause.with_suffix(".reached").exists():
                threading.Event().wait(0.001)
            pause.with_suffix(".go").touch()
        helper = threading.Thread(target=let_go)
        helper.start()
        print(len(list(hexnote.strings(pathlib.Path({str(dump)!r}), min=1))))
        helper.join()
    """)
    output, _ = process.communicate(timeout=120)
    assert output.strip() == str(len(list(hexnote.strings(dump, min=1)))), output


def thread_count():
    return len(os.listdir("/proc/self/task"))


def threads_once_gone(count):
    """The number of the process's threads once those beyond `count` are gone. A joined thread can
    still be listed for a moment: the system lets its joiner go before it takes the thread off the
    list, so the count is looked at until it falls (or a minute has passed)."""
    deadline = time.monotonic() + 60
    while thread_count() > count and time.monotonic() < deadline:
        time.sleep(0.001)
    return thread_count()


def test_leaving_the_loop_stops_the_work(tmp_path):
    text = as_dump(random_dump(6) * 2000)
    threads = thread_count()
    found = hexnote.strings(text, min=1)
    first = next(found)
    assert first == next(iter(hexnote.strings(text, min=1)))
    assert thread_count() > threads  # the search runs ahead on its thread
    found.close()
    assert threads_once_gone(threads) == threads
    with pytest.raises(StopIteration):
        next(found)
    for count, _ in enumerate(hexnote.strings(text, min=1)):
        if count == 1000:
            break
    assert threads_once_gone(threads) == threads  # the iterator left behind was dropped, joined
    with hexnote.strings(text, min=1) as kept:  # kept alive, and stopped on leaving the block
        assert next(kept) == first
        assert thread_count() > threads
    assert threads_once_gone(threads) == threads
    with pytest.raises(StopIteration):
        next(kept)


def test_a_gigabyte_of_strings_and_its_listing_in_flat_memory(tmp_path):
    # A 1 GB dump made of one block of a few MiB again and again; its strings counted in another
    # interpreter, whose peak resident size must stay far below the dump's size.
    block = as_dump(random_dump(8) * 200).encode()
    path = tmp_path / "large.txt"
    with open(path, "wb") as out:
        for _ in range((1 << 30) // len(block) + 1):
            out.write(block)
    # Its listing too, written to a file object that only counts what it is given.
    script = f"""
        import io, pathlib, resource, hexnote
        count = sum(1 for _ in hexnote.strings(pathlib.Path({str(path)!r}), min=1))
        class Counter(io.RawIOBase):
            size = 0
            def writable(self):
                return True
            def write(self, block):
                Counter.size += len(block)
                return len(block)
        hexnote.write_listing(pathlib.Path({str(path)!r}), Counter())
        print(count, Counter.size, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)
    """
    done = subprocess.run([sys.executable, "-c", textwrap.dedent(script)], capture_output=True,
                          text=True, check=True)
    count, size, peak_kib = map(int, done.stdout.split())
    lines = subprocess.run(f"'{TOOL}' --strings=1 '{path}' | wc -l", shell=True, capture_output=True,
                           text=True, check=True)
    assert count == int(lines.stdout)
    listing = subprocess.run(f"'{TOOL}' --stdout '{path}' | wc -c", shell=True, capture_output=True,
                             text=True, check=True)
    assert size == int(listing.stdout)
    # The sanitizers keep freed memory aside and shadow all of it: the bound holds without them.
    if not os.environ.get("HEXNOTE_SANITIZED"):
        assert peak_kib < 300 * 1024, f"peak resident size {peak_kib} KiB"
    path.unlink()


def test_the_module_tells_what_it_is():
    assert hexnote.__version__ == tool("--version")[0].decode().split()[1]
    assert "bytes" in hexnote.__doc__ and "os.PathLike" in hexnote.__doc__
    assert hexnote.String._fields == ("offset", "shape", "count", "text")
    # Each record is a true String, as its own constructor would make it.
    found = list(hexnote.strings(b"\x05\x00hello\x03\x00\x00\x00a\x00b\x00c\x00", min=1))
    assert found == [hexnote.String(0, "narrow", 5, "hello"), hexnote.String(7, "wide", 3, "abc")]
    assert all(type(s) is hexnote.String for s in found)
    assert found[1]._asdict() == {"offset": 7, "shape": "wide", "count": 3, "text": "abc"}
    assert found[0]._replace(text="x") == (0, "narrow", 5, "x")
    # Its score and reasons stand beside the four fields; one made by hand has none.
    assert [(s.score, s.reasons) for s in found] == [
        (67, ("+before a string", "+reads as text", "-short")),
        (67, ("+after a string", "+reads as text", "-short"))]
    assert pickle.loads(pickle.dumps(found[0])).score == 67
    assert (hexnote.String(0, "narrow", 5, "hello").score, hexnote.String(0, "", 0, "").reasons) == (None, ())
    for bad, error in ((101, ValueError), (-1, ValueError), (1.5, TypeError), ("9", TypeError)):
        with pytest.raises(error, match="min_score"):
            hexnote.strings(b"", min_score=bad)
    for name in ("strings", "listing", "write_listing", "check", "annotate"):
        assert getattr(hexnote, name).__doc__
