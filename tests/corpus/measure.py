#!/usr/bin/env python3
"""Measures hexnote's search of string shapes against the truth of real files (see make_corpus.py):
for each format and each shape its strings have, at the default MIN of 4 characters, the recall
(true strings reported at their offset with their text) and the precision (reported strings of that
shape that are true), each format's shapes asked for together by its preset, as a user of the
format would; with
--strings, the same for `strings` where it applies. Exits 1 when a figure falls below its floor:
a recall of 99% and a precision of 92%, but where the figures stand lower today (FLOORS). Then
--shape=auto on each file: it must name the format of every one, and list the preset's report.

    measure.py HEXNOTE CORPUS_FOLDER [--strings]"""

import collections
import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import truth  # noqa: E402

MIN = 4
RECALL, PRECISION = 0.99, 0.92
# (format, shape): (recall, precision). The .pyc's 1-byte-count strings: a string that a tag letter
# ends as a word ("callable" + 'z') gives way to the piece counted by its first character.
# CBOR's texts planted among other items: a byte of an integer's or a float's value that is a
# text's type byte reads as one, and the texts after it read on from there.
FLOORS = {("Python .pyc", "u8:ascii"): (0.985, PRECISION),
          ("cbor-ascii", "cbor:ascii"): (0.96, 0.90),
          ("cbor-utf8", "cbor:utf8"): (0.98, 0.97)}


# What a user of each format asks for: its preset. A planted file's shape is asked for by its name.
PRESETS = {"Java class": "java", "Python .pyc": "pyc", "pickle": "pickle", "MessagePack": "msgpack",
           "protobuf": "protobuf", "CBOR": "cbor", "BSON": "bson", "PE string tables": "pe"}


def characters(chars, body):
    text = truth.text_of(chars, body)
    return len(body) // 2 if chars.startswith("utf16") else len(text)


def format_of(name):
    if name.startswith("planted-"):
        return name[len("planted-"):-len(".bin")]
    return {".class": "Java class", ".pyc": "Python .pyc", ".pickle": "pickle",
            ".msgpack": "MessagePack", ".pb": "protobuf", ".cbor": "CBOR",
            ".bson": "BSON", ".dll": "PE string tables"}[os.path.splitext(name)[1]]


def truth_of(path):
    """The (offset, shape, bytes) of each true string of a file, from the .truth beside it."""
    lines = []
    for line in open(path + ".truth"):
        offset, shape, body = line.rstrip("\n").split("\t")
        lines.append((int(offset), shape, bytes.fromhex(body)))
    return lines


def true_strings(lines, shape):
    """The truth's strings that `shape` can hold: the same count, and characters its coding
    takes (an ASCII string is a UTF-8 one too)."""
    count, chars, *rest = shape.split(":")
    found = set()
    for offset, theirs, body in lines:
        their_count, their_chars, *their_rest = theirs.split(":")
        if their_count != count or their_rest != rest or not truth.holds(chars, body):
            continue
        if their_chars != chars and not (their_chars == "ascii" and chars == "utf8"):
            continue
        if characters(chars, body) >= MIN:
            found.add((offset, truth.text_of(chars, body)))
    return found


def sibling(shape):
    """The shape of the same count whose characters are UTF-8 for one of ASCII, and the other way
    round; the shape itself for others."""
    count, chars, *rest = shape.split(":")
    other = {"ascii": "utf8", "utf8": "ascii"}.get(chars, chars)
    return ":".join([count, other] + rest)


def reported(tool, path, shapes):
    """What hexnote reports with `shapes` asked for together, by shape."""
    out = subprocess.run([tool, "--strings=%d" % MIN, "--shape=" + ",".join(shapes), "--binary",
                          path], check=True, capture_output=True).stdout.decode("utf-8")
    found = collections.defaultdict(set)
    for line in out.split("\n")[:-1]:
        offset, shape, _, text = line.split("\t", 3)
        found[shape].add((int(offset, 16), unescaped(text)))
    return found


def unescaped(text):
    """A report's text as the characters themselves: \\t, \\n, \\r and \\\\ are TAB, LF, CR and
    the backslash, \\u and four hexadecimal digits the character of that code point."""
    out, k = [], 0
    while k < len(text):
        if text.startswith("\\u", k):
            out.append(chr(int(text[k + 2:k + 6], 16)))
            k += 6
        elif text[k] == "\\" and k + 1 < len(text):
            out.append({"t": "\t", "n": "\n", "r": "\r"}.get(text[k + 1], text[k + 1]))
            k += 2
        else:
            out.append(text[k])
            k += 1
    return "".join(out)


