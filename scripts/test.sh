#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite,
# the end-to-end tests under Xvfb included.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

scripts/install-deps.sh

jobs="$(nproc)"
build="${ZZ_BUILD_DIR:-build}"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 900
# The whole-show check's figures per stretch; its contact sheet lies beside them.
if [ -f "$build/tests/show/show-figures.txt" ]; then
  echo "== test.sh: the whole show, per 15 s (contact sheet: $build/tests/show/show-contact-sheet.png)"
  cat "$build/tests/show/show-figures.txt"
fi

# Archive reader under AddressSanitizer and UndefinedBehaviorSanitizer: a
# separate build of the resources suite, running the archive and stream tests.
echo "== test.sh: archive tests under ASan + UBSan (${build}-asan)"
cmake -S . -B "$build-asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZZ_SANITIZE=ON -DZZ_BUILD_BENCH=OFF
cmake --build "$build-asan" -j "$jobs" --target test_resources
(
  cd "$build-asan/tests/resources"
  export ZZ_FIXTURES="$here/../shared/fixtures" ZZ_SOURCE_DIR="$here"
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  ./test_resources --gtest_filter='Rar*:DataArchive*:MemoryStream*'
)

# A short, bounded fuzz pass over the archive reader (clang, libFuzzer, with
# the sanitizers): 40 s on whole archives, seeded from the writer-made seeds and
# the real archives, and 20 s on the RAR 2.0 bit stream alone.
echo "== test.sh: fuzzing the archive reader for 60 s (${build}-fuzz)"
CC=clang CXX=clang++ cmake -S . -B "$build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZZ_BUILD_FUZZ=ON -DZZ_SANITIZE=ON -DZZ_BUILD_TESTS=OFF -DZZ_BUILD_BENCH=OFF \
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link
cmake --build "$build-fuzz" -j "$jobs" --target fuzz_rar fuzz_rar20_stream
corpus="$(mktemp -d)"
trap 'rm -rf "$corpus"' EXIT
fuzz_options=(-max_len=16384 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1)
echo "== test.sh: fuzz_rar, 40 s"
mkdir -p "$corpus/archives" "$corpus/streams"
seeds=("$here/fuzz/corpus_rar")
if [ -d "$here/../shared/fixtures/rar" ]; then seeds+=("$here/../shared/fixtures/rar"); fi
"$build-fuzz/fuzz/fuzz_rar" "$corpus/archives" "${seeds[@]}" \
  -max_total_time=40 "${fuzz_options[@]}" 2>&1 | tail -n 20
echo "== test.sh: fuzz_rar20_stream, 20 s"
"$build-fuzz/fuzz/fuzz_rar20_stream" "$corpus/streams" "$here/fuzz/corpus_rar20" \
  -max_total_time=20 "${fuzz_options[@]}" 2>&1 | tail -n 20
echo "== test.sh: fuzz passes clean"
