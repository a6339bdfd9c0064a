#!/usr/bin/env bash
# The Python package as people install it: pip builds the module, offline, from a copy of the
# sources into a fresh virtual environment, and the module's tests run against that install.
# Usage: pip_install.sh SOURCE_DIR PYTHON   (HEXNOTE_TOOL and the tests' other variables set)
set -euo pipefail
source=$1
python=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/source"
cp -r "$source/src" "$source/setup.py" "$source/pyproject.toml" "$source/CMakeLists.txt" \
  "$source/README.md" "$work/source/"
# pybind11, setuptools and pytest come from the system's packages: nothing is fetched.
"$python" -m venv --system-site-packages "$work/venv"
"$work/venv/bin/pip" install --quiet --no-build-isolation --no-index "$work/source"
installed=$("$work/venv/bin/python" -c 'import hexnote; print(hexnote.__file__)')
case $installed in
  "$work/venv/"*) ;;
  *) echo "the module imported is not the one installed: $installed"; exit 1 ;;
esac
cd "$work"
"$work/venv/bin/python" -m pytest -q -p no:cacheprovider "$source/tests/python"
