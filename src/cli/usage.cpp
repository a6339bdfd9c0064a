#include "cli/usage.h"

#ifndef HEXNOTE_VERSION
#define HEXNOTE_VERSION "unknown"
#endif

namespace hexnote {

const char* const kUsageText =
    R"(Usage: hexnote FILE
       hexnote              (asks "Filename: " and reads one word)
       hexnote --stdout [FILE|-]
       hexnote --check [FILE|-]...
       hexnote --strings[=MIN] [FILE|-]

Rewrites FILE, a text hex dump, in place as a normalised listing: every byte as
"0xNN, ", bytes grouped into runs, and after the count of each length-prefixed
string a comment showing it. Strings are 8-bit characters behind a 2-byte
little-endian count, or UTF-16LE behind a 4-byte count, all printable ASCII.
Run again on its own listing, it changes nothing. The listing replaces the
whole file, its own '#' comments included: use --stdout to look first.

Input: pairs of hex digits in any layout, with or without 0x, separated by
commas, blanks or line breaks; '#' starts a comment that runs to the end of its
line. A pair never spans two lines. The output of xxd, hexdump -C,
od -A x -t x1z, od -A x -t x1 and xxd -i FILE is read as the bytes it shows
when every line fits exactly. A file whose first 64 KiB hold a NUL byte is
binary data, not a text hex dump, and is refused (dump it with xxd first).

The file is replaced safely: the listing goes to a new file beside it, which
is renamed over the file only once it is complete and on disk, and only if no
other program changed the file meanwhile. If anything fails, the file stays
as it was.

Example:
  $ cat dump.txt
  05 00 68 65 6c 6c 6f
  $ hexnote dump.txt
  $ cat dump.txt
  0x05, 0x00,  # String[5]: "hello"
  0x68, 0x65, 0x6c, 0x6c, 0x6f,

--stdout writes the listing of one FILE to standard output and leaves it as
it is. --check rewrites nothing and tells, for each FILE, whether a run would
change it (status 0 when none would, 1 when one would, 2 when one cannot be
read). With "-" or no FILE, both read the dump from standard input. In these
modes messages go to standard error as "hexnote: FILE: reason", and a reader
that goes away (| head) ends the run quietly. They are options only as the
first argument.

--strings lists every string found with at least MIN characters (default 4),
one line each, and leaves FILE as it is: the offset of its count among the
dump's bytes, its kind (narrow or wide), its count and its characters,
separated by tabs:
  0x00000002	narrow	5	hello
  0x00000009	wide	3	abc

On a terminal, a run in place or a check that lasts more than a second shows
its progress on standard error, and erases it at the end.

Otherwise all arguments are joined into one file name; a file named --help is
reached as ./--help.

Exit status: 0 when the file was rewritten; 1 when it could not be opened,
read or written, is binary data, or was changed by another program while it
was read.
)";

const char* const kVersionText = "hexnote " HEXNOTE_VERSION "\n";

}  // namespace hexnote
