#!/usr/bin/env python3
"""Measures hexnote's search of string shapes on files this machine has, chosen by rule and not
for passing: class files of the jars under /usr/share/java and of the JDK, the standard library
compiled to .pyc, pickles of the licences' texts, MessagePack, CBOR and BSON of the JSON files
under /usr/share, and the string tables of wine's programs. Each file's truth comes from its
format's own rules (truth.py); each format's shapes are asked for together. Exits 1 when a
figure falls below its floor (FLOORS: what this machine's Debian gives, less a margin for
another release's files); a format whose files or modules the machine lacks is said and skipped.

    machine.py HEXNOTE [LIMIT] [--strings]
LIMIT: the most files of each format (default 120); --strings: `strings` beside, where it applies"""

import glob
import json
import os
import pickle
import py_compile
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import measure  # noqa: E402
import scores  # noqa: E402
import truth  # noqa: E402

# (format, shape): (recall, precision). What they stand at, rounded down by a point.
FLOORS = {
    ("BSON", "u32le:utf8:nul"): (0.99, 0.99),
    ("CBOR", "cbor:utf8"): (0.99, 0.99),
    ("Java class", "u16be:utf8"): (0.99, 0.99),
    ("MessagePack", "fixstr:utf8"): (0.99, 0.99),
    ("MessagePack", "u8:utf8"): (0.99, 0.98),
    ("MessagePack", "u16be:utf8"): (0.99, 0.75),
    ("MessagePack", "u32be:utf8"): (0.99, 0.75),
    ("PE string tables", "u16le:utf16le"): (0.86, 0.68),
    ("Python .pyc", "u8:ascii"): (0.96, 0.97),
    ("Python .pyc", "u32le:ascii"): (0.98, 0.97),
    ("Python .pyc", "u32le:utf8"): (0.99, 0.99),
    ("pickle", "u8:utf8"): (0.99, 0.98),
    ("pickle", "u32le:utf8"): (0.99, 0.99),
}

# format: the least area under the ROC curve of the scores (scores.py), where below 0.95: a point
# below what it stands at. PE string tables: the pieces of translated strings (UTF-16 beyond ASCII)
# sit among true strings; .pyc: strings of spaces and short names with nothing listed beside them.
SCORE_FLOORS = {"PE string tables": 0.90, "Python .pyc": 0.88}
# The least share of each format's files that --shape=auto names the format of. PE string tables:
# a large program's few strings are no more than chance gives in as many bytes of programs.
AUTO_NAMED = {"PE string tables": 0.6}


