#!/usr/bin/env bash
# Crash recovery through the real window under a window manager (twm): an
# editor with unsaved changes is killed (kill -9, then SIGTERM); the next
# start offers its copy; Recover and Save As give the edited level byte for
# byte, the user's own file untouched; Discard leaves nothing behind.
#   recovery.sh <editor> <examples folder>
set -euo pipefail
editor="$(realpath "$1")"
folder="$2"
source "$(dirname "${BASH_SOURCE[0]}")/twm-session.sh"
export XDG_STATE_HOME="$work/state"
recovery="$XDG_STATE_HOME/tessel/recovery"
main_title='CODENAME: Gravel-Rush Level Editor'
cp "$folder/first-steps.gvl" "$work/user.gvl"
cp "$folder/first-steps.gvl" "$work/original.gvl"
cp "$folder/tilemap.bmp" "$work/"

fail() { echo "FAIL: $*" >&2; cat "$work/editor.log" >&2 || true; ls -la "$recovery" >&2 || true; exit 1; }
gone() { # window id
  for _ in $(seq 300); do
    xdotool getwindowname "$1" >/dev/null 2>&1 || return 0
    xwininfo -id "$1" 2>/dev/null | grep -q IsViewable || return 0
    sleep 0.1
  done
  fail "window $1 stayed"
}
start() { # editor arguments
  (cd "$work" && exec env -u QT_QPA_PLATFORM "$editor" "$@") >"$work/editor.log" 2>&1 &
  editor_pid=$!
  pids+=("$editor_pid")
}
ended() {
  for _ in $(seq 200); do
    kill -0 "$editor_pid" 2>/dev/null || { wait "$editor_pid" 2>/dev/null || true; return 0; }
    sleep 0.1
  done
  fail "the editor did not end"
}
copies() { ls "$recovery"/*.copy 2>/dev/null | wc -l; }
# Picks background tile 1 and paints it onto the map.
edit() {
  local palette frame
  palette="$(shown 'Background Tile Palette')"
  frame="$(shown "$main_title")"
  xdotool mousemove --window "$palette" 36 12 click 1
  xdotool mousemove --window "$frame" 300 300 click 1
}
# The level a copy holds: what follows its "level" line.
level_of() { tail -n +9 "$1"; }
# Opens a menu by Alt and its letter and waits until its window is up:
# the editor has then handled every event sent before.
open_menu() { # frame, letter
  local before
  before="$(menus)"
  xdotool windowfocus --sync "$1"
  xdotool key "alt+$2"
  for _ in $(seq 300); do [ "$(menus)" -gt "$before" ] && return 0; sleep 0.1; done
  fail "the menu did not open"
}
menu() { # frame, menu letter, item letter
  open_menu "$1" "$2"
  xdotool key "$3"
}
recover_and_save_as() { # target
  local box frame dialog
  start
  box="$(shown Tessel)"
  xdotool windowfocus --sync "$box" 2>/dev/null || true
  xdotool key Return # Recover, the default
  gone "$box"
  frame="$(shown "$main_title")"
  menu "$frame" f a
  dialog="$(shown 'Save As')"
  xdotool windowfocus --sync "$dialog" 2>/dev/null || true
  xdotool type --delay 5 "$1"
  xdotool key Return
  for _ in $(seq 300); do [ -s "$1" ] && break; sleep 0.1; done
  [ -s "$1" ] || fail "Save As wrote no $1"
  # Saved: the copy has gone, and a SIGTERM leaves nothing.
  for _ in $(seq 300); do [ "$(copies)" -eq 0 ] && break; sleep 0.1; done
  [ "$(copies)" -eq 0 ] || fail "a copy stayed after Save As"
  kill -TERM "$editor_pid"
  ended
  [ -z "$(ls -A "$recovery")" ] || fail "the folder is not empty after a saved level's end"
}

echo "== kill -9"
start user.gvl
edit
for _ in $(seq 300); do [ "$(copies)" -eq 1 ] && break; sleep 0.1; done
[ "$(copies)" -eq 1 ] || fail "no recovery copy within 30 s of an edit"
[ "$(stat -c %a "$recovery"/*.copy)" = 600 ] || fail "the copy's mode is not 600"
kill -9 "$editor_pid"
ended
cp "$recovery"/*.copy "$work/killed.copy"
cmp -s "$work/user.gvl" "$work/original.gvl" || fail "the user's file was written"
cmp -s <(level_of "$work/killed.copy") "$work/original.gvl" && fail "the copy holds no edit"
# Later (Escape) keeps the copy for the next start.
start
box="$(shown Tessel)"
xdotool windowfocus --sync "$box" 2>/dev/null || true
xdotool key Escape
gone "$box"
kill -TERM "$editor_pid"
ended
cmp -s "$recovery"/*.copy "$work/killed.copy" || fail "Later did not keep the copy as it was"
recover_and_save_as "$work/recovered.gvl"
cmp "$work/recovered.gvl" <(level_of "$work/killed.copy") || fail "Save As after Recover differs from the copy"
cmp -s "$work/user.gvl" "$work/original.gvl" || fail "the user's file was written"

echo "== Discard"
start user.gvl
edit
for _ in $(seq 300); do [ "$(copies)" -eq 1 ] && break; sleep 0.1; done
kill -9 "$editor_pid"
ended
start
box="$(shown Tessel)"
xdotool windowfocus --sync "$box" 2>/dev/null || true
xdotool key alt+d
gone "$box"
kill -TERM "$editor_pid"
ended
[ -z "$(ls -A "$recovery")" ] || fail "Discard left something behind"

echo "== SIGTERM right after an edit"
start user.gvl
edit
# Once a menu is up the click has been handled; the copy would come 2 s later.
frame="$(shown "$main_title")"
open_menu "$frame" f
[ "$(copies)" -eq 0 ] || fail "a copy came before its time"
xdotool key Escape
kill -TERM "$editor_pid"
ended
[ "$(copies)" -eq 1 ] || fail "SIGTERM left no copy"
cp "$recovery"/*.copy "$work/terminated.copy"
cmp -s <(level_of "$work/terminated.copy") "$work/original.gvl" && fail "the last copy holds no edit"
recover_and_save_as "$work/recovered2.gvl"
cmp "$work/recovered2.gvl" <(level_of "$work/terminated.copy") || fail "Save As after Recover differs"
cmp -s "$work/user.gvl" "$work/original.gvl" || fail "the user's file was written"
echo "== SIGHUP (a logout) right after an edit"
start user.gvl
edit
frame="$(shown "$main_title")"
open_menu "$frame" f
xdotool key Escape
kill -HUP "$editor_pid"
ended
[ "$(copies)" -eq 1 ] || fail "SIGHUP left no copy"
cmp -s <(level_of "$recovery"/*.copy) "$work/original.gvl" && fail "the last copy holds no edit"
start
box="$(shown Tessel)"
xdotool windowfocus --sync "$box" 2>/dev/null || true
xdotool key alt+d
gone "$box"
kill -TERM "$editor_pid"
ended
[ -z "$(ls -A "$recovery")" ] || fail "Discard left something behind"
cmp -s "$work/user.gvl" "$work/original.gvl" || fail "the user's file was written"
echo "recovered after kill -9, SIGTERM and SIGHUP; Discard left nothing"
