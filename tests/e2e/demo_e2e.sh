#!/usr/bin/env bash
# The real program on a virtual X display of its own: the settings dialog, Esc
# in the dialog, and a windowed run without sound that paints black frames and
# ends with Esc. Every wait is bounded, so a hang fails instead of stalling.
# ZZ_E2E_TIME_SCALE (a whole number, default 1) stretches every bound, for
# builds that run the program several times slower (the sanitizers).
set -uo pipefail
scale="${ZZ_E2E_TIME_SCALE:-1}"

exe="${1:?usage: demo_e2e.sh path/to/zuzirura}"
exe="$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")"  # the program runs in a folder of its own
for tool in Xvfb xdotool xwininfo xdpyinfo xwd convert; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (scripts/install-deps.sh installs it)"
    exit 77
  fi
done

work="$(mktemp -d)"
xvfb_pid=""
demo_pid=""
failures=0

cleanup() {
  if [ -n "$demo_pid" ] && kill -0 "$demo_pid" 2>/dev/null; then kill -9 "$demo_pid" 2>/dev/null; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# A display number nobody uses.
display=""
for n in $(seq 71 199); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "FAIL: no free display number"; exit 1; }

# A white root, so that a window that paints black stands out.
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp -wr >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  xdpyinfo -display "$display" >/dev/null 2>&1 && break
  sleep 0.1
