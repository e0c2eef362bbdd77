#!/usr/bin/env bash
# Under an address-space cap that leaves room for a 16384 x 16384 level but
# not for much more (ulimit -v 900000), `tessel LEVEL` must not hang: within
# 10 s the level is either refused with the load-failure message (a box
# captioned "Tessel") or drawn (the middle of the main window is not all
# black) with the editor answering (a menu opens). Runs on the X display of
# the environment (an Xvfb server).
#   memory-cap.sh <editor> <pixel counter> <examples folder>
set -euo pipefail
editor="$(realpath "$1")"
pixels="$2"
folder="$3"
work="$(mktemp -d)"
pid=""
cleanup() {
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_STATE_HOME="$work/state"
cp "$folder/tilemap.bmp" "$work/"
# The level file: header, title, description, players, 16384 and 16384,
# then zero cells and 48 empty texts (a sparse file).
{
  head -c 4 "$folder/first-steps.gvl"
  printf 'Huge\0\0\1\0\0\0\0\100\0\0\0\100\0\0'
} >"$work/huge.gvl"
truncate -s +$((2 * 16384 * 16384 + 48)) "$work/huge.gvl"

(cd "$work" && ulimit -v 900000 && exec env -u QT_QPA_PLATFORM "$editor" huge.gvl) \
  >"$work/editor.log" 2>&1 &
pid=$!
shown() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }
windows() { xdotool search --onlyvisible --class tessel 2>/dev/null | wc -l; }
# The map is drawn: fewer than nine in ten of the middle's pixels are black.
painted() {
  local black total
  read -r black total < <("$pixels" 'CODENAME: Gravel-Rush Level Editor' || echo "0 0")
  [ "$total" -gt 0 ] && [ $((black * 10)) -lt $((total * 9)) ]
}
deadline=$((SECONDS + 10))
outcome=""
while [ "$SECONDS" -lt "$deadline" ] && [ -z "$outcome" ]; do
  kill -0 "$pid" 2>/dev/null || { outcome="ended"; break; }
  if [ -n "$(shown Tessel)" ]; then
    outcome="refused with its message"
  elif [ -n "$(shown 'Background Tile Palette')" ] && [ -z "${asked:-}" ] && painted; then
    # Loaded and drawn: the editor must still answer; a menu opens.
    frame="$(shown 'CODENAME: Gravel-Rush Level Editor')"
    before="$(windows)"
    xdotool windowfocus "$frame" 2>/dev/null || true
    xdotool key --window "$frame" alt+f 2>/dev/null || true
    asked=1
  elif [ -n "${asked:-}" ] && [ "$(windows)" -gt "$before" ]; then
    outcome="drawn, and a menu opened"
  fi
  [ -z "$outcome" ] && sleep 0.1
done
case "$outcome" in
  "refused with its message" | "drawn, and a menu opened")
    echo "under the cap the level was $outcome" ;;
  *)
    echo "FAIL: under the cap the editor ${outcome:-hung for 10 s}" >&2
    cat "$work/editor.log" >&2
    exit 1 ;;
esac
