#!/usr/bin/env python3
"""Measures hexnote's search of string shapes against the truth of real files (see make_corpus.py):
for each format and each shape its strings have, at the default MIN of 4 characters, the recall
(true strings reported at their offset with their text) and the precision (reported strings of that
shape that are true), each format's shapes asked for together by its preset, as a user of the
format would; with
--strings, the same for `strings` where it applies. Exits 1 when a figure falls below its floor:
a recall of 99% and a precision of 92%, but where the figures stand lower today (FLOORS).

    measure.py HEXNOTE CORPUS_FOLDER [--strings]"""

import collections
import os
import subprocess
import sys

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


def main():
    tool, folder = sys.argv[1], sys.argv[2]
    held = measure(tool, folder, lambda row: FLOORS.get(row, (RECALL, PRECISION)),
                   "--strings" in sys.argv[3:])
    return 0 if held else 1


if __name__ == "__main__":
    sys.exit(main())
