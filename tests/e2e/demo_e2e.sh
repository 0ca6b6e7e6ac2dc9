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
# the end; a new check starts the program with start_demo, and the list ends
# each run and waits for the server to take its windows down before the next.
#
# An event watcher records every window made, shown and taken down on the root
# for the whole test. What a window does between two marks in that record is
# known for certain, however briefly it lived; and when a check fails, the
# record of its run is printed with the window tree and the program's output.
set -uo pipefail
scale="${ZZ_E2E_TIME_SCALE:-1}"

exe="${1:?usage: demo_e2e.sh path/to/zuzirura path/to/ping_window}"
pinger="${2:?usage: demo_e2e.sh path/to/zuzirura path/to/ping_window}"
exe="$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")"  # the program runs in a folder of its own
for tool in Xvfb xdotool xwininfo xprop xev xwd convert; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (scripts/install-deps.sh installs it)"
    exit 77
  fi
done

work="$(mktemp -d)"
xvfb_pid=""
watch_pid=""
demo_pid=""
failures=0
run=0          # the program's runs so far; run N writes $work/demo-N.log
failed_runs=() # the runs a check failed in, reported at the end
run_mark=""    # the event record's mark at the start of the current run

cleanup() {
  if [ -n "$demo_pid" ] && kill -0 "$demo_pid" 2>/dev/null; then kill -9 "$demo_pid" 2>/dev/null; fi
  if [ -n "$watch_pid" ]; then kill "$watch_pid" 2>/dev/null; wait "$watch_pid" 2>/dev/null; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
  if [ "${#failed_runs[@]}" -eq 0 ] || [ "${failed_runs[-1]}" != "$run" ]; then failed_runs+=("$run"); fi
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

# The server picks a display number nobody uses, taking its lock as it does,
# and writes the number once it takes connections: two runs started together
# (other builds on the same machine) cannot end up on one server.
# No reset: by default the server starts afresh whenever its last client
# leaves, which happens between the test's polls, and drops a connection made
# while it does so. The program's video connection is made first thing; when
# it is dropped, SDL (no driver named) goes on with its offscreen driver, and
# the program runs its whole start-up and show with no window on the display
# while its boxes, a later connection, show as usual.
# A white root, so that a window that paints black stands out.
Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp -wr 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display_number=""
deadline_in 20
until [ -s "$work/display" ] && read -r display_number <"$work/display" && [[ "$display_number" =~ ^[0-9]+$ ]]; do
  if ! before_deadline || ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "FAIL: Xvfb did not start"
    cat "$work/xvfb.log"
    exit 1
  fi
  pause 0.1
done

export DISPLAY=":$display_number" LP_NUM_THREADS=2 SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER WAYLAND_DISPLAY

# ---- The event record ----

# Every top-level window made, shown, hidden or taken down, and every property
# set on the root, in the order the server did them: one client for the whole
# test, which writes each event as it comes.
xev -root -event substructure -event property >"$work/events.log" 2>&1 &
watch_pid=$!

# Marks the record: sets a root property of a new name and waits up to $1
# seconds (default 10) until the record shows it, so that everything the
# server did before is in the record. The mark's name in $mark.
marks=0
mark_events() {
  local deadline
  marks=$((marks + 1))
  mark="_ZZ_E2E_MARK_$marks"
  xprop -root -f "$mark" 8s -set "$mark" "$marks" 2>/dev/null
  deadline_in "${1:-10}"
  until grep -qF "($mark)" "$work/events.log"; do
    before_deadline || return 1
    pause 0.05
  done
}

# The windows made on the root between marks $1 and $2, one line each:
# "window 0x400006, (0,0), width 640, height 480".
windows_made() {
  awk -v from="($1)" -v to="($2)" '
    index($0, from) { on = 1; next }
    index($0, to) { exit }
    on && /^CreateNotify event/ { want = 1; next }
    want { sub(/^ *parent [^,]*, /, ""); print; want = 0 }' "$work/events.log"
}

# The windows of the record since mark $1, in the order they were made, one
# line each: "0x800685 240x110 at (0,0): made, shown, hidden, gone". A run of
# lines alike but for the id is one line and a count.
record_since() {
  awk -v from="($1)" '
    index($0, from) { on = 1; next }
    !on { next }
    /^CreateNotify event/ { kind = "made"; next }
    /^MapNotify event/ { kind = "shown"; next }
    /^UnmapNotify event/ { kind = "hidden"; next }
    /^DestroyNotify event/ { kind = "gone"; next }
    kind != "" {
      match($0, /window 0x[0-9a-f]+/)
      id = substr($0, RSTART + 7, RLENGTH - 7)
      if (kind == "made") {
        match($0, /\([-0-9]+,[-0-9]+\)/)
        at = substr($0, RSTART, RLENGTH)
        match($0, /width [0-9]+, height [0-9]+/)
        split(substr($0, RSTART, RLENGTH), f, /[ ,]+/)
        order[++n] = id
        what[id] = f[2] "x" f[4] " at " at ":"
        last[id] = ""
      }
      if (id in what && last[id] != kind) { what[id] = what[id] (last[id] == "" ? " " : ", ") kind; last[id] = kind }
      kind = ""
    }
    END {
      for (i = 1; i <= n; i++) {
        if (i > 1 && what[order[i]] == what[order[i - 1]]) { alike++; continue }
        if (alike) print "    and " alike " more alike"
        alike = 0
        print "  " order[i] " " what[order[i]]
      }
      if (alike) print "    and " alike " more alike"
    }' "$work/events.log"
}

# The watcher listens once a mark shows; marks set before it did are lost.
watch_tries=0
until mark_events 1; do
  watch_tries=$((watch_tries + 1))
  if [ "$watch_tries" -ge $((20 * scale)) ] || ! kill -0 "$watch_pid" 2>/dev/null; then
    echo "FAIL: the event watcher did not start"
    cat "$work/events.log"
    exit 1
  fi
done

# Reads the whole window tree into $tree, xwininfo's exit code in $tree_code:
# one X client.
read_tree() {
  tree="$(xwininfo -root -tree 2>&1)"
  tree_code=$?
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
  run=$((run + 1))
  mark_events
  run_mark="$mark"
  (cd "$work" && exec "$exe") >"$work/demo-$run.log" 2>&1 &
  demo_pid=$!
}

# Waits up to $1 seconds until the root has no windows: the server has taken
# down every window of the run that ended (it does so when it sees the
# program's connections close, which can come later than the exit).
wait_for_bare_root() {
  local deadline
  deadline_in "$1"
  while before_deadline; do
    read_tree
    [[ "$tree" == *" 0 children."* ]] && return 0
    pause 0.1
  done
  return 1
}

# What the screen showed, for a failed check: the window tree and the windows
# of the run from the event record.
show_screen() {
  read_tree
  echo "--- window tree (xwininfo: $tree_code)"
  echo "$tree"
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "--- Xvfb has ended"
    cat "$work/xvfb.log"
  fi
  echo "--- windows of this run, in the order the server saw them"
  record_since "$run_mark"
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
# is acknowledged with Enter until start-up is over, within $2 seconds. It is
# over when the window titled $1 answers a ping: only the message loop reads
# the window's events, and start-up runs none. A slow start-up (a busy
# machine) only takes longer. The window's id in $window_id, the boxes pressed
# in $boxes; what went wrong in $why.
box_captions=("KVError" "KV_ERR" "Korvanel demo system error" "OpenGL application error" "Warning" "Error")
acknowledge_boxes() {
  window_id=""
  boxes=0
  why=""
  local caption box="" pressed="" pressed_at=0 ping_pid="" ping_code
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
      # A box is pressed once; again only if it is still up a second later.
      if [ "$box" != "$pressed" ] || [ $((now - pressed_at)) -ge 1000 ]; then
        echo "start-up box: $caption"
        press "$box" Return
        boxes=$((boxes + 1))
        pressed="$box"
        pressed_at=$now
      fi
    fi
    # One ping, sent once the window is there; it waits in the window's
    # events until the message loop reads them.
    if [ -n "$window_id" ] && [ -z "$ping_pid" ]; then
      "$pinger" "$window_id" $(((deadline - now) / 1000 + 1)) &
      ping_pid=$!
    elif [ -n "$ping_pid" ] && ! kill -0 "$ping_pid" 2>/dev/null; then
      wait "$ping_pid"
      ping_code=$?
      ping_pid=""
      [ "$ping_code" = "0" ] && return 0
      if [ "$ping_code" != "2" ]; then  # 1: no answer by the deadline
        why="the window $window_id did not answer a ping (ping_window: $ping_code)"
        break
      fi
      window_id=""  # the window went: look again
    fi
    demo_running || break
    pause 0.05
  done
  if [ -n "$ping_pid" ]; then
    # SIGKILL: a SIGTERM that found the child not yet past its exec would run
    # this shell's exit trap there, and take the server down.
    kill -9 "$ping_pid" 2>/dev/null
    wait "$ping_pid" 2>/dev/null
  fi
  if [ -z "$why" ]; then
    if ! demo_running; then
      why="the program ended"
    elif [ -z "$window_id" ]; then
      why="no window titled $1"
    else
      why="the window $window_id did not answer a ping"
    fi
  fi
  return 1
}

# No window is made from mark $1 until the program has ended and the server
# has taken its windows down: what was made in between, however briefly, is
# in the record. $2 names the moment for the failure.
expect_no_window_made() {
  local made
  wait_for_bare_root 10
  mark_events
  made="$(windows_made "$1" "$mark")"
  made="${made//$'\n'/; }"
  [ -z "$made" ] || fail "$2 made a window before the program ended: $made"
}

# ---- The dialog shows, and Esc leaves with 0 and no demo window ----
check_dialog_escape() {
  start_demo
  if ! wait_for_window "Korvanel Demo Settings" 30; then
    fail "the settings dialog did not show"
    show_screen
    return
  fi
  mark_events
  local before="$mark"
  press "$window_id" Escape
  if wait_for_exit 10; then
    [ "$exit_code" = "0" ] || fail "Esc in the dialog: exit code $exit_code, not 0"
  else
    fail "Esc in the dialog did not end the program"
    stop_demo
  fi
  expect_no_window_made "$before" "Esc in the dialog"
}

# ---- SIGTERM while the dialog is up ends as Quit: 0 and no demo window ----
check_dialog_stop_signal() {
  start_demo
  if ! wait_for_window "Korvanel Demo Settings" 30; then
    fail "the settings dialog did not show (stop signal)"
    show_screen
    return
  fi
  mark_events
  local before="$mark"
  kill -TERM "$demo_pid"
  if wait_for_exit 10; then
    [ "$exit_code" = "0" ] || fail "SIGTERM in the dialog: exit code $exit_code, not 0"
  else
    fail "SIGTERM in the dialog did not end the program"
    stop_demo
  fi
  expect_no_window_made "$before" "SIGTERM in the dialog"
}

# ---- Windowed, no sound, Enter: a window that paints, Esc ends it ----
check_windowed_run() {
  start_demo
  if ! wait_for_window "Korvanel Demo Settings" 30; then
    fail "the settings dialog did not show (second run)"
    show_screen
    return
  fi
  local dialog="$window_id" window info started
  click_dialog "$dialog" 17 152 50 10   # "Windowed"
  click_dialog "$dialog" 99 114 47 10   # "No sound"
  press "$dialog" Return
  clock
  started=$now
  if ! acknowledge_boxes zuZIRura 120; then
    clock
    fail "start-up did not end after Start: $why ($boxes start-up boxes pressed in $(((now - started) / 1000)).$(((now - started) % 1000 / 100)) s)"
    show_screen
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
    show_screen
  fi
  # Whether the window went before the exit cannot be told from outside: the
  # server takes down every window of a program that ends.
  for child in $children; do
    kill -0 "$child" 2>/dev/null && fail "process $child was left behind"
  done
}

for check in check_dialog_escape check_dialog_stop_signal check_windowed_run; do
  "$check"
  stop_demo
  # The next run starts on a bare screen: no window of this one is mistaken
  # for one of the next.
  if ! wait_for_bare_root 20; then
    if [ "$tree_code" = "0" ]; then
      fail "the server still shows windows of a program that has ended"
    else
      fail "the X server does not answer"
    fi
    show_screen
  fi
done

if [ "$failures" -ne 0 ]; then
  for n in "${failed_runs[@]}"; do
    echo "--- program output, run $n"
    cat "$work/demo-$n.log"
  done
  exit 1
fi
echo "PASS"
