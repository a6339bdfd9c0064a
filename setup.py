"""Builds the Python module `hexnote` for pip: the engine's sources (src/core, src/platform,
src/engine) and its bindings (src/python), compiled as the CMake build compiles them. The version
is the project's, read from CMakeLists.txt."""

import pathlib
import re

from pybind11.setup_helpers import ParallelCompile, Pybind11Extension, build_ext
from setuptools import setup

HERE = pathlib.Path(__file__).resolve().parent
VERSION = re.search(r"project\(hexnote VERSION ([0-9.]+)", (HERE / "CMakeLists.txt").read_text()).group(1)

# The operating system's own sources only: the atomic file of POSIX, not Windows' or the browser's.
OTHER_SYSTEMS = {"atomic_file_none.cpp", "atomic_file_windows.cpp"}
SOURCES = ["src/python/hexnote_python.cpp"] + sorted(
    str(path.relative_to(HERE))
    for layer in ("core", "platform", "engine")
    for path in (HERE / "src" / layer).rglob("*.cpp")
    if path.name not in OTHER_SYSTEMS)

ParallelCompile("HEXNOTE_BUILD_JOBS", default=0).install()  # one compiler a core
# Beside the CMake builds, out of the way of the source tree.
(HERE / "build" / "pip").mkdir(parents=True, exist_ok=True)

setup(
    version=VERSION,
    ext_modules=[
        Pybind11Extension(
            "hexnote",
            SOURCES,
            include_dirs=["src"],
            cxx_std=17,
            define_macros=[("HEXNOTE_VERSION", f'"{VERSION}"')],
            extra_compile_args=["-O3", "-fno-semantic-interposition"],
        )
    ],
    cmdclass={"build_ext": build_ext},
    options={"build": {"build_base": "build/pip"}, "egg_info": {"egg_base": "build/pip"}},
    zip_safe=False,
)
