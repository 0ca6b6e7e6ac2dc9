#!/usr/bin/env bash
# Builds the demo (Release) and runs it in a data folder: the one given, or the
# synthetic sample data set, which is made on first use.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# A data folder or build folder given as a relative path is the user's: it is
# taken from where the script was started, not from the repository's root.
start="$(pwd)"
absolute() {
  case "$1" in
    /*) printf '%s\n' "$1" ;;
    *) printf '%s\n' "$start/$1" ;;
  esac
}
cd "$here"

scripts/install-deps.sh

if [ -n "${ZZ_RUN_BUILD_DIR:-}" ]; then
  build="$(absolute "$ZZ_RUN_BUILD_DIR")"
else
  build="$here/build-release"
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZZ_BUILD_TESTS=OFF -DZZ_BUILD_BENCH=OFF
cmake --build "$build" -j "$(nproc)" --target zuzirura sample-data

data="${1:-}"
if [ -n "$data" ]; then
  data="$(absolute "$data")"
else
  data="$build/sample-data"
  # The music is written last: its presence marks a complete set.
  if [ ! -f "$data/music/do_veziva.mp3" ]; then
    "$build/tools/sample-data/sample-data" "$data"
  fi
fi

cd "$data"
exec "$build/zuzirura"
