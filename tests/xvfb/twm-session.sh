# Sourced by the tests that run the editor under a real window manager on
# the X display of the environment: a scratch folder ($work), twm started,
# everything started ended on exit, and helpers to wait for windows.
work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# Ends the test with a message and the editor's output.
fail() {
  echo "$1" >&2
  cat "$work/editor.log" >&2 2>/dev/null || true
  exit 1
}

# Windows go where they ask to be, and the X server has the fixed font only.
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

# The id of the shown window titled $1, waited for: 90 s, as a start under
# the sanitizers with the suite beside it can take half a minute.
shown() {
  timeout 90 xdotool search --sync --onlyvisible --name "^$1\$" | head -n 1 || {
    # The window tree and where the programs started after twm are.
    bash "$(dirname "${BASH_SOURCE[0]}")/report-unshown" "${pids[@]:1}"
    fail "no window \"$1\" was shown"
  }
}

# The number of shown windows of the editor (menus included).
menus() { xdotool search --onlyvisible --class tessel 2>/dev/null | wc -l; }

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
