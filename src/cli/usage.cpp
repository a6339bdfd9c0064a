/*
 * Holds the fixed texts that main() streams to standard output for --help and --version, each
 * followed by exit status 0. Both are built at compile time from string literals, so printing them
 * needs no formatting and no file to be read. The version text takes its middle part from a macro
 * the build may set, with a fallback here. A const pointer at namespace scope is private to its
 * source file unless an earlier declaration makes it extern, so the header has to be included
 * before the definitions for main.cpp to link against them.
 */
#include "cli/usage.h"

#ifndef HEXNOTE_VERSION
// Used only when the build sets no HEXNOTE_VERSION; the guard lets a value from the compiler's
// command line win without a redefinition. Such a value must be a string literal, quotes included,
// because it is joined to the literals around it in kVersionText: a bare 1.2 would not compile
// there.
#define HEXNOTE_VERSION "unknown"
#endif

namespace hexnote {

const char* const kUsageText =
    R"(Usage: hexnote [--loose] FILE
       hexnote              (asks "Filename: " and reads one word)
       hexnote --stdout [--loose|--binary] [FILE|-]
       hexnote --check [--loose] [FILE|-]...
       hexnote --strings[=MIN] [--shape=LIST] [--json] [--min-score=N]
                         [--loose|--binary] [FILE|-]

Rewrites FILE, a text hex dump, in place as a normalised listing: every byte as
"0xNN, ", bytes grouped into runs, and after the count of each length-prefixed
string a comment showing it (8-bit characters behind a 2-byte little-endian
count, or UTF-16LE behind a 4-byte count, printable ASCII). Run again on its
own listing, it changes nothing. The listing replaces the whole file, its '#'
comments included: use --stdout to look first. The file is replaced safely:
if anything fails, or another program changes it meanwhile, it stays as it was.

Input: pairs of hex digits, with or without 0x, apart by commas, blanks or line
breaks; '#' starts a comment to the end of its line. The dumps of xxd (-c, -g,
-u, -s, -e), hexdump (-C, -x), od (-A x|d|o|n, -t x1, x1z, x2), xxd -i FILE,
tshark -x and tcpdump -x/-xx/-X/-XX, and any dump whose lines start with an
offset, are read as the bytes they show; blank and '#' lines may stand anywhere
in them. A dump with offsets that cannot be read so is refused, with its line
and what was expected there, never read as if its offsets were bytes; --loose
reads any text by the pairs alone.

--stdout writes the listing to standard output; --check tells whether a run
would change each FILE (status 0 none would, 1 one would, 2 one cannot be
read); --strings lists each string of at least MIN characters (default 4):
its offset, its shape, its count and its characters, apart by tabs:
  0x00000002	narrow	5	hello
  0x00000009	wide	3	abc
With --json, they are JSON Lines for programs: a first line that says what was
read and searched ({"input":"dump","layout":"xxd",...}), then one object for
each string, {"offset":2,"shape":"narrow","count":5,"score":89,"reasons":[...],
"text":"hello"}: its score, 0 to 100, says how likely it is a string the data
keeps (other strings right beside it, text that reads as names or words), and
its reasons what supports it (+) and weakens it (-). --min-score=N lists only
the strings that score N or more.
When there is none, standard error says what was searched. These leave FILE
as it is and read standard input for "-" or no FILE. A file whose first 64 KiB
hold a NUL byte is binary: --stdout and --strings read its bytes (--binary
reads any file so); in place and --check refuse it.

--shape=LIST searches the string shapes formats use, each COUNT:CHARS, apart
by commas, or "all": COUNT is u8, u16le, u16be, u32le, u32be or uleb128 (a
varint), or fixstr or cbor (a count in a type byte); CHARS is ascii, utf8,
utf16le or utf16be, with ":bytes" after utf16 when the count counts bytes and
":nul" after ascii or utf8 when it counts a NUL after them. The default is
narrow,wide (the two above). Where shapes read the same bytes as a string, it
is one line, under the first listed; a string inside another of another shape
gives way to it. TAB, LF, CR, the backslash, and what turns text around or
shows as nothing are written \t, \n, \r, \\ and \u202e.

A format's name, in LIST, stands for the shapes that format keeps strings in:
  java, nbt         u16be:utf8 (class files, writeUTF; Java-edition NBT)
  nbt-le            u16le:utf8 (Bedrock-edition NBT)
  msgpack           fixstr:utf8,u8:utf8,u16be:utf8,u32be:utf8
  cbor              cbor:utf8
  bson              u32le:utf8:nul
  pyc               u8:ascii,u32le:ascii,u32le:utf8
  pickle            u8:utf8,u32le:utf8
  protobuf, dotnet  uleb128:utf8 (protobuf; .NET BinaryWriter)
  pascal, dns       u8:ascii (Pascal and Delphi short strings; DNS labels)
  tls               u16be:ascii
  ssh               u32be:utf8
  psd               u32be:utf16be
  bstr              u32le:utf16le:bytes (COM)
  pe                u16le:utf16le (string tables of Windows programs)

--shape=auto finds the format by itself, from the first 8 MiB of bytes: each
of java, nbt, nbt-le, msgpack, cbor, bson, pyc, pickle, protobuf and pe is
credited with the strings of its shapes that score 60 or more right behind
what the format puts before a count (a tag, the end of a key), and the strings
of the one credited most are listed; none are where no format has more than
chance gives in as many bytes (programs, images, compressed or random data).
Standard error says which it chose and why; --json's first line names it
("format":"java", or null). auto stands alone, not in a list.

Messages go to standard error as "hexnote: FILE: reason"; a reader that goes
away (| head) ends the run quietly. In place, a run or a check that lasts more
than a second shows its progress on a terminal. Other arguments are joined
into one file name; a file named --help is reached as ./--help.

Exit status: 0 when done; 1 when the file could not be opened, read or
written, is binary, is a dump that cannot be read, or was changed by another
program while it was read; 2 for a wrong option.
)";

// Adjacent literals are joined by the compiler: with the fallback this is "hexnote unknown" and a
// line feed. The space before the macro name is needed, since a name touching the closing quote
// would be read as a literal suffix and not expanded. The line feed belongs here because main()
// adds none.
const char* const kVersionText = "hexnote " HEXNOTE_VERSION "\n";

}  // namespace hexnote