def sample(paths, limit):
    """At most `limit` of `paths`, spread evenly over them in their sorted order."""
    paths = sorted(paths)
    if len(paths) <= limit:
        return paths
    return [paths[k * len(paths) // limit] for k in range(limit)]


class Corpus:
    def __init__(self, folder, limit):
        self.folder, self.limit, self.made = folder, limit, {}

    def add(self, name, data, reader):
        """A file and its truth; a file whose format the reader does not follow to its end is
        left out (and counted), as the truth would be wrong."""
        try:
            strings = list(reader(data))
        except Exception:  # noqa: BLE001: any fault of the reader is the file's
            return False
        path = os.path.join(self.folder, name)
        with open(path, "wb") as f:
            f.write(data)
        with open(path + ".truth", "w") as f:
            for offset, count, chars, body in strings:
                f.write("%d\t%s:%s\t%s\n" % (offset, count, chars, body.hex()))
        kind = measure.format_of(name)
        self.made[kind] = self.made.get(kind, 0) + 1
        return True


def java(corpus):
    jars = {os.path.realpath(p) for p in glob.glob("/usr/share/java/*.jar") +
            glob.glob("/usr/lib/jvm/*/lib/*.jar")}
    classes = []
    for jar in sorted(jars):
        try:
            with zipfile.ZipFile(jar) as archive:
                classes += [(jar, n) for n in archive.namelist() if n.endswith(".class")]
        except (zipfile.BadZipFile, OSError):
            continue
    for k, (jar, name) in enumerate(sample(classes, corpus.limit)):
        with zipfile.ZipFile(jar) as archive:
            corpus.add("%04d.class" % k, archive.read(name), truth.java_class)


def pyc(corpus, scratch):
    stdlib = os.path.dirname(os.__file__)
    for k, source in enumerate(sample(glob.glob(os.path.join(stdlib, "*.py")), corpus.limit)):
        compiled = os.path.join(scratch, "%04d.pyc" % k)
        try:
            py_compile.compile(source, cfile=compiled, doraise=True)
        except py_compile.PyCompileError:
            continue
        corpus.add("%04d.pyc" % k, open(compiled, "rb").read(), truth.pyc)


def texts():
    """The licences' texts, each as its lines and whole."""
    for path in sorted(glob.glob("/usr/share/common-licenses/*")):
        if os.path.isfile(path):
            text = open(path, encoding="utf-8", errors="replace").read()
            yield [line.strip() for line in text.split("\n") if line.strip()], text


def documents(limit):
    """The JSON files under /usr/share, read, and the licences."""
    paths = [p for p in glob.glob("/usr/share/**/*.json", recursive=True)
             if os.path.isfile(p) and os.path.getsize(p) < 512 * 1024]
    for path in sample(paths, limit):
        try:
            yield json.load(open(path, encoding="utf-8"))
        except (ValueError, OSError):
            continue
    for lines, text in texts():
        yield {"lines": lines, "text": text}


def pickles(corpus):
    k = 0
    for lines, text in texts():
        for protocol in (2, 4, 5):
            corpus.add("%04d.pickle" % k, pickle.dumps({"lines": lines, "text": text},
                                                       protocol=protocol), truth.pickle_file)
            k += 1


def packed(corpus, module, extension, reader, dump):
    try:
        __import__(module)
    except ImportError:
        print("no %s module: %s skipped" % (module, extension))
        return
    for k, document in enumerate(documents(corpus.limit)):
        try:
            data = dump(document)
        except (TypeError, ValueError, OverflowError):
            continue
        corpus.add("%04d%s" % (k, extension), data, reader)


def pe(corpus):
    programs = glob.glob("/usr/lib/x86_64-linux-gnu/wine/x86_64-windows/*.dll") + \
        glob.glob("/usr/lib/wine/x86_64-windows/*.dll")
    k = 0
    for path in sample(programs, 4 * corpus.limit):
        data = open(path, "rb").read()
        try:
            if not truth.pe_strings(data, names=False):
                continue
        except Exception:  # noqa: BLE001: no resources, or none this reader follows
            continue
        corpus.add("%04d.dll" % k, data, truth.pe_strings)
        k += 1
        if k == corpus.limit:
            break


def main():
    tool = sys.argv[1]
    numbers = [a for a in sys.argv[2:] if a.isdigit()]
    limit = int(numbers[0]) if numbers else 120
    with tempfile.TemporaryDirectory() as folder, tempfile.TemporaryDirectory() as scratch:
        corpus = Corpus(folder, limit)
        java(corpus)
        pyc(corpus, scratch)
        pickles(corpus)
        packed(corpus, "msgpack", ".msgpack", truth.messagepack,
               lambda d: __import__("msgpack").packb(d, use_bin_type=True))
        packed(corpus, "cbor2", ".cbor", truth.cbor, lambda d: __import__("cbor2").dumps(d))
        packed(corpus, "bson", ".bson", truth.bson,
               lambda d: __import__("bson").encode(d if isinstance(d, dict) else {"data": d}))
        pe(corpus)
        print("files: " + ", ".join("%s %d" % item for item in sorted(corpus.made.items())))
        held = measure.measure(tool, folder, lambda row: FLOORS.get(row, (0, 0)),
                               "--strings" in sys.argv[2:])
        print()
        held = measure.measure_auto(tool, folder, lambda fmt: AUTO_NAMED.get(fmt, 0.9)) and held
        # The scores, against random bytes and the programs that run the test.
        print()
        programs = [p for p in (tool, sys.executable, "/bin/ls") if os.path.exists(p)]
        held = scores.measure_scores(tool, folder, programs, SCORE_FLOORS) and held
    return 0 if held else 1


if __name__ == "__main__":
    sys.exit(main())
