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
# seeds the fixture writers make now. Each fuzzer's whole output goes to a log
# in the build folder, printed whole when the fuzzer fails (a sanitizer's stack
# trace is long); crash, leak and timeout inputs go to the build folder too.
echo "== test.sh: fuzz pass, about 90 s (${build}-fuzz)"
CC=clang CXX=clang++ cmake -S . -B "$build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZZ_BUILD_FUZZ=ON -DZZ_SANITIZE=ON -DZZ_BUILD_TESTS=OFF -DZZ_BUILD_BENCH=OFF \
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link
cmake --build "$build-fuzz" -j "$jobs" --target fuzz_rar fuzz_rar20_stream fuzz_ksf fuzz_kmf \
  fuzz_jpeg_images fuzz_avi fuzz_mp3 fuzz_seed_writer
fuzz_build="$(cd "$build-fuzz" && pwd)"
fuzz_logs="$fuzz_build/fuzz-logs"
fuzz_artifacts="$fuzz_build/fuzz-artifacts"
rm -rf "$fuzz_logs" "$fuzz_artifacts"
mkdir -p "$fuzz_logs" "$fuzz_artifacts"
corpus="$(mktemp -d)"
trap 'rm -rf "$corpus"' EXIT
fuzz_options=(-max_len=16384 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
  "-artifact_prefix=$fuzz_artifacts/")
fuzz_failures=()

# run_fuzzer NAME SECONDS ARGUMENTS...: runs fuzz/NAME for SECONDS with the
# common options, its output in $fuzz_logs/NAME.log. A summary line when it
# passes; its whole log, and the name kept for the closing verdict, when it
# fails (a crash, a leak, a timeout or an out-of-memory all exit non-zero).
run_fuzzer() {
  local name="$1" seconds="$2"
  shift 2
  local log="$fuzz_logs/$name.log" status=0
  echo "== test.sh: $name, $seconds s"
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2 \
    "$fuzz_build/fuzz/$name" "$@" -max_total_time="$seconds" "${fuzz_options[@]}" >"$log" 2>&1 || status=$?
  if [ "$status" -eq 0 ]; then
    awk -v name="$name" '
      /^stat::number_of_executed_units:/ { runs = $2 }
      /^stat::average_exec_per_sec:/ { rate = $2 }
      /^stat::new_units_added:/ { added = $2 }
      /^stat::peak_rss_mb:/ { rss = $2 }
      END { printf "%s: %s inputs, %s a second, %s new, peak %s MB\n", name, runs, rate, added, rss }' "$log"
  else
    echo "== test.sh: $name FAILED (exit $status); its whole log ($log):"
    cat "$log"
    echo "== test.sh: end of the $name log; the input that failed, if any, is in $fuzz_artifacts"
    fuzz_failures+=("$name")
  fi
}

mkdir -p "$corpus/archives" "$corpus/streams"
seeds=("$here/fuzz/corpus_rar")
if [ -d "$here/../shared/fixtures/rar" ]; then seeds+=("$here/../shared/fixtures/rar"); fi
run_fuzzer fuzz_rar 40 "$corpus/archives" "${seeds[@]}"
run_fuzzer fuzz_rar20_stream 20 "$corpus/streams" "$here/fuzz/corpus_rar20"
"$fuzz_build/fuzz/fuzz_seed_writer" "$corpus/seeds"
# The scene harness draws with the GL driver, whose allocations make libFuzzer's
# check after every input both useless and slow; leaks are found at exit.
for reader in ksf:ksf:-detect_leaks=0 kmf:kmf jpeg_images:jpeg avi:avi mp3:mp3; do
  IFS=: read -r harness seed_dir extra <<<"$reader"
  mkdir -p "$corpus/$harness"
  run_fuzzer "fuzz_$harness" 6 "$corpus/$harness" "$corpus/seeds/$seed_dir" -close_fd_mask=1 ${extra:+"$extra"}
done
if [ "${#fuzz_failures[@]}" -ne 0 ]; then
  echo "== test.sh: fuzz pass FAILED: ${fuzz_failures[*]} (logs in $fuzz_logs)"
  exit 1
fi
echo "== test.sh: fuzz passes clean (logs in $fuzz_logs)"
