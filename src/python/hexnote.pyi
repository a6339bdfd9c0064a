"""Finds the length-prefixed strings in binary data, exactly, and writes the normalised listing of
a text hex dump, as the hexnote command does."""

import array
import mmap
import os
from typing import BinaryIO, Iterator, NamedTuple, Optional, Sequence, TextIO, Union

__version__: str
# The formats' presets: each name, which `shape` takes as it takes a shape's, and its shapes.
PRESETS: dict[str, tuple[str, ...]]

# An object with the buffer protocol: binary data; str: the text of a dump (one line that names a
# file is refused); os.PathLike: a file, read as the command reads it.
Source = Union[bytes, bytearray, memoryview, "mmap.mmap", "array.array[int]", str, "os.PathLike[str]",
               "os.PathLike[bytes]"]
Path = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]

class _StringFields(NamedTuple):
    offset: int
    shape: str
    count: int
    text: str

class String(_StringFields):
    """A string found: the offset of its count among the bytes (as the dump counts them), the name
    of its shape, its count as stored, and its text; beside the four fields, how likely the data
    really keeps it (0 to 100; None for a String made by hand) and why ("+after a string",
    "-short", ...)."""

    score: Optional[int]
    reasons: tuple[str, ...]

class ShapeChoice(NamedTuple):
    """The format whose shapes a dump's strings are kept in, as shape="auto" chooses it: the
    preset's name (None when none was chosen), its shapes (none then), and why, in a sentence."""

    format: Optional[str]
    shapes: tuple[str, ...]
    why: str

class StringIterator(Iterator[String]):
    """The strings of a dump, found as they are asked for."""

    def __iter__(self) -> "StringIterator": ...
    def __next__(self) -> String: ...
    def close(self) -> None:
        """Stops the search; the iteration ends. Dropping the iterator does the same."""
    def __enter__(self) -> "StringIterator": ...
    def __exit__(self, *exc: object) -> bool:
        """Stops the search, as close() does."""

class Error(Exception):
    """A dump could not be read or written, for a reason the system did not give."""

class NotADump(Error):
    """Text was expected, and binary data came: a NUL byte in the first 64 KiB."""

class LayoutError(Error):
    """A dump carries offsets but cannot be read as the bytes they show."""

    line: int  # the line that does not fit, from 1; 0 when no one line is at fault
    reason: str  # what was expected there

class FileChanged(Error):
    """Another program changed the file while it was being read; it is left as it is now."""

def strings(
    source: Source,
    *,
    min: int = 4,
    shape: Union[str, Sequence[str]] = ("narrow", "wide"),
    min_score: int = 0,
) -> StringIterator:
    """Yields a String for every string in `source` of at least `min` characters that scores at
    least `min_score`, in the order of their offsets, lazily; `shape` names shapes, formats'
    presets (PRESETS) or "all", or is "auto" (alone) for the format's the strings are found in."""

def choose_shapes(source: Source, *, min: int = 4) -> ShapeChoice:
    """The format whose shapes the strings of `source` are kept in, from its first 8 MiB of bytes,
    as shape="auto" chooses it; format None where no format's strings are found."""

def listing(source: Source) -> str:
    """Returns the listing of `source`, as `hexnote --stdout` writes it."""

def write_listing(source: Source, file: Union[BinaryIO, TextIO]) -> None:
    """Writes the listing of `source` to `file`, a block at a time, in bounded memory."""

def check(path: Path) -> bool:
    """True when the dump file at `path` is its own listing already; as `hexnote --check`."""

def annotate(path: Path) -> None:
    """Rewrites the dump file at `path` in place as its listing, as the hexnote command does."""
