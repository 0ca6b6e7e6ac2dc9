#!/usr/bin/env bash
# Builds the demo (Release) and runs it in a data folder: the one given, or the
# synthetic sample data set, which is made on first use.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

scripts/install-deps.sh

build="${ZZ_RUN_BUILD_DIR:-build-release}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZZ_BUILD_TESTS=OFF -DZZ_BUILD_BENCH=OFF
cmake --build "$build" -j "$(nproc)" --target zuzirura sample-data

data="${1:-}"
if [ -z "$data" ]; then
  data="$build/sample-data"
  # The music is written last: its presence marks a complete set.
  if [ ! -f "$data/music/do_veziva.mp3" ]; then
    "$build/tools/sample-data/sample-data" "$data"
  fi
fi

cd "$data"
exec "$here/$build/zuzirura"
