#!/usr/bin/env python3
"""Why UTF-16 characters are held to printable ASCII: on files that hold no UTF-16 text (programs),
counts how many UTF-16LE strings of 4 to 256 units behind a 2- or 4-byte little-endian count would
be taken if each unit had to be printable ASCII, and if it could be any printable character of the
BMP (no control, format, unassigned, private-use or surrogate unit). Every one of them is false.

    utf16_width.py FILE...        e.g. utf16_width.py /usr/bin/gzip /usr/bin/tar"""

import struct
import sys
import unicodedata


def ascii_unit(unit):
    return 0x20 <= unit <= 0x7E


def bmp_unit(unit):
    return unicodedata.category(chr(unit))[0] != "C"  # Cc, Cf, Cn, Co and Cs: none printable


def false_strings(data, acceptable):
    # How many acceptable units follow each unit, for the units at even and at odd offsets.
    runs = []
    for parity in (0, 1):
        count = (len(data) - parity) // 2
        units = struct.unpack("<%dH" % count, data[parity:parity + 2 * count])
        run = [0] * (count + 1)
        for k in range(count - 1, -1, -1):
            run[k] = run[k + 1] + 1 if acceptable(units[k]) else 0
        runs.append(run)
    taken = 0
    for i in range(len(data)):
        for width in (2, 4):
            units = int.from_bytes(data[i:i + width], "little")
            start = i + width
            if 4 <= units <= 256 and start < len(data) and runs[start % 2][start // 2] >= units:
                taken += 1
    return taken


def main():
    data = b"".join(open(path, "rb").read() for path in sys.argv[1:])
    print("%d bytes: false UTF-16LE strings of 4 to 256 units: %d with ASCII units, %d with any "
          "printable BMP character" % (len(data), false_strings(data, ascii_unit),
                                       false_strings(data, bmp_unit)))


if __name__ == "__main__":
    main()
