#!/usr/bin/env python3
"""Runs the README's examples: every command of a ```console block (a line starting with "$ ") in a
copy of the project's examples, with the built tool first on PATH, and compares what it prints
(standard output and standard error, as a terminal shows them) with the lines that follow it. The
```python block is the example file it shows, byte for byte.

    readme_examples.py README TOOL_FOLDER PYTHON [MODULE_FOLDER]

Without MODULE_FOLDER (no Python module built), the commands that run python3 are skipped."""

import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile


def blocks(text, kind):
    return re.findall(r"^```" + kind + r"\n(.*?)^```$", text, flags=re.S | re.M)


def main():
    readme = pathlib.Path(sys.argv[1])
    tools, python = sys.argv[2], sys.argv[3]
    module = sys.argv[4] if len(sys.argv) > 4 else ""
    text = readme.read_text()
    project = readme.parent
    failed = passed = 0
    with tempfile.TemporaryDirectory() as work:
        shutil.copytree(project / "examples", pathlib.Path(work) / "examples")
        bin_folder = pathlib.Path(work) / "bin"
        bin_folder.mkdir()
        preload = os.environ.get("HEXNOTE_PYTHON_PRELOAD")
        if preload:
            # A sanitized module: the interpreter is not built with the sanitizers, so their
            # runtimes are loaded first, and its allocations that it never frees are not leaks.
            wrapper = bin_folder / "python3"
            wrapper.write_text(f"#!/bin/sh\nLD_PRELOAD='{preload}' "
                               "ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0 "
                               f"exec '{python}' \"$@\"\n")
            wrapper.chmod(0o755)
        else:
            (bin_folder / "python3").symlink_to(python)
        environment = dict(os.environ, PATH=f"{bin_folder}:{tools}:{os.environ['PATH']}",
                           LC_ALL="C.UTF-8")
        if module:
            environment["PYTHONPATH"] = module
        for block in blocks(text, "console"):
            lines = block.splitlines()
            commands = [k for k, line in enumerate(lines) if line.startswith("$ ")]
            for number, start in enumerate(commands):
                end = commands[number + 1] if number + 1 < len(commands) else len(lines)
                command = lines[start][2:]
                expected = "".join(line + "\n" for line in lines[start + 1:end])
                if "python3" in command and not module:
                    print(f"skipped (no Python module): {command}")
                    continue
                done = subprocess.run(["bash", "-c", "{ " + command + "\n} 2>&1"], cwd=work,
                                      env=environment, capture_output=True, text=True,
                                      stdin=subprocess.DEVNULL)
                # A listing has no line end after its last byte; the README's block does.
                if done.stdout.rstrip("\n") == expected.rstrip("\n"):
                    passed += 1
                else:
                    failed += 1
                    print(f"FAIL: {command}\n--- wanted\n{expected}--- got\n{done.stdout}---")
        for block in blocks(text, "python"):
            shown = (project / "examples" / "names.py").read_text()
            if block == shown:
                passed += 1
            else:
                failed += 1
                print("FAIL: the README's Python example is not examples/names.py")
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
