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

# The id of the shown window titled $1, waited for.
shown() {
  timeout 30 xdotool search --sync --onlyvisible --name "^$1\$" | head -n 1 ||
    fail "no window \"$1\" was shown"
}

# The number of shown windows of the editor (menus included).
menus() { xdotool search --onlyvisible --class tessel 2>/dev/null | wc -l; }
