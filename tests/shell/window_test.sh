#!/usr/bin/env bash
# The shipped program in a real window: under a virtual display, a session bus and a window manager it
# opens one maximised window titled "Tolvo" with the 128 by 128 icon, shows the page, opens the folder
# picker and a message box from the page, offers no web inspector whatever the environment asks, hands
# a second start over to the running copy, and ends with status 0 and no output when the window manager
# closes it. Without a display it ends with status 101.  window_test.sh BINARY
set -uo pipefail
binary=$(realpath "$1")
if [ -z "${TOLVO_IN_XVFB:-}" ]; then
  # Without a display first, then again inside one.
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$binary" 2>&1 >/dev/null)
  status=$?
  if [ "$status" != 101 ] || [ -z "$out" ]; then
    echo "FAIL: without a display: status $status, message '$out'" >&2
    exit 1
  fi
  echo "ok: no display gives 101: $out"
  export TOLVO_IN_XVFB=1
  exec xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- bash "$0" "$binary"
fi

work=$(mktemp -d)
shot_dir=${TOLVO_SHOT_DIR:-$work}
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
cleanup() {
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
  [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
# Retries a check every tenth of a second, for at most the given seconds.
within() {
  local tries=$(($1 * 10))
  shift
  for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.1; done
  return 1
}
window_titled() { wmctrl -l | awk -v t="$1" '{ $1 = $2 = $3 = ""; sub(/^ +/, "") } $0 == t { n++ } END { exit !n }'; }
window_gone() { ! window_titled "$1"; }
ended() { ! kill -0 "$pid" 2>/dev/null; }

openbox >/dev/null 2>&1 &
wm=$!
within 5 wmctrl -m >/dev/null 2>&1
read -r screen_w screen_h < <(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }')

# Where WebKit would serve its inspector if the program let the environment ask for it.
inspector_port=$((20000 + RANDOM % 20000))
listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
listening "$inspector_port" && { fail "port $inspector_port is taken before the start"; exit 1; }
WEBKIT_INSPECTOR_HTTP_SERVER="127.0.0.1:$inspector_port" "$binary" >"$work/out" 2>"$work/err" &
pid=$!

# The program's top-level window: the one the window manager lists with our title.
within 15 window_titled Tolvo || { fail "no window titled Tolvo"; exit 1; }
win=$(wmctrl -l | awk '$4 == "Tolvo" && NF == 4 { print $1; exit }')
count=$(wmctrl -l | awk '$4 == "Tolvo"' | wc -l)
[ "$count" = 1 ] || fail "$count windows titled Tolvo"

# Maximised: as wide as the screen, as high as the screen less the title bar.
state=$(xprop -id "$win" _NET_WM_STATE)
[[ $state == *_NET_WM_STATE_MAXIMIZED_HORZ* && $state == *_NET_WM_STATE_MAXIMIZED_VERT* ]] || fail "not maximised: $state"
width=$(xwininfo -id "$win" | awk '/Width:/ { print $2 }')
height=$(xwininfo -id "$win" | awk '/Height:/ { print $2 }')
[ "$width" = "$screen_w" ] || fail "width $width, screen $screen_w"
[ "$height" -gt $((screen_h - 60)) ] || fail "height $height, screen $screen_h"

# The icon: the 128 by 128 image, not the 32 by 32 default.
icons=$(xprop -id "$win" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | sort -u | tr '\n' ' ')
[ "$icons" = "Icon (128 x 128) " ] || fail "window icons: $icons"

# The page: once it has drawn, the window is mostly the page's dark background, not blank white.
sleep 3
import -window root "$shot_dir/tolvo-window.png"
dark=$(convert "$shot_dir/tolvo-window.png" -colorspace Gray -threshold 30% -format '%[fx:1-mean]' info:)
awk -v d="$dark" 'BEGIN { exit !(d > 0.6) }' || fail "the page is not shown (dark share $dark)"

listening "$inspector_port" && fail "the program serves a web inspector on port $inspector_port"

# The folder button (the page's first control) opens the dialog service's folder picker, which
# answers the page asynchronously; Escape cancels it and the window stays as it was.
xdotool mousemove --window "$win" 28 25 click 1
if within 5 window_titled "Selecciona un directorio"; then
  xdotool key Escape
  within 5 window_gone "Selecciona un directorio" || fail "the picker did not close on Escape"
else
  fail "the folder button opened no folder picker"
fi

# "Renombrar" before any preview tells so in the shell's message box, titled "Tolvo" like the window;
# Return closes it. The button's place is that of the page on this virtual screen.
# A click that a busy machine lost (the picker was still closing) is given again, never while a box is up.
two_titled() { [ "$(wmctrl -l | awk '$4 == "Tolvo"' | wc -l)" = 2 ]; }
press_renombrar() {
  two_titled || xdotool mousemove --window "$win" 830 84 click 1
  within 4 two_titled
}
if press_renombrar || press_renombrar || press_renombrar; then
  xdotool key Return
  within 5 window_titled Tolvo && ! two_titled || fail "the message box did not close on Return"
else
  fail "Renombrar showed no message box"
fi

# A second start hands over to the running copy and ends at once with 0 and no output, however often.
for attempt in 1 2; do
  start=$(date +%s%N)
  "$binary" >"$work/out2" 2>"$work/err2"
  second=$?
  took=$((($(date +%s%N) - start) / 1000000))
  [ "$second" = 0 ] || fail "second start $attempt: status $second"
  [ "$took" -lt 2000 ] || fail "second start $attempt took $took ms"
  [ -s "$work/out2" ] || [ -s "$work/err2" ] && fail "second start $attempt wrote: $(cat "$work/out2" "$work/err2")"
  kill -0 "$pid" 2>/dev/null || fail "the first copy ended after second start $attempt"
done
count=$(wmctrl -l | awk '$4 == "Tolvo"' | wc -l)
[ "$count" = 1 ] || fail "$count windows after the second start"

# The window manager closes the window: status 0, nothing written.
wmctrl -i -c "$win"
if ! within 10 ended; then
  fail "still running after the window was closed"
else
  wait "$pid"
  status=$?
  pid=
  [ "$status" = 0 ] || fail "exit status $status after close"
fi
[ -s "$work/out" ] && fail "wrote to standard output: $(head -c 500 "$work/out")"
[ -s "$work/err" ] && fail "wrote to standard error: $(head -c 500 "$work/err")"

if [ "$failures" = 0 ]; then
  echo "ok: one maximised window ${width}x${height}, 128x128 icon, page shown, folder picker, message box, no inspector, second start ${took} ms, closed with 0"
  exit 0
fi
exit 1
