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

# The whole suite again, the end-to-end test included, built with
# AddressSanitizer and UndefinedBehaviorSanitizer, leak checking on. The build
# sets the sanitizer options and the third-party leak suppressions
# (cmake/sanitizer/lsan.supp) on every test. About 2 minutes of tests on 8
# cores, plus the separate build.
echo "== test.sh: whole suite under ASan + UBSan (${build}-asan)"
cmake -S . -B "$build-asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZZ_SANITIZE=ON -DZZ_BUILD_BENCH=OFF
cmake --build "$build-asan" -j "$jobs"
ctest --test-dir "$build-asan" --output-on-failure -j "$jobs" --timeout 900

# A short, bounded fuzz pass (clang, libFuzzer, with the sanitizers): 40 s on
# whole archives, seeded from the writer-made seeds and the real archives, 20 s
# on the RAR 2.0 bit stream alone, and a few seconds on each other reader from
# seeds the fixture writers make now.
echo "== test.sh: fuzz pass, about 90 s (${build}-fuzz)"
CC=clang CXX=clang++ cmake -S . -B "$build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZZ_BUILD_FUZZ=ON -DZZ_SANITIZE=ON -DZZ_BUILD_TESTS=OFF -DZZ_BUILD_BENCH=OFF \
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link
cmake --build "$build-fuzz" -j "$jobs" --target fuzz_rar fuzz_rar20_stream fuzz_ksf fuzz_kmf \
  fuzz_jpeg_images fuzz_avi fuzz_mp3 fuzz_seed_writer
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
"$build-fuzz/fuzz/fuzz_seed_writer" "$corpus/seeds"
for reader in ksf:ksf kmf:kmf jpeg_images:jpeg avi:avi mp3:mp3; do
  harness="${reader%%:*}" seed_dir="${reader##*:}"
  echo "== test.sh: fuzz_$harness, 6 s"
  mkdir -p "$corpus/$harness"
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2 \
    "$build-fuzz/fuzz/fuzz_$harness" "$corpus/$harness" "$corpus/seeds/$seed_dir" \
    -max_total_time=6 -close_fd_mask=1 "${fuzz_options[@]}" 2>&1 | tail -n 12
done
echo "== test.sh: fuzz passes clean"
