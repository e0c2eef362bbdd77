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

state() { xprop -id "$palette" WM_STATE | sed -n 's/.*window state: //p'; }
expect() {
  for _ in $(seq 100); do
    [ "$(state)" = "$1" ] && return 0
    sleep 0.1
  done
  echo "the palette is $(state), not $1" >&2; cat "$work/editor.log" >&2
  exit 1
}
# View > Foreground Palette, by its keys, in the frame: Alt+V opens the menu,
# F picks the item once the menu's window is up.
pick() {
  xdotool mousemove --window "$frame" 200 200
  xdotool windowfocus --sync "$frame"
  sleep 0.2
  local before
  before="$(menus)"
  xdotool key alt+v
  for _ in $(seq 50); do
    [ "$(menus)" -gt "$before" ] && break
    sleep 0.1
  done
  xdotool key f
}

expect Normal
xdotool windowminimize --sync "$palette"
expect Iconic
pick
expect Normal
xwininfo -id "$palette" | grep -q 'Map State: IsViewable'
pick
expect Withdrawn
pick
expect Normal
echo "the minimized palette came back by its View item"
