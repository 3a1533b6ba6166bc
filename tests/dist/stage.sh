#!/usr/bin/env bash
# Installs a build into a fresh DESTDIR with the prefix a package uses.
# Usage: stage.sh CMAKE BUILD_DIR DESTDIR
set -euo pipefail
cmake="$1" build="$2" dest="$3"
rm -rf "$dest"
DESTDIR="$dest" "$cmake" --install "$build" --prefix /usr >/dev/null
