#!/usr/bin/env python3
"""Makes the corpus of real files that hexnote's search of string shapes is measured on, and the
truth of each: the strings its format stores, where it stores them, as the format's own rules give
them (truth.py). Run once, with Debian's python3, default-jdk-headless, python3-msgpack,
python3-protobuf, python3-cbor2 and python3-bson; the files and truths it writes are kept in the
repository.

    tests/corpus/make_corpus.py tests/corpus/files

Each FILE gets FILE.truth: one line per string, "OFFSET<TAB>SHAPE<TAB>HEX": the offset of its
count's first byte, its shape as --shape names it, and the bytes of its characters."""

import glob
import json
import os
import pickle
import py_compile
import random
import shutil
import struct
import subprocess
import sys
import tempfile

import bson
import cbor2
import msgpack
from google.protobuf import (any_pb2, api_pb2, descriptor_pb2, duration_pb2, struct_pb2,
                             timestamp_pb2, type_pb2)

import truth

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
random.seed(20261216)

WORDS = ("alpha beta gamma delta epsilon zeta theta kappa lambda omicron sigma omega level "
         "player name score health inventory position velocity texture shader buffer "
         "Grüße naïve café déjà Ελληνικά Русский 日本語 中文 ☃ emoji😀 a b c").split()


def words(n):
    return " ".join(random.choice(WORDS) for _ in range(n))


def write(name, data, strings, in_bytes=False):
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
    with open(os.path.join(out, name + ".truth"), "w") as f:
        for offset, count, chars, body in strings:
            shape = "%s:%s%s" % (count, chars, ":bytes" if in_bytes else "")
            f.write("%d\t%s\t%s\n" % (offset, shape, body.hex()))
    print(name, len(data), "bytes,", len(strings), "strings")


# Java class files, compiled from a source with names and literals of every kind.
with tempfile.TemporaryDirectory() as folder:
    source = os.path.join(folder, "SaveGame.java")
    with open(source, "w") as f:
        f.write("package org.example.save;\nimport java.util.*;\n")
        f.write("public class SaveGame {\n")
        for k in range(40):
            f.write('  private String field%d = "%s";\n' % (k, words(1 + k % 5)))
        f.write('  static final String MULTI = "line one\\nline two";\n')
        f.write('  static final String UNICODE = "Grüße aus Köln, 日本語";\n')
        for k in range(25):
            f.write("  public int method%d(List<String> items, Map<String, Integer> counts) {\n"
                    '    return items.size() + counts.getOrDefault("%s", %d);\n  }\n'
                    % (k, words(2), k))
        f.write("  class Inner { String inner = \"%s\"; }\n}\n" % words(3))
    subprocess.run(["javac", "-d", folder, source], check=True)
    for root, _, files in os.walk(folder):
        for name in sorted(files):
            if name.endswith(".class"):
                data = open(os.path.join(root, name), "rb").read()
                write(name, data, list(truth.java_class(data)))

# Python byte code: modules of the standard library, and one with text in many scripts.
with tempfile.TemporaryDirectory() as folder:
    modules = ["textwrap", "json/decoder", "string", "argparse"]
    stdlib = os.path.dirname(os.__file__)
    sources = [os.path.join(stdlib, m + ".py") for m in modules]
    own = os.path.join(folder, "texts.py")
    with open(own, "w") as f:
        for k in range(60):
            f.write("T%d = %r\n" % (k, words(1 + k % 7)))
    for path in sources + [own]:
        name = os.path.basename(path).replace(".py", ".pyc")
        compiled = os.path.join(folder, name)
        py_compile.compile(path, cfile=compiled, doraise=True)
        data = open(compiled, "rb").read()
        write(name, data, truth.pyc(data))

# Pickles: protocol 2 (BINUNICODE) and 5 (SHORT_BINUNICODE).
records = [{"name": words(1), "title": words(2 + k % 4), "tags": [words(1) for _ in range(3)],
            "notes": words(10 + k % 30), "score": k * 7, "ratio": k / 3.0}
           for k in range(150)]
for protocol in (2, 5):
    data = pickle.dumps({"version": "1.2.3", "records": records}, protocol=protocol)
    write("records-p%d.pickle" % protocol, data, list(truth.pickle_file(data)))

# MessagePack: strings long enough for str8, str16 and str32 beside short fixstr keys.
KEYS = ("summary", "description", "comment", "title", "text", "notes")
items = [{"id": k, "name": words(1), KEYS[k % len(KEYS)]: words(8 + k % 20),
          KEYS[(k + 3) % len(KEYS)]: words(60 + k % 50) if k % 10 == 0 else words(12)}
         for k in range(200)]
items.append({"large": "x" * 70000})
data = msgpack.packb(items, use_bin_type=True)
write("items.msgpack", data, truth.messagepack(data))

# Protocol buffers: the serialized descriptors of the well-known types.
for module in (descriptor_pb2, any_pb2, api_pb2, duration_pb2, struct_pb2, timestamp_pb2,
               type_pb2):
    data = module.DESCRIPTOR.serialized_pb
    name = module.__name__.split(".")[-1] + ".pb"
    write(name, data, truth.protobuf(data, descriptor_pb2.FileDescriptorProto.DESCRIPTOR))

# A synthetic file for each shape other than narrow and wide: strings planted in random bytes,
# some followed by printable bytes, some by their terminator.
COUNTS = {"u8": (1, "<B"), "u16le": (2, "<H"), "u16be": (2, ">H"), "u32le": (4, "<I"),
          "u32be": (4, ">I"), "uleb128": (0, None)}


