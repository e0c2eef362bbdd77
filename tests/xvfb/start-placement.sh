#!/usr/bin/env bash
# Where the start puts its windows under a real window manager (twm): the
# two tile palettes never overlap, frames included, whichever way the first
# level comes (named on the command line, or made with File > New); the
# message of a level that fails to open at start is centred on the main
# window. Runs on the X display of the environment (an Xvfb server).
#   start-placement.sh <editor> <examples folder>
set -euo pipefail
editor="$(realpath "$1")"
folder="$2"
source "$(dirname "${BASH_SOURCE[0]}")/twm-session.sh"
export XDG_STATE_HOME="$work/state"

apart() { # label
  local fg bg
  fg="$(shown 'Foreground Tile Palette')"
  bg="$(shown 'Background Tile Palette')"
  read -r fx fy fw fh bx by bw bh <<<"$(settled_frames "$fg" "$bg")"
  if [ $((fx < bx + bw && bx < fx + fw && fy < by + bh && by < fy + fh)) -eq 1 ]; then
    echo "$1: the palettes overlap: foreground $fx,$fy ${fw}x$fh, background $bx,$by ${bw}x$bh" >&2
    exit 1
  fi
  echo "$1: foreground $fx,$fy ${fw}x$fh, background $bx,$by ${bw}x$bh"
}
stop() {
  kill "${pids[-1]}" 2>/dev/null || true
  wait "${pids[-1]}" 2>/dev/null || true
  unset 'pids[-1]'
}

cp "$folder/first-steps.gvl" "$folder/tilemap.bmp" "$work/"
(cd "$work" && exec env -u QT_QPA_PLATFORM "$editor" first-steps.gvl) >"$work/editor.log" 2>&1 &
pids+=($!)
apart "tessel LEVEL"
stop

(cd "$work" && exec env -u QT_QPA_PLATFORM "$editor") >"$work/editor.log" 2>&1 &
pids+=($!)
frame="$(shown 'CODENAME: Gravel-Rush Level Editor')"
shown 'Foreground Tile Palette' >/dev/null
xdotool windowfocus --sync "$frame"
xdotool key alt+f
sleep 0.5
xdotool key n
apart "File > New"
stop
# A level that cannot be opened: its message box centred on the main window.
(cd "$work" && exec env -u QT_QPA_PLATFORM "$editor" missing.gvl) >"$work/editor.log" 2>&1 &
pids+=($!)
main="$(shown 'CODENAME: Gravel-Rush Level Editor')"
box="$(shown 'Tessel')"
read -r mx my mw mh bx by bw bh <<<"$(settled_frames "$main" "$box")"
dx=$(((mx + mw / 2) - (bx + bw / 2)))
dy=$(((my + mh / 2) - (by + bh / 2)))
# Within the frames' difference: twm gives the box a title bar of its own.
if [ "${dx#-}" -gt 12 ] || [ "${dy#-}" -gt 24 ]; then
  echo "the message box is off the main window's centre by $dx, $dy" \
       "(main $mx,$my ${mw}x$mh, box $bx,$by ${bw}x$bh)" >&2
  exit 1
fi
echo "the message box is centred on the main window (off by $dx, $dy)"
xdotool key Return 2>/dev/null || true
stop
echo "the palettes never overlapped and the message was centred"