def by_strings(path, chars, width):
    """What `strings -t d` finds, as (offset of the count, text): the count's width before the
    first character."""
    encoding = {"ascii": "s", "utf8": "S", "utf16le": "l", "utf16be": "b"}[chars]
    out = subprocess.run(["strings", "-t", "d", "-n", str(MIN), "-e", encoding, path],
                         check=True, capture_output=True).stdout
    found = set()
    for line in out.split(b"\n"):
        if not line.strip():
            continue
        offset, _, text = line.strip().partition(b" ")
        found.add((int(offset) - width, text.decode("utf-8", "replace")))
    return found


def measure(tool, folder, floor_of, with_strings=False):
    """Prints the table of a folder's files and their truths; whether every figure holds its
    floor, `floor_of((format, shape))` giving (recall, precision)."""
    totals = collections.defaultdict(lambda: [0, 0, 0, 0, 0, 0])  # true, reported, hits, strings
    right = collections.Counter()  # of the reported strings, those that are true
    for name in sorted(os.listdir(folder)):
        if name.endswith(".truth"):
            continue
        path = os.path.join(folder, name)
        lines = truth_of(path)
        shapes = sorted({shape for _, shape, _ in lines})
        if not shapes:
            continue
        by_shape = reported(tool, path, [PRESETS.get(format_of(name), ",".join(shapes))])
        # Every shape the format's strings have, and any other its preset reported strings of.
        for shape in sorted(set(shapes) | set(by_shape)):
            true = true_strings(lines, shape)
            got = by_shape[shape]
            # The same bytes read by the shape of ASCII and the one of UTF-8 are one line, under the
            # first asked for: a string is found under either.
            other = sibling(shape)
            row = totals[(format_of(name), shape)]
            row[0] += len(true)
            row[1] += len(got)
            row[2] += len(true & (got | by_shape.get(other, set())))
            right[(format_of(name), shape)] += len(got & (true | true_strings(lines, other)))
            if with_strings:
                count, chars = shape.split(":")[:2]
                width = {"u8": 1, "u16le": 2, "u16be": 2, "u32le": 4, "u32be": 4}.get(count)
                if width is not None:
                    theirs = by_strings(path, chars, width)
                    row[3] += len(theirs)
                    row[4] += len(true & theirs)
                    row[5] = 1
    failed = False
    print("%-22s %-22s %6s %6s %8s %9s  %s" % ("format", "shape", "true", "found", "recall",
                                                 "precision", "strings: recall, precision"))
    for (fmt, shape), (true, got, hits, theirs, their_hits, applies) in sorted(totals.items()):
        recall = hits / true if true else 1.0
        precision = right[(fmt, shape)] / got if got else 1.0
        least_recall, least_precision = floor_of((fmt, shape))
        bad = recall < least_recall or precision < least_precision
        failed = failed or bad
        other = ("%6.1f%% %6.1f%%" % (100 * their_hits / true if true else 100,
                                       100 * their_hits / theirs if theirs else 100)
                 if applies else "")
        print("%-22s %-22s %6d %6d %7.1f%% %8.1f%%  %s%s" % (fmt, shape, true, got, 100 * recall,
                                                             100 * precision, other,
                                                             "  <- below its floor" if bad else ""))
    return not failed


def auto_report(tool, path):
    """The format --shape=auto names for a file (None for none), and its report."""
    run = subprocess.run([tool, "--strings=%d" % MIN, "--shape=auto", "--json", "--binary", path],
                         check=True, capture_output=True)
    lines = run.stdout.decode("utf-8").split("\n")[:-1]
    return json.loads(lines[0])["format"], lines[1:]