def uleb128(n):
    out = bytearray()
    while True:
        byte = n & 0x7F
        n >>= 7
        out.append(byte | (0x80 if n else 0))
        if not n:
            return bytes(out)


for count, (width, fmt) in COUNTS.items():
    for chars in ("ascii", "utf8", "utf16le", "utf16be"):
        for in_bytes in ((False, True) if chars.startswith("utf16") else (False,)):
            data = bytearray(random.randbytes(200))
            strings = []
            for k in range(120):
                text = words(1 + k % 6)
                # What the shape's characters hold: UTF-8 any text; ASCII and UTF-16 printable
                # ASCII.
                if chars != "utf8":
                    text = text.encode("ascii", "ignore").decode().strip() or "plain"
                body = text.encode("utf-16le" if chars == "utf16le" else
                                   "utf-16be" if chars == "utf16be" else "utf-8")
                n = len(body) if in_bytes or chars in ("ascii", "utf8") else len(body) // 2
                if width == 1 and n > 255:
                    continue
                prefix = uleb128(n) if fmt is None else struct.pack(fmt, n)
                strings.append((len(data), count, chars, body))
                data += prefix + body
                data += random.randbytes(random.randrange(1, 40)) if k % 3 else b"\0\0"
            name = "planted-%s-%s%s.bin" % (count, chars, "-bytes" if in_bytes else "")
            write(name, bytes(data), strings, in_bytes)

# Counts that count a NUL after the characters, and counts in a type byte: planted the same way,
# but for CBOR's texts, which are planted among the format's other items (a text's type byte is
# a letter: in random bytes, any letter before a text reads as one).
for count, (width, fmt) in COUNTS.items():
    for chars in ("ascii", "utf8"):
        data = bytearray(random.randbytes(200))
        strings = []
        for k in range(120):
            text = words(1 + k % 6)
            if chars == "ascii":
                text = text.encode("ascii", "ignore").decode().strip() or "plain"
            body = text.encode("utf-8")
            n = len(body) + 1
            if width == 1 and n > 255:
                continue
            prefix = uleb128(n) if fmt is None else struct.pack(fmt, n)
            strings.append((len(data), count, chars + ":nul", body))
            data += prefix + body + b"\0"
            data += random.randbytes(random.randrange(1, 40))
        write("planted-%s-%s-nul.bin" % (count, chars), bytes(data), strings)


def cbor_head(n):
    if n < 24:
        return bytes([0x60 + n])
    width = 1 if n < 0x100 else 2 if n < 0x10000 else 4
    return bytes([{1: 0x78, 2: 0x79, 4: 0x7A}[width]]) + n.to_bytes(width, "big")


def cbor_item():
    """An item of CBOR other than a text string, as a file of the format holds between them: an
    integer of any size, a byte string, a float, a simple value, the head of an array or a map."""
    kind = random.randrange(7)
    if kind == 0:
        return cbor2.dumps(random.choice([random.randrange(24), random.randrange(1 << 16),
                                          random.randrange(1 << 40), -random.randrange(1, 1000)]))
    if kind == 1:
        return cbor2.dumps(random.randbytes(random.randrange(1, 30)))
    if kind == 2:
        return cbor2.dumps(random.random() * 1000)
    if kind == 3:
        return cbor2.dumps(random.choice([True, False, None]))
    if kind == 4:
        return bytes([0x80 + random.randrange(1, 24)])
    if kind == 5:
        return bytes([0xA0 + random.randrange(1, 24)])
    return cbor2.dumps(-random.randrange(1, 24))


for count in ("fixstr", "cbor"):
    for chars in ("ascii", "utf8"):
        data = bytearray(random.randbytes(200) if count == "fixstr" else cbor_item())
        strings = []
        for k in range(120):
            text = words(1 + k % (4 if count == "fixstr" else 12))
            if chars == "ascii":
                text = text.encode("ascii", "ignore").decode().strip() or "plain"
            body = text.encode("utf-8")
            if count == "fixstr" and len(body) > 31:
                continue
            prefix = bytes([0xA0 + len(body)]) if count == "fixstr" else cbor_head(len(body))
            strings.append((len(data), count, chars, body))
            data += prefix + body
            if count == "cbor":  # among the other items of a CBOR file, none or some
                data += b"".join(cbor_item() for _ in range(random.randrange(3)))
            else:
                data += random.randbytes(random.randrange(1, 40)) if k % 3 else b"\0\0"
        write("planted-%s-%s.bin" % (count, chars), bytes(data), strings)

# CBOR and BSON of real JSON (CMake's tables of compiler flags) and of a long text, a line to a
# string and the whole text as one.
licence = open("/usr/share/common-licenses/GPL-3", encoding="utf-8").read()
lines = [line.strip() for line in licence.split("\n") if line.strip()]
tables = sorted(glob.glob("/usr/share/cmake-*/Templates/MSBuild/FlagTables/v142_*.json"))[:3]
documents = {"licence": {"lines": lines[:400], "whole": licence[:20000]}}
for path in tables:
    documents[os.path.basename(path)[:-5]] = {"flags": json.load(open(path, encoding="utf-8"))}
for name, document in sorted(documents.items()):
    data = cbor2.dumps(document)
    write(name + ".cbor", data, truth.cbor(data))
    data = bson.encode(document)
    write(name + ".bson", data, truth.bson(data))
