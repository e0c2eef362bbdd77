#!/usr/bin/env bash
# A palette that a real window manager (twm) minimized comes back by its View
# item, and the next pick of the item hides it. Runs the editor on the X
# display of the environment (an Xvfb server in the tests).
#   minimized-palette.sh <editor> <working folder>
set -euo pipefail
editor="$(realpath "$1")"
folder="$2"
source "$(dirname "${BASH_SOURCE[0]}")/twm-session.sh"
(cd "$folder" && exec env -u QT_QPA_PLATFORM "$editor") >"$work/editor.log" 2>&1 &
pids+=($!)

palette="$(shown 'Foreground Tile Palette')"
frame="$(shown 'CODENAME: Gravel-Rush Level Editor')"
# Away from the palette at the top left, so that the pointer stays on the frame.
xdotool windowmove --sync "$frame" 420 260

# Whether a command succeeds within $1 seconds, tried again at once after
# each failure.
within() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.02
  done
}
# Whether the palette's WM_STATE becomes $1 within $2 seconds, by the
# property's change events: xprop -spy prints the state now and at every
# change.
reaches() {
  local line found=1
  coproc SPY { exec xprop -spy -id "$palette" WM_STATE; }
  while IFS= read -r -t "$2" line <&"${SPY[0]}"; do
    if [[ $line == *"window state: $1" ]]; then
      found=0
      break
    fi
  done
  kill "$SPY_PID" 2>/dev/null || true
  wait "$SPY_PID" 2>/dev/null || true
  return $found
}
state_now() { xprop -id "$palette" WM_STATE | sed -n 's/.*window state: //p'; }
expect() { reaches "$1" 30 || fail "the palette is $(state_now), not $1"; }
# View > Foreground Palette, by its keys, in the frame: Alt+V opens the menu
# once the frame has the focus, F picks the item once the menu's window is
# up, and the menu's window goes again.
visible() { xdotool search --onlyvisible --class tessel 2>/dev/null | sort; }
focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$frame" ]; }
# The menu: a window of the editor's that is shown now and was not before.
menu_shown() {
  menu="$(comm -13 <(echo "$before") <(visible) | head -n 1)"
  [ -n "$menu" ]
}
menu_gone() { [[ "$(xwininfo -id "$menu" 2>/dev/null)" != *"Map State: IsViewable"* ]]; }
pick() {
  xdotool mousemove --window "$frame" 200 200
  xdotool windowfocus --sync "$frame"
  within 30 focused || fail "the frame did not get the focus within 30 s"
  before="$(visible)"
  xdotool key alt+v
  within 10 menu_shown || return 1
  xdotool key f
  within 10 menu_gone
}

# Picks the item until the palette is in state $1. A key that reaches the
# frame before the menu has taken the keyboard goes to the menu bar instead
# of the item (and may open another menu, or close the one open): that pick
# is undone and made again, at most three times. An item that does nothing
# fails all three.
toggle() {
  local attempt
  for attempt in 1 2 3; do
    pick && reaches "$1" 5 && return 0
    echo "pick $attempt of the View item left the palette $(state_now); picking again" >&2
    xdotool key Escape Escape
  done
  fail "the palette is $(state_now), not $1, after three picks of its View item"
}

expect Normal
xdotool windowminimize --sync "$palette"
expect Iconic
toggle Normal
[[ "$(xwininfo -id "$palette")" == *"Map State: IsViewable"* ]] || fail "the palette is not viewable"
# The keyboard stays with the main window (its map), not the palette.
for _ in $(seq 50); do
  [ "$(xdotool getwindowfocus)" = "$frame" ] && sleep 0.5 && [ "$(xdotool getwindowfocus)" = "$frame" ] && break
  sleep 0.1
done
focused="$(xdotool getwindowfocus)"
[ "$focused" = "$frame" ] ||
  fail "the keyboard focus is on window $focused ($(xdotool getwindowname "$focused")), not the main window"
toggle Withdrawn
toggle Normal
echo "the minimized palette came back by its View item, the keyboard with the map"