def measure_auto(tool, folder, least_named):
    """Prints, for each format, how many of its files --shape=auto names the format of, and in how
    many of those its report is the preset's (so that, on them, the preset's recall and precision
    above are auto's); whether the share named right holds `least_named(format)` for every format
    and every report is the preset's. Files whose strings are all too short to list are left out:
    there is nothing to find in them."""
    named = collections.defaultdict(lambda: [0, 0, 0])  # files, named right, the preset's report
    wrong = collections.Counter()
    for name in sorted(os.listdir(folder)):
        if name.endswith(".truth") or name.startswith("planted-"):
            continue
        path = os.path.join(folder, name)
        if all(len(body) < MIN for _, _, body in truth_of(path)):
            continue
        fmt = format_of(name)
        chosen, lines = auto_report(tool, path)
        row = named[fmt]
        row[0] += 1
        if chosen != PRESETS[fmt]:
            wrong[(fmt, chosen)] += 1
            continue
        row[1] += 1
        theirs = subprocess.run([tool, "--strings=%d" % MIN, "--shape=" + PRESETS[fmt], "--json",
                                 "--binary", path], check=True, capture_output=True)
        row[2] += lines == theirs.stdout.decode("utf-8").split("\n")[1:-1]
    failed = False
    print("%-22s %6s %12s %16s" % ("--shape=auto", "files", "named right", "preset's report"))
    for fmt, (files, right, same) in sorted(named.items()):
        bad = right < least_named(fmt) * files or same < right
        failed = failed or bad
        print("%-22s %6d %11.1f%% %15.1f%%%s" % (fmt, files, 100 * right / files,
                                                 100 * same / right if right else 100,
                                                 "  <- below its floor" if bad else ""))
    for (fmt, chosen), files in sorted(wrong.items(), key=str):
        print("  %s named %s: %d" % (fmt, chosen, files))
    return not failed


def measure_noise(tool, paths, most_per_mb=5):
    """Prints how many strings --shape=auto lists in data that keeps no format's strings (programs,
    images, compressed and random bytes), a MB of each; whether none lists more than
    `most_per_mb`."""
    failed = False
    for path in paths:
        chosen, lines = auto_report(tool, path)
        per_mb = len(lines) / (os.path.getsize(path) / 1e6)
        bad = per_mb > most_per_mb
        failed = failed or bad
        print("--shape=auto on %-40s %-10s %6.1f strings a MB%s" % (
            os.path.basename(path), chosen or "none", per_mb, "  <- too many" if bad else ""))
    return not failed


def noise_files(scratch, programs):
    """Files of this machine that keep no format's strings, and random bytes: `programs`, libc
    and the two largest libraries, the first PNG image under /usr/share, a zip of the licences, 4 MiB of seeded random bytes.
    Python's own program is left out: it holds its frozen modules, real .pyc code."""
    libraries = "/usr/lib/x86_64-linux-gnu"
    largest = sorted({os.path.realpath(os.path.join(libraries, n))
                      for n in (os.listdir(libraries) if os.path.isdir(libraries) else [])
                      if ".so" in n}, key=lambda p: (os.path.getsize(p), p))[-2:]
    paths = [p for p in programs + [os.path.join(libraries, "libc.so.6")] + largest
             if os.path.isfile(p)]
    for root, _, names in sorted(os.walk("/usr/share")):
        pngs = sorted(n for n in names if n.endswith(".png"))
        if pngs:
            paths.append(os.path.join(root, pngs[0]))
            break
    import random
    import zipfile
    licences = "/usr/share/common-licenses"
    if os.path.isdir(licences):
        with zipfile.ZipFile(os.path.join(scratch, "licences.zip"), "w", zipfile.ZIP_DEFLATED) as z:
            for name in sorted(os.listdir(licences)):
                if os.path.isfile(os.path.join(licences, name)):
                    z.write(os.path.join(licences, name), name)
        paths.append(os.path.join(scratch, "licences.zip"))
    with open(os.path.join(scratch, "random.bin"), "wb") as out:
        out.write(random.Random(1).randbytes(4 << 20))
    paths.append(os.path.join(scratch, "random.bin"))
    return paths


def main():
    tool, folder = sys.argv[1], sys.argv[2]
    held = measure(tool, folder, lambda row: FLOORS.get(row, (RECALL, PRECISION)),
                   "--strings" in sys.argv[3:])
    print()
    held = measure_auto(tool, folder, lambda fmt: 1.0) and held
    with tempfile.TemporaryDirectory() as scratch:
        held = measure_noise(tool, noise_files(scratch, [tool, "/bin/ls"])) and held
    return 0 if held else 1


if __name__ == "__main__":
    sys.exit(main())
