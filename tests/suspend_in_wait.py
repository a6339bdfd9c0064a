#!/usr/bin/env python3
"""Ctrl-Z while the tool waits for a key after an error, on a pseudo-terminal under a shell with
job control: while the job is stopped the terminal is as it was (canonical, echoing), after `fg`
the wait has its own settings back, and a key ends it with the terminal as it was.

Usage: suspend_in_wait.py HEXNOTE   (in a folder without missing.txt); exit status 0 when it held.
"""
import fcntl
import os
import select
import sys
import termios
import time

tool = sys.argv[1]
master, slave = os.openpty()
pid = os.fork()
if pid == 0:
    os.setsid()
    fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
    for fd in (0, 1, 2):
        os.dup2(slave, fd)
    os.close(master)
    os.close(slave)
    os.execvp("bash", ["bash", "-c", 'set -m; "$0" missing.txt; read -r line; fg; echo "status $?"', tool])

seen = b""


def read_until(token, timeout=10.0):
    global seen
    end = time.time() + timeout
    while token not in seen and time.time() < end:
        ready, _, _ = select.select([master], [], [], 0.1)
        if ready:
            try:
                seen += os.read(master, 4096)
            except OSError:
                break
    return token in seen


def canonical():
    return bool(termios.tcgetattr(slave)[3] & termios.ICANON)


def settle(want, timeout=5.0):
    end = time.time() + timeout
    while canonical() != want and time.time() < end:
        time.sleep(0.05)
    return canonical() == want


failures = []
if not read_until(b"Press any key"):
    failures.append("the tool never waited for a key")
elif not settle(False):
    failures.append("waiting: the terminal is not raw")
else:
    os.write(master, b"\x1a")  # Ctrl-Z
    if not read_until(b"Stopped") or not settle(True):
        failures.append("stopped: the terminal was not restored")
    os.write(master, b"go\n")  # the shell's read, then fg
    if not settle(False):
        failures.append("continued: the wait's settings were not set again")
    time.sleep(0.2)
    os.write(master, b"x")
    if not read_until(b"status 1"):
        failures.append("a key did not end the wait")
    elif not settle(True):
        failures.append("after the wait: the terminal was not restored")
os.waitpid(pid, 0)
for failure in failures:
    print("FAIL: Ctrl-Z in the key wait:", failure)
sys.exit(1 if failures else 0)
