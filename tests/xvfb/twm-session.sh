# Sourced by the tests that run the editor under twm on the X display of
# the environment. Needs $work (a scratch folder, whose editor.log is shown
# on failure) and the array pids (processes to end at exit).

# Starts twm: windows go where they ask to be, and the X server has the
# fixed font only.
start_twm() {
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
}

# The id of the shown window of that title, within 90 s (a start under the
# sanitizers with the suite beside it can take half a minute); fails the test
# otherwise.
shown() {
  timeout 90 xdotool search --sync --onlyvisible --name "^$1\$" | head -n 1 ||
    { echo "no window \"$1\" was shown" >&2; cat "$work/editor.log" >&2 || true; exit 1; }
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

# The frames of two windows once the window manager has settled them (the
# same geometry twice in a row): eight numbers.
settled_frames() {
  local last="" now=""
  for _ in $(seq 50); do
    now="$(frame_of "$1") $(frame_of "$2")"
    [ "$now" = "$last" ] && break
    last="$now"
    sleep 0.2
  done
  echo "$now"
}
