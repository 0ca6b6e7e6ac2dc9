#!/usr/bin/env bash
# scripts/run.sh over a copy of itself whose package installer does nothing and
# whose cmake only lays down a stand-in program and sample-data writer: the
# program must be started from the build folder chosen, in the data folder
# chosen, relative paths taken from where the user stands.
set -euo pipefail
run_sh="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

repo="$work/repo"
mkdir -p "$repo/scripts" "$work/bin"
cp "$run_sh" "$repo/scripts/run.sh"
printf '#!/bin/sh\nexit 0\n' >"$repo/scripts/install-deps.sh"
chmod +x "$repo/scripts/install-deps.sh" "$repo/scripts/run.sh"

# cmake: configuring does nothing; building writes the two targets. The
# program reports which binary ran, and where.
cat >"$work/bin/cmake" <<'STUB'
#!/usr/bin/env bash
set -eu
if [ "$1" = "--build" ]; then
  mkdir -p "$2/tools/sample-data"
  printf '#!/bin/sh\necho "program=$0"\necho "data=$(pwd)"\n' >"$2/zuzirura"
  printf '#!/bin/sh\nmkdir -p "$1/music" && : >"$1/music/do_veziva.mp3"\n' >"$2/tools/sample-data/sample-data"
  chmod +x "$2/zuzirura" "$2/tools/sample-data/sample-data"
fi
STUB
chmod +x "$work/bin/cmake"
export PATH="$work/bin:$PATH"

failures=0
# expect NAME WANT_PROGRAM WANT_DATA OUTPUT
expect() {
  local name="$1" program="$2" data="$3" output="$4"
  if [ "$output" != "$(printf 'program=%s\ndata=%s' "$program" "$data")" ]; then
    echo "FAIL $name: want program=$program data=$data; got:"
    echo "$output"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

user="$work/user here"
mkdir -p "$user/my data" "$work/elsewhere data"
cd "$user"

expect "relative data folder with a space" "$repo/build-release/zuzirura" "$user/my data" \
  "$(env -u ZZ_RUN_BUILD_DIR "$repo/scripts/run.sh" "my data" 2>&1)"
expect "absolute data folder" "$repo/build-release/zuzirura" "$work/elsewhere data" \
  "$(env -u ZZ_RUN_BUILD_DIR "$repo/scripts/run.sh" "$work/elsewhere data" 2>&1)"
expect "relative build folder" "$user/my build/zuzirura" "$user/my data" \
  "$(ZZ_RUN_BUILD_DIR="my build" "$repo/scripts/run.sh" "my data" 2>&1)"
expect "absolute build folder" "$work/abs build/zuzirura" "$user/my data" \
  "$(ZZ_RUN_BUILD_DIR="$work/abs build" "$repo/scripts/run.sh" "./my data" 2>&1)"
expect "no data folder: the sample set in the build folder" \
  "$user/my build/zuzirura" "$user/my build/sample-data" \
  "$(ZZ_RUN_BUILD_DIR="my build" "$repo/scripts/run.sh" 2>&1)"
if [ ! -f "$user/my build/sample-data/music/do_veziva.mp3" ]; then
  echo "FAIL the sample data set was not written"
  failures=$((failures + 1))
fi

status=0
out="$(env -u ZZ_RUN_BUILD_DIR "$repo/scripts/run.sh" "no such folder" 2>&1)" || status=$?
if [ "$status" -eq 0 ]; then
  echo "FAIL a missing data folder ran the program: $out"
  failures=$((failures + 1))
else
  echo "ok   a missing data folder fails ($status)"
fi

[ "$failures" -eq 0 ]
