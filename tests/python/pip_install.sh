#!/usr/bin/env bash
# The Python package as people install it, offline, from a copy of the sources: pip builds and
# installs it into a fresh virtual environment, where the module's tests run against that install;
# and `python3 -m build --wheel` makes a wheel, which installs into another, where they run again.
# Usage: pip_install.sh SOURCE_DIR PYTHON   (HEXNOTE_TOOL and the tests' other variables set)
set -euo pipefail
source=$1
python=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/source"
cp -r "$source/src" "$source/setup.py" "$source/pyproject.toml" "$source/CMakeLists.txt" \
  "$source/README.md" "$work/source/"

# imported VENV: the module that VENV's interpreter imports is the one installed there.
imported() {
  local installed
  installed=$("$1/bin/python" -c 'import hexnote; print(hexnote.__file__)')
  case $installed in
    "$1/"*) ;;
    *) echo "the module imported is not the one installed in $1: $installed"; exit 1 ;;
  esac
}

# pybind11, setuptools and pytest come from the system's packages: nothing is fetched.
"$python" -m venv --system-site-packages "$work/venv"
"$work/venv/bin/pip" install --quiet --no-build-isolation --no-index "$work/source"
imported "$work/venv"
(cd "$work" && "$work/venv/bin/python" -m pytest -q -p no:cacheprovider "$source/tests/python")

if ! "$python" -c 'import build' 2>/dev/null; then
  echo "skipped the wheel: the build module is not installed for $python (Debian: python3-build)"
  exit 0
fi
"$python" -m build --wheel --no-isolation --outdir "$work/dist" "$work/source" >"$work/build.log" 2>&1 ||
  { cat "$work/build.log"; exit 1; }
wheel=$(ls "$work/dist"/hexnote-*.whl)
echo "wheel: $(basename "$wheel")"
"$python" -m venv --system-site-packages "$work/wheel-venv"
"$work/wheel-venv/bin/pip" install --quiet --no-index "$wheel"
imported "$work/wheel-venv"
(cd "$work" && "$work/wheel-venv/bin/python" -m pytest -q -p no:cacheprovider "$source/tests/python")
