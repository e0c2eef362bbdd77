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
work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_STATE_HOME="$work/state"

cat >"$work/twmrc" <<'RC'
RandomPlacement
UsePPosition "on"
NoGrabServer
TitleFont "fixed"
ResizeFont "fixed"
MenuFont "fixed"
IconFont "fixed"
IconManagerFont "fixed"
RC
twm -f "$work/twmrc" >/dev/null 2>&1 &
pids+=($!)

shown() {
  timeout 30 xdotool search --sync --onlyvisible --name "^$1\$" | head -n 1 ||
    { echo "no window \"$1\" was shown" >&2; cat "$work/editor.log" >&2; exit 1; }
}
# x y width height of a window's frame, decoration included: its ancestor
# that is a child of the root window.
frame_of() {
  local window="$1" parent root
  while :; do
    read -r root parent < <(xwininfo -tree -id "$window" |
      awk '/Root window id:/ {r=$4} /Parent window id:/ {p=$4} END {print r, p}')
    [ "$parent" = "$root" ] && break
    window="$parent"
  done
  xwininfo -id "$window" | awk '
    /Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /Width:/ {w=$NF} /Height:/ {h=$NF} /Border width:/ {b=$NF}
    END {print x - b, y - b, w + 2 * b, h + 2 * b}'
}
apart() { # label
  local fg bg
  fg="$(shown 'Foreground Tile Palette')"
  bg="$(shown 'Background Tile Palette')"
  # Let the window manager's frames settle: the same geometry twice.
  local last="" now
  for _ in $(seq 50); do
    now="$(frame_of "$fg") $(frame_of "$bg")"
    [ "$now" = "$last" ] && break
    last="$now"
    sleep 0.2
  done
  read -r fx fy fw fh bx by bw bh <<<"$now"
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
last="" now=""
for _ in $(seq 50); do
  now="$(frame_of "$main") $(frame_of "$box")"
  [ "$now" = "$last" ] && break
  last="$now"
  sleep 0.2
done
read -r mx my mw mh bx by bw bh <<<"$now"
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
