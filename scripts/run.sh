#!/usr/bin/env bash
# Builds the demo (Release) and runs it in a data folder: the one given, or the
# synthetic sample data set, which is made on first use.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

scripts/install-deps.sh

build="${ZZ_RUN_BUILD_DIR:-build-release}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZZ_BUILD_BENCH=OFF
cmake --build "$build" -j "$(nproc)"

data="${1:-}"
if [ -z "$data" ]; then
  data="$build/sample-data"
  if [ ! -f "$data/scenes.dat" ]; then
    if [ -x "$build/tools/sample-data/sample-data" ]; then
      "$build/tools/sample-data/sample-data" "$data"
    else
      echo "run.sh: the sample data tool is not built yet: running without data" >&2
      mkdir -p "$data"
    fi
  fi
fi

cd "$data"
exec "$here/$build/zuzirura"