done
xdpyinfo -display "$display" >/dev/null 2>&1 || { echo "FAIL: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }

export DISPLAY="$display" LP_NUM_THREADS=2 SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER WAYLAND_DISPLAY

# The id of the top-level window titled exactly $1 (empty when there is none).
window_titled() {
  xwininfo -root -tree 2>/dev/null | grep -F "\"$1\":" | awk '{print $1}' | head -n 1
}

# Waits up to $2 seconds for the window titled $1 to be on screen; prints its id.
wait_for_window() {
  local id=""
  for _ in $(seq $(($2 * 10 * scale))); do
    id="$(window_titled "$1")"
    if [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | grep -q "IsViewable"; then
      sleep 0.5  # let the toolkit draw it and take input
      echo "$id"
      return 0
    fi
    kill -0 "$demo_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# Waits up to $1 seconds for the program to end; its exit code in $exit_code.
wait_for_exit() {
  exit_code=""
  for _ in $(seq $(($1 * 10 * scale))); do
    if ! kill -0 "$demo_pid" 2>/dev/null; then
      wait "$demo_pid"
      exit_code=$?
      demo_pid=""
      return 0
    fi
    sleep 0.1
  done
  return 1
}

start_demo() {
  (cd "$work" && exec "$exe") >"$work/demo.log" 2>&1 &
  demo_pid=$!
}

press() {  # window, key
  xdotool windowfocus "$1" 2>/dev/null
  xdotool key "$2"
}

# Dialog units of the template to pixels (8-point font: base units 6 x 13).
click_dialog() {  # window, x, y, width, height (dialog units): clicks the middle of the box's left part
  local px=$(((($2 * 6 + 2) / 4) + 12)) py=$(((($3 * 13 + 4) / 8) + (($5 * 13 + 4) / 8) / 2))
  xdotool mousemove --window "$1" "$px" "$py" click 1
  sleep 0.3
}

# ---- The dialog shows, and Esc leaves with 0 and no demo window ----
start_demo
dialog="$(wait_for_window "Korvanel Demo Settings" 30)" || fail "the settings dialog did not show"
if [ -n "$dialog" ]; then
  press "$dialog" Escape
  saw_demo=0
  for _ in $(seq $((100 * scale))); do
    [ -n "$(window_titled zuZIRura)" ] && saw_demo=1
    kill -0 "$demo_pid" 2>/dev/null || break
    sleep 0.1
  done
  wait_for_exit 10 || fail "Esc in the dialog did not end the program"
  [ "$exit_code" = "0" ] || fail "Esc in the dialog: exit code $exit_code, not 0"
  [ "$saw_demo" = "0" ] || fail "Esc in the dialog opened the demo window"
fi
[ -z "$demo_pid" ] || { kill -9 "$demo_pid" 2>/dev/null; wait "$demo_pid" 2>/dev/null; demo_pid=""; }

# ---- SIGTERM while the dialog is up ends as Quit: 0 and no demo window ----
start_demo
dialog="$(wait_for_window "Korvanel Demo Settings" 30)" || fail "the settings dialog did not show (stop signal)"
if [ -n "$dialog" ]; then
  kill -TERM "$demo_pid"
  wait_for_exit 5 || fail "SIGTERM in the dialog did not end the program"
  [ "$exit_code" = "0" ] || fail "SIGTERM in the dialog: exit code $exit_code, not 0"
  [ -z "$(window_titled zuZIRura)" ] || fail "SIGTERM in the dialog opened the demo window"
fi
[ -z "$demo_pid" ] || { kill -9 "$demo_pid" 2>/dev/null; wait "$demo_pid" 2>/dev/null; demo_pid=""; }

# ---- Windowed, no sound, Enter: a window that paints, Esc ends it ----
start_demo
dialog="$(wait_for_window "Korvanel Demo Settings" 30)" || fail "the settings dialog did not show (second run)"
window=""
if [ -n "$dialog" ]; then
  click_dialog "$dialog" 17 152 50 10   # "Windowed"
  click_dialog "$dialog" 99 114 47 10   # "No sound"
  press "$dialog" Return
  # Start-up may show modal boxes (a missing data file, a missing texture):
  # each is acknowledged with Enter, until the demo window is up and no box
  # has shown for a while.
  boxes=0
  quiet=0
  for _ in $(seq $((600 * scale))); do
    window="$(window_titled zuZIRura)"
    shown=0
    for caption in "KVError" "KV_ERR" "Korvanel demo system error" "OpenGL application error" "Warning" "Error"; do
      box="$(window_titled "$caption")"
      if [ -n "$box" ]; then
        echo "start-up box: $caption"
        press "$box" Return
        boxes=$((boxes + 1))
        shown=1
        sleep 0.3
      fi
    done
    if [ "$shown" = "1" ]; then quiet=0; else quiet=$((quiet + 1)); fi
    [ -n "$window" ] && [ "$quiet" -ge 20 ] && break
    kill -0 "$demo_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$window" ] || fail "no window titled zuZIRura after Start"
fi
if [ -n "$window" ]; then
  for _ in $(seq $((200 * scale))); do
    xwininfo -id "$window" 2>/dev/null | grep -q "IsViewable" && break
    sleep 0.1
  done
  sleep 2  # a hundred frames or so
  geometry="$(xwininfo -id "$window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')"
  [ "$geometry" = "640x480" ] || fail "the window is $geometry, not 640x480"
  # The show draws only inside the 2:1 band (0, 80, 640, 320): the bars above
  # and below it stay black; the root around the window stays white.
  shot="$(xwd -id "$window" -silent | convert xwd:- -crop 640x60+0+0 -colorspace Gray -format "%[fx:maxima]" info: 2>/dev/null)"
  [ "$shot" = "0" ] || fail "the bar above the band is not black: brightest grey $shot"
  root="$(xwd -root -silent | convert xwd:- -crop 100x100+0+0 -colorspace Gray -format "%[fx:minima]" info: 2>/dev/null)"
  [ "$root" = "1" ] || fail "the root window is not white around the demo: darkest grey $root"
  children="$(pgrep -P "$demo_pid" || true)"
  press "$window" Escape
  wait_for_exit 15 || fail "Esc did not end the demo"
  [ "$exit_code" = "0" ] || fail "Esc in the demo: exit code $exit_code, not 0"
  for child in $children; do
    kill -0 "$child" 2>/dev/null && fail "process $child was left behind"
  done
  [ -z "$(window_titled zuZIRura)" ] || fail "the demo window is still there"
fi

if [ "$failures" -ne 0 ]; then
  echo "--- program output"
  cat "$work/demo.log"
  exit 1
fi
echo "PASS"
