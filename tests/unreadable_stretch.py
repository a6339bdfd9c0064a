"""A FUSE file system of one file, dump.txt, with FILE's content, whose bytes from START to END
cannot be read: every read that touches them fails with EIO, as a failing disk or a network file
system's lost server would. Runs in the foreground until unmounted.
Usage: unreadable_stretch.py FILE MOUNTPOINT START END"""
import errno
import stat
import sys

from fusepy import FUSE, FuseOSError, Operations

DATA = open(sys.argv[1], "rb").read()
START, END = int(sys.argv[3]), int(sys.argv[4])


class OneFile(Operations):
    def getattr(self, path, fh=None):
        if path == "/":
            return dict(st_mode=stat.S_IFDIR | 0o755, st_nlink=2)
        if path == "/dump.txt":
            return dict(st_mode=stat.S_IFREG | 0o644, st_nlink=1, st_size=len(DATA))
        raise FuseOSError(errno.ENOENT)

    def readdir(self, path, fh):
        return [".", "..", "dump.txt"]

    def read(self, path, size, offset, fh):
        if offset < END and offset + size > START:
            raise FuseOSError(errno.EIO)
        return DATA[offset:offset + size]


FUSE(OneFile(), sys.argv[2], foreground=True, ro=True)
