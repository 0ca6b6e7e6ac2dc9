#!/usr/bin/env bash
# The real program on a virtual X display of its own: the settings dialog, Esc
# in the dialog, and a windowed run without sound that paints black frames and
# ends with Esc. Every wait is bounded, so a hang fails instead of stalling.
# ZZ_E2E_TIME_SCALE (a whole number, default 1) stretches every bound, for
# builds that run the program several times slower (the sanitizers).
#
# The waits are cheap, so that a slow or busy machine runs the program rather
# than the test: each poll starts at most one X client (one window tree or one
# search), titles are matched in the shell, and the pauses between polls are
# the shell's own. Each check is a function of its own, run from the list at
# the end; a new check starts the program with start_demo and leaves it ended.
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

# ---- Waiting without starting processes ----

# A pipe nobody writes to: reading it with a timeout is a sleep inside the shell.
exec {pause_fd}<> <(:)
pause() {  # seconds (a decimal fraction is fine)
  read -r -t "$1" -u "$pause_fd"
}

# Milliseconds since the epoch, in $now.
clock() {
  now="${EPOCHREALTIME/[.,]/}"
  now=$((now / 1000))
}

# Sets $deadline to $1 seconds from now, stretched by the time scale.
deadline_in() {
  clock
  deadline=$((now + $1 * 1000 * scale))
}

# True while the deadline set by deadline_in is ahead.
before_deadline() {
  clock
  [ "$now" -lt "$deadline" ]
}

demo_running() {
  [ -n "$demo_pid" ] && kill -0 "$demo_pid" 2>/dev/null
}

# ---- The X display ----

# A display number nobody uses.
display=""
for n in $(seq 71 199); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "FAIL: no free display number"; exit 1; }

# A white root, so that a window that paints black stands out.
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp -wr >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
deadline_in 10
until xdpyinfo -display "$display" >/dev/null 2>&1; do
  before_deadline || { echo "FAIL: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
  pause 0.1
done

export DISPLAY="$display" LP_NUM_THREADS=2 SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER WAYLAND_DISPLAY

# Reads the whole window tree into $tree: one X client.
read_tree() {
  tree="$(xwininfo -root -tree 2>/dev/null)"
}

# The id of the first top-level window in $tree titled exactly $1, in $found
# (empty when there is none). A tree line reads: 0x600007 "Title": (...) ...
find_in_tree() {
  found=""
  local line
  while IFS= read -r line; do
    case "$line" in
      *" \"$1\": ("*)
        line="${line#"${line%%[! ]*}"}"
        found="${line%% *}"
        return 0
        ;;
    esac
  done <<<"$tree"
  return 1
}

# Waits up to $2 seconds for the window titled $1 to be on screen; its id in
# $window_id. Fails at once when the program ends.
wait_for_window() {
  window_id=""
  deadline_in "$2"
  while before_deadline; do
    window_id="$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null)"
    window_id="${window_id%%$'\n'*}"
    if [ -n "$window_id" ]; then
      pause 0.5  # let the toolkit draw it and take input
      return 0
    fi
    demo_running || return 1
    pause 0.1
  done
  return 1
}

# Waits up to $1 seconds for the program to end; its exit code in $exit_code.
wait_for_exit() {
  exit_code=""
  deadline_in "$1"
  while before_deadline; do
    if ! demo_running; then
      wait "$demo_pid"
      exit_code=$?
      demo_pid=""
      return 0
    fi
    pause 0.1
  done
  return 1
}

start_demo() {
  (cd "$work" && exec "$exe") >"$work/demo.log" 2>&1 &
  demo_pid=$!
}

# Ends a run that a failed check left behind.
stop_demo() {
  if [ -n "$demo_pid" ]; then
    kill -9 "$demo_pid" 2>/dev/null
    wait "$demo_pid" 2>/dev/null
    demo_pid=""
  fi
}

press() {  # window, key: one X client, focus then key
  xdotool windowfocus "$1" key "$2" 2>/dev/null
}

# Dialog units of the template to pixels (8-point font: base units 6 x 13).
click_dialog() {  # window, x, y, width, height (dialog units): clicks the middle of the box's left part
  local px=$(((($2 * 6 + 2) / 4) + 12)) py=$(((($3 * 13 + 4) / 8) + (($5 * 13 + 4) / 8) / 2))
  xdotool mousemove --window "$1" "$px" "$py" click 1
  pause 0.3
}

