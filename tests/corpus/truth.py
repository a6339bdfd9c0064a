"""The strings each format stores, where it stores them, as the format's own rules give them.

Each reader takes a file's bytes and yields (offset, count shape, characters shape, string bytes):
the offset of the count's first byte, how the count is stored (u8, u16le, u16be, u32le, u32be,
uleb128), what the characters are (ascii, utf8, utf16le, utf16be) and the bytes of the characters.
A string is a true one for every shape of its count that can hold its bytes (see holds())."""

import struct


TEXT_SPACE = (0x09, 0x0A, 0x0D)  # TAB, LF and CR: the controls text holds


def holds(chars, data):
    """Whether a shape's characters can hold these bytes, as hexnote's search takes them: no
    control character but TAB, LF and CR, UTF-8 well formed and shortest, UTF-16 units of
    printable ASCII, TAB, LF and CR."""
    if chars == "ascii":
        return all(0x20 <= b <= 0x7E or b in TEXT_SPACE for b in data)
    if chars == "utf8":
        try:
            text = data.decode("utf-8", errors="strict")
        except UnicodeDecodeError:
            return False
        return all((ord(c) >= 0x20 or ord(c) in TEXT_SPACE) and not 0x7F <= ord(c) <= 0x9F and
                   not 0xD800 <= ord(c) <= 0xDFFF for c in text)
    if chars in ("utf16le", "utf16be"):
        if len(data) % 2:
            return False
        order = "<" if chars == "utf16le" else ">"
        units = struct.unpack(order + "%dH" % (len(data) // 2), data)
        return all(0x20 <= u <= 0x7E or u in TEXT_SPACE for u in units)
    raise ValueError(chars)


def text_of(chars, data):
    return data.decode("utf-16le" if chars == "utf16le" else "utf-16be" if chars == "utf16be"
                       else "utf-8")


# Java class files: the constant pool's Utf8 entries, a 2-byte big-endian count of bytes of
# (modified) UTF-8.
def java_class(data):
    assert data[:4] == b"\xca\xfe\xba\xbe"
    count = struct.unpack_from(">H", data, 8)[0]
    at = 10
    index = 1
    sizes = {3: 4, 4: 4, 5: 8, 6: 8, 7: 2, 8: 2, 9: 4, 10: 4, 11: 4, 12: 4, 15: 3, 16: 2, 17: 4,
             18: 4, 19: 2, 20: 2}
    while index < count:
        tag = data[at]
        if tag == 1:
            length = struct.unpack_from(">H", data, at + 1)[0]
            yield at + 1, "u16be", "utf8", data[at + 3:at + 3 + length]
            at += 3 + length
        else:
            at += 1 + sizes[tag]
        index += 2 if tag in (5, 6) else 1


# Python's marshal format (3.11), as in a .pyc after its 16-byte header: short ASCII strings behind
# a 1-byte count, ASCII and UTF-8 strings and bytes behind a 4-byte little-endian count.
def pyc(data):
    found = []

    def u32(at):
        return struct.unpack_from("<I", data, at)[0]

    def obj(at):
        kind = data[at] & 0x7F
        at += 1
        c = chr(kind)
        if c in "0NFTS.":
            return at
        if c == "i":
            return at + 4
        if c == "l":
            n = struct.unpack_from("<i", data, at)[0]
            return at + 4 + 2 * abs(n)
        if c == "g":
            return at + 8
        if c == "y":
            return at + 16
        if c in "fx":
            return at + 1 + data[at]
        if c == "s":  # bytes, behind the same count: a string where they are all printable
            n = u32(at)
            found.append((at, "u32le", "ascii", data[at + 4:at + 4 + n]))
            return at + 4 + n
        if c in "ut":
            n = u32(at)
            found.append((at, "u32le", "utf8", data[at + 4:at + 4 + n]))
            return at + 4 + n
        if c in "aA":
            n = u32(at)
            found.append((at, "u32le", "ascii", data[at + 4:at + 4 + n]))
            return at + 4 + n
        if c in "zZ":
            n = data[at]
            found.append((at, "u8", "ascii", data[at + 1:at + 1 + n]))
            return at + 1 + n
        if c in "([<>":
            n = u32(at)
            at += 4
            for _ in range(n):
                at = obj(at)
            return at
        if c == ")":
            n = data[at]
            at += 1
            for _ in range(n):
                at = obj(at)
            return at
        if c == "{":
            while data[at] != ord("0"):
                at = obj(obj(at))
            return at + 1
        if c == "r":
            return at + 4
        if c == "c":
            at += 5 * 4
            for _ in range(8):  # code, consts, names, localsplusnames, localspluskinds, filename,
                at = obj(at)    # name, qualname
            at += 4             # firstlineno
            return obj(obj(at))  # linetable, exceptiontable
        raise ValueError("marshal type %r at %d" % (c, at - 1))

    obj(16)
    return found


# Pickles: SHORT_BINUNICODE (a 1-byte count of UTF-8 bytes) and BINUNICODE (a 4-byte
# little-endian count), as pickletools reads them.
def pickle_file(data):
    import pickletools
    for opcode, argument, position in pickletools.genops(data):
        if opcode.name == "SHORT_BINUNICODE":
            yield position + 1, "u8", "utf8", argument.encode("utf-8", "surrogatepass")
        elif opcode.name == "BINUNICODE":
            yield position + 1, "u32le", "utf8", argument.encode("utf-8", "surrogatepass")


# MessagePack: str8, str16 and str32 (a 1-, 2- or 4-byte big-endian count of UTF-8 bytes), and
# fixstr, whose count is in its type byte.
def messagepack(data):
    found = []

    def item(at):
        t = data[at]
        if t <= 0x7F or t >= 0xE0 or t in (0xC0, 0xC2, 0xC3):
            return at + 1
        if 0xA0 <= t <= 0xBF:
            found.append((at, "fixstr", "utf8", data[at + 1:at + 1 + (t & 0x1F)]))
            return at + 1 + (t & 0x1F)
        if 0x90 <= t <= 0x9F:
            at += 1
            for _ in range(t & 0x0F):
                at = item(at)
            return at
        if 0x80 <= t <= 0x8F:
            at += 1
            for _ in range(2 * (t & 0x0F)):
                at = item(at)
            return at
        if t in (0xD9, 0xDA, 0xDB):
            width = {0xD9: 1, 0xDA: 2, 0xDB: 4}[t]
            n = int.from_bytes(data[at + 1:at + 1 + width], "big")
            shape = {1: "u8", 2: "u16be", 4: "u32be"}[width]
            found.append((at + 1, shape, "utf8", data[at + 1 + width:at + 1 + width + n]))
            return at + 1 + width + n
        if t in (0xC4, 0xC5, 0xC6):
            width = {0xC4: 1, 0xC5: 2, 0xC6: 4}[t]
            return at + 1 + width + int.from_bytes(data[at + 1:at + 1 + width], "big")
        if t in (0xCC, 0xD0):
            return at + 2
        if t in (0xCD, 0xD1):
            return at + 3
        if t in (0xCA, 0xCE, 0xD2):
            return at + 5
        if t in (0xCB, 0xCF, 0xD3):
            return at + 9
        if t in (0xDC, 0xDD, 0xDE, 0xDF):
            width = 2 if t in (0xDC, 0xDE) else 4
            n = int.from_bytes(data[at + 1:at + 1 + width], "big")
            at += 1 + width
            for _ in range(n * (2 if t in (0xDE, 0xDF) else 1)):
                at = item(at)
            return at
        raise ValueError("msgpack type %#x at %d" % (t, at))

    at = 0
    while at < len(data):
        at = item(at)
    return found


# CBOR (RFC 8949): text strings, major type 3, whose count is in the head byte or the 1, 2 or 4
# bytes after it; the rest of the items walked over as the format defines them.
def cbor(data):
    found = []

    def head(at):
        major, info = data[at] >> 5, data[at] & 0x1F
        if info < 24:
            return major, info, at + 1
        width = {24: 1, 25: 2, 26: 4, 27: 8}[info]
        return major, int.from_bytes(data[at + 1:at + 1 + width], "big"), at + 1 + width

    def item(at):
        start = at
        major, value, at = head(at)
        if major in (0, 1, 7):
            return at
        if major == 2:
            return at + value
        if major == 3:
            found.append((start, "cbor", "utf8", data[at:at + value]))
            return at + value
        if major == 6:
            return item(at)
        for _ in range(value * (2 if major == 5 else 1)):
            at = item(at)
        return at

    at = 0
    while at < len(data):
        at = item(at)
    return found


# BSON: a document's string values (type 0x02) keep a 4-byte little-endian count of the UTF-8
# bytes and the NUL after them; names are NUL-terminated, with no count.
def bson(data):
    found = []
    sizes = {0x01: 8, 0x07: 12, 0x08: 1, 0x09: 8, 0x0A: 0, 0x10: 4, 0x11: 8, 0x12: 8, 0x13: 16,
             0xFF: 0, 0x7F: 0}

    def document(at):
        end = at + int.from_bytes(data[at:at + 4], "little")
        at += 4
        while data[at] != 0:
            kind = data[at]
            at = data.index(b"\0", at + 1) + 1
            if kind == 0x02:
                n = int.from_bytes(data[at:at + 4], "little")
                found.append((at, "u32le", "utf8:nul", data[at + 4:at + 4 + n - 1]))
                at += 4 + n
            elif kind in (0x03, 0x04):
                at = document(at)
            elif kind == 0x05:
                at += 5 + int.from_bytes(data[at:at + 4], "little")
            else:
                at += sizes[kind]
        return end

    at = 0
    while at < len(data):
        at = document(at)
    return found


def _varint(data, at):
    value = shift = 0
    while True:
        b = data[at]
        value |= (b & 0x7F) << shift
        at += 1
        if b < 0x80:
            return value, at
        shift += 7


# Serialized protobuf messages: every string field, behind its varint count of UTF-8 bytes, found
# by walking the wire format with the message's descriptor.
def protobuf(data, descriptor):
    from google.protobuf.descriptor import FieldDescriptor
    found = []

    def message(at, end, kind):
        while at < end:
            key, at = _varint(data, at)
            number, wire = key >> 3, key & 7
            field = kind.fields_by_number.get(number)
            if wire == 0:
                _, at = _varint(data, at)
            elif wire == 1:
                at += 8
            elif wire == 5:
                at += 4
            elif wire == 2:
                start = at
                n, at = _varint(data, at)
                if field is not None and field.type == FieldDescriptor.TYPE_STRING:
                    found.append((start, "uleb128", "utf8", data[at:at + n]))
                elif field is not None and field.type == FieldDescriptor.TYPE_MESSAGE:
                    message(at, at + n, field.message_type)
                at += n
            else:
                raise ValueError("wire type %d" % wire)

    message(0, len(data), descriptor)
    return found


# Windows programs: the string tables of their resources and, with `names`, the names their
# resources have (types and entries named rather than numbered), each string behind a 2-byte
# little-endian count of UTF-16LE units.
def pe_strings(data, names=True):
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    assert data[pe:pe + 4] == b"PE\0\0"
    sections = struct.unpack_from("<H", data, pe + 6)[0]
    optional = struct.unpack_from("<H", data, pe + 20)[0]
    magic = struct.unpack_from("<H", data, pe + 24)[0]
    directories = pe + 24 + (112 if magic == 0x20B else 96)
    resource_rva = struct.unpack_from("<I", data, directories + 2 * 8)[0]
    table = pe + 24 + optional
    mapping = []
    for k in range(sections):
        at = table + 40 * k
        size, rva, raw_size, raw = struct.unpack_from("<IIII", data, at + 8)
        mapping.append((rva, max(size, raw_size), raw))

    def offset_of(rva):
        for start, size, raw in mapping:
            if start <= rva < start + size:
                return raw + rva - start
        raise ValueError(rva)

    base = offset_of(resource_rva)
    found = []
    named_at = set()

    def directory(at, depth, kind):
        named_here, numbered = struct.unpack_from("<HH", data, at + 12)
        for k in range(named_here + numbered):
            name, target = struct.unpack_from("<II", data, at + 16 + 8 * k)
            if names and name & 0x80000000:  # a name of its own
                where = base + (name & 0x7FFFFFFF)
                if where not in named_at:
                    named_at.add(where)
                    n = struct.unpack_from("<H", data, where)[0]
                    if n:
                        found.append((where, "u16le", "utf16le", data[where + 2:where + 2 + 2 * n]))
            this = kind if depth > 0 else name
            if target & 0x80000000:
                directory(base + (target & 0x7FFFFFFF), depth + 1, this)
            elif this == 6:  # RT_STRING: sixteen strings
                rva, size = struct.unpack_from("<II", data, base + target)
                at2 = offset_of(rva)
                end = at2 + size
                for _ in range(16):
                    if at2 + 2 > end:
                        break
                    n = struct.unpack_from("<H", data, at2)[0]
                    if n:
                        found.append((at2, "u16le", "utf16le", data[at2 + 2:at2 + 2 + 2 * n]))
                    at2 += 2 + 2 * n

    directory(base, 0, None)
    return sorted(found)
