#!/usr/bin/env bash
# Without a display the editor says in one line that it needs one, naming
# DISPLAY and QT_QPA_PLATFORM, and exits with status 1 (not SIGABRT).
#   no-display.sh <editor> <level>
set -uo pipefail
editor="$1" level="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0
# name | environment changes
cases=(
  "DISPLAY unset|-u DISPLAY -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY"
  "DISPLAY wrong|-u QT_QPA_PLATFORM -u WAYLAND_DISPLAY DISPLAY=:987"
  "xcb chosen, DISPLAY unset|-u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb"
  "wayland then xcb, neither there|-u DISPLAY WAYLAND_DISPLAY=none-here QT_QPA_PLATFORM=wayland;xcb"
)
for entry in "${cases[@]}"; do
  name="${entry%%|*}"
  read -r -a changes <<<"${entry#*|}"
  for args in "" "$level"; do
    # shellcheck disable=SC2086
    timeout 20 env "${changes[@]}" XDG_STATE_HOME="$work/state" "$editor" $args \
      >"$work/out" 2>"$work/err"
    status=$?
    lines="$(wc -l <"$work/err")"
    if [ "$status" -ne 1 ] || [ "$lines" -ne 1 ] || ! grep -q DISPLAY "$work/err" ||
       ! grep -q QT_QPA_PLATFORM "$work/err" || [ -s "$work/out" ]; then
      echo "FAIL ($name${args:+, with a level}): status $status, $lines line(s):" >&2
      cat "$work/err" >&2
      failed=1
    fi
  done
done
[ "$failed" -eq 0 ] && echo "every start without a display said so in one line and exited 1"
exit "$failed"