# Start-up may show modal boxes (a missing data file, a missing texture): each
# is acknowledged with Enter, until the window titled $1 is up and no box has
# shown for 3 seconds, within $2 seconds. The window's id in $window_id.
box_captions=("KVError" "KV_ERR" "Korvanel demo system error" "OpenGL application error" "Warning" "Error")
acknowledge_boxes() {
  window_id=""
  boxes=0
  local caption box="" pressed="" pressed_at=0 quiet_since
  clock
  quiet_since=$now
  deadline_in "$2"
  while before_deadline; do
    read_tree
    find_in_tree "$1" && window_id="$found"
    box=""
    for caption in "${box_captions[@]}"; do
      if find_in_tree "$caption"; then box="$found"; break; fi
    done
    clock
    if [ -n "$box" ]; then
      quiet_since=$now
      # A box is pressed once; again only if it is still up a second later.
      if [ "$box" != "$pressed" ] || [ $((now - pressed_at)) -ge 1000 ]; then
        echo "start-up box: $caption"
        press "$box" Return
        boxes=$((boxes + 1))
        pressed="$box"
        pressed_at=$now
      fi
    elif [ -n "$window_id" ] && [ $((now - quiet_since)) -ge $((3000 * scale)) ]; then
      return 0
    fi
    demo_running || break
    pause 0.05
  done
  [ -n "$window_id" ]
}

# ---- The dialog shows, and Esc leaves with 0 and no demo window ----
check_dialog_escape() {
  start_demo
  if ! wait_for_window "Korvanel Demo Settings" 30; then
    fail "the settings dialog did not show"
    stop_demo
    return
  fi
  local dialog="$window_id" saw_demo=0
  press "$dialog" Escape
  deadline_in 10
  while demo_running && before_deadline; do
    read_tree
    find_in_tree zuZIRura && saw_demo=1
    pause 0.1
  done
  if wait_for_exit 10; then
    [ "$exit_code" = "0" ] || fail "Esc in the dialog: exit code $exit_code, not 0"
  else
    fail "Esc in the dialog did not end the program"
  fi
  [ "$saw_demo" = "0" ] || fail "Esc in the dialog opened the demo window"
  stop_demo
}

# ---- SIGTERM while the dialog is up ends as Quit: 0 and no demo window ----
check_dialog_stop_signal() {
  start_demo
  if ! wait_for_window "Korvanel Demo Settings" 30; then
    fail "the settings dialog did not show (stop signal)"
    stop_demo
    return
  fi
  kill -TERM "$demo_pid"
  if wait_for_exit 5; then
    [ "$exit_code" = "0" ] || fail "SIGTERM in the dialog: exit code $exit_code, not 0"
  else
    fail "SIGTERM in the dialog did not end the program"
  fi
  read_tree
  find_in_tree zuZIRura && fail "SIGTERM in the dialog opened the demo window"
  stop_demo
}

# ---- Windowed, no sound, Enter: a window that paints, Esc ends it ----
check_windowed_run() {
  start_demo
  if ! wait_for_window "Korvanel Demo Settings" 30; then
    fail "the settings dialog did not show (second run)"
    stop_demo
    return
  fi
  local dialog="$window_id" window info
  click_dialog "$dialog" 17 152 50 10   # "Windowed"
  click_dialog "$dialog" 99 114 47 10   # "No sound"
  press "$dialog" Return
  if ! acknowledge_boxes zuZIRura 120; then
    fail "no window titled zuZIRura after Start"
    stop_demo
    return
  fi
  window="$window_id"
  deadline_in 20
  while before_deadline; do
    info="$(xwininfo -id "$window" 2>/dev/null)"
    [[ "$info" == *IsViewable* ]] && break
    pause 0.1
  done
  pause 2  # a hundred frames or so
  info="$(xwininfo -id "$window" 2>/dev/null)"
  local geometry width="" height="" line
  while IFS= read -r line; do
    case "$line" in
      *"Width: "*) width="${line##* }" ;;
      *"Height: "*) height="${line##* }" ;;
    esac
  done <<<"$info"
  geometry="${width}x${height}"
  [ "$geometry" = "640x480" ] || fail "the window is $geometry, not 640x480"
  # The show draws only inside the 2:1 band (0, 80, 640, 320): the bars above
  # and below it stay black; the root around the window stays white.
  xwd -id "$window" -silent >"$work/window.xwd" 2>/dev/null
  xwd -root -silent >"$work/root.xwd" 2>/dev/null
  local shot root
  shot="$(convert "xwd:$work/window.xwd" -crop 640x60+0+0 -colorspace Gray -format "%[fx:maxima]" info: 2>/dev/null)"
  [ "$shot" = "0" ] || fail "the bar above the band is not black: brightest grey $shot"
  root="$(convert "xwd:$work/root.xwd" -crop 100x100+0+0 -colorspace Gray -format "%[fx:minima]" info: 2>/dev/null)"
  [ "$root" = "1" ] || fail "the root window is not white around the demo: darkest grey $root"
  local children child
  children="$(pgrep -P "$demo_pid" || true)"
  press "$window" Escape
  if wait_for_exit 15; then
    [ "$exit_code" = "0" ] || fail "Esc in the demo: exit code $exit_code, not 0"
  else
    fail "Esc did not end the demo"
  fi
  for child in $children; do
    kill -0 "$child" 2>/dev/null && fail "process $child was left behind"
  done
  read_tree
  find_in_tree zuZIRura && fail "the demo window is still there"
  stop_demo
}

check_dialog_escape
check_dialog_stop_signal
check_windowed_run

if [ "$failures" -ne 0 ]; then
  echo "--- program output"
  cat "$work/demo.log"
  exit 1
fi
echo "PASS"
