#!/usr/bin/env python3
"""Measures how well the score of each string (--json) tells a format's true strings from the
false ones hexnote also reports: for each format of a corpus folder, asked for by its preset, the
true strings of its files against the false ones of its files, of random bytes and of programs'
bytes (which keep no strings that way). Prints each format's medians and the area under the ROC
curve of the score alone; exits 1 when an area falls below its floor (FLOOR, or FLOORS where it
stands lower today) or the true strings' median is not above the false ones'.

    scores.py HEXNOTE CORPUS_FOLDER [PROGRAM...]"""

import collections
import json
import os
import random
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import measure  # noqa: E402

FLOOR = 0.95
# Where the area stands lower today, below what it is: a .pyc's names right after a reference
# read as pieces of C strings (their tag a letter after a NUL, their count printable). The programs
# mixed in include the tool's own build, whose false strings differ with it: 0.923 with the
# release build, 0.907 and 0.904 with the sanitizers' (AddressSanitizer's, ThreadSanitizer's).
FLOORS = {"Python .pyc": 0.89}


def scored(tool, path, shape):
    """(offset, shape, text, score) of each string reported."""
    out = subprocess.run([tool, "--strings=%d" % measure.MIN, "--json", "--binary",
                          "--shape=" + shape, path], check=True, capture_output=True).stdout
    rows = [json.loads(line) for line in out.split(b"\n")[1:-1]]
    return [(r["offset"], r["shape"], r["text"], r["score"]) for r in rows]


def area(true, false):
    """The chance that a true string scores above a false one, ties counting half."""
    if not true or not false:
        return 1.0
    counts = collections.Counter(false)
    below = 0.0
    for score in true:
        below += sum(n for s, n in counts.items() if s < score) + counts[score] / 2
    return below / (len(true) * len(false))


def median(values):
    values = sorted(values)
    return values[len(values) // 2] if values else float("nan")


def measure_scores(tool, folder, programs, floors=None):
    """Prints the table of a folder's files; whether every area holds its floor (`floors`, by
    format, or FLOORS and FLOOR)."""
    floors = FLOORS if floors is None else floors
    scores = collections.defaultdict(lambda: ([], []))  # format: (true scores, false scores)
    for name in sorted(os.listdir(folder)):
        if name.endswith(".truth"):
            continue
        fmt = measure.format_of(name)
        preset = measure.PRESETS.get(fmt)
        if preset is None:
            continue
        path = os.path.join(folder, name)
        lines = measure.truth_of(path)
        truths = {}
        for offset, shape, text, score in scored(tool, path, preset):
            if shape not in truths:
                truths[shape] = (measure.true_strings(lines, shape) |
                                 measure.true_strings(lines, measure.sibling(shape)))
            scores[fmt][0 if (offset, text) in truths[shape] else 1].append(score)
    # Bytes that keep no strings this way: random ones and programs.
    with tempfile.TemporaryDirectory() as work:
        noise = os.path.join(work, "random.bin")
        with open(noise, "wb") as f:
            f.write(random.Random(7).randbytes(1 << 20))
        for fmt in scores:
            for path in [noise, *programs]:
                scores[fmt][1].extend(score for *_, score in
                                      scored(tool, path, measure.PRESETS[fmt]))
    held = True
    print("%-18s %7s %7s %12s %12s %6s" % ("format", "true", "false", "median true",
                                           "median false", "area"))
    for fmt, (true, false) in sorted(scores.items()):
        # A handful of false strings is the measure itself: too few for an area.
        auc = area(true, false) if len(false) >= 20 else 1.0
        bad = auc < floors.get(fmt, FLOOR) or (len(false) >= 20 and median(true) <= median(false))
        held = held and not bad
        print("%-18s %7d %7d %12s %12s %6.3f%s" % (fmt, len(true), len(false), median(true),
                                                 median(false), auc,
                                                 "  <- below its floor" if bad else ""))
    return held


def main():
    tool, folder, *programs = sys.argv[1:]
    return 0 if measure_scores(tool, folder, programs) else 1


if __name__ == "__main__":
    sys.exit(main())
