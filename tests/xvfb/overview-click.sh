#!/usr/bin/env bash
# The Overview palette under a real window manager (twm): F7 shows it with
# the part of the map in view framed at its top left, a click at its bottom
# right scrolls the map there (the frame moves with the view), and F7 hides
# it again. Runs on the X display of the environment (an Xvfb server).
#   overview-click.sh <editor> <colour box> <folder with first-steps.gvl>
set -euo pipefail
editor="$(realpath "$1")"
colourbox="$(realpath "$2")"
folder="$3"
source "$(dirname "${BASH_SOURCE[0]}")/twm-session.sh"
cp "$folder/first-steps.gvl" "$folder/tilemap.bmp" "$work/"
(cd "$work" && exec env -u QT_QPA_PLATFORM "$editor" first-steps.gvl) >"$work/editor.log" 2>&1 &
pids+=($!)

frame="$(shown 'CODENAME: Gravel-Rush Level Editor')"
xdotool windowmove --sync "$frame" 0 120
focus() {
  xdotool mousemove --window "$frame" 300 300
  xdotool windowfocus --sync "$frame"
}

# Zoom x4 from the View menu by its keys, so that the map is larger than
# the view and scrolls.
focus
before="$(menus)"
xdotool key alt+v
for _ in $(seq 50); do
  [ "$(menus)" -gt "$before" ] && break
  sleep 0.1
done
xdotool key 4

focus
xdotool key F7
overview="$(shown 'Overview')"
box() { "$colourbox" "$overview" ffd800; }
# Waits until the frame's box satisfies a test of its left and top edges.
expect() {
  local box=""
  for _ in $(seq 300); do
    box="$(box)"
    if [ "$box" != none ]; then
      read -r left top right bottom <<<"$box"
      if eval "$1"; then return 0; fi
    fi
    sleep 0.1
  done
  fail "the overview's frame is at \"$box\", expected $1"
}
expect '[ "$left" -le 8 ] && [ "$top" -le 8 ]'
read -r _ _ frameRight frameBottom <<<"$(box)"

read -r width height <<<"$(xwininfo -id "$overview" |
  awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')"
xdotool mousemove --window "$overview" $((width - 6)) $((height - 6)) click 1
# The view went to the bottom right: the frame lies there now.
expect "[ \"\$left\" -gt $frameRight ] && [ \"\$top\" -gt $frameBottom ] && [ \"\$right\" -ge $((width - 8)) ]"

focus
xdotool key F7
for _ in $(seq 300); do
  xwininfo -id "$overview" | grep -q 'Map State: IsViewable' || break
  sleep 0.1
done
xwininfo -id "$overview" | grep -q 'Map State: IsViewable' && fail "F7 left the overview shown"
echo "a click in the overview scrolled the map there"
