#!/usr/bin/env bash
# The installed game, started the way its menu entry starts it, from another working folder and
# with no content override, finds its content beside itself, drives a race headless, and logs
# to the state folder.
#   installed_race_test.sh PREFIX APP_ID
source "$(dirname "$0")/lib.sh"
prefix=$1 app=$2
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

exec_line=$(sed -n 's/^Exec=//p' "$prefix/share/applications/$app.desktop")
[ -n "$exec_line" ] || fail "the desktop entry has no Exec line"
cd "$home"
set +e
output=$(env -u COUNTERSTEER_CONTENT -u XDG_DATA_HOME -u XDG_CACHE_HOME -u DISPLAY -u WAYLAND_DISPLAY \
  HOME="$home" XDG_STATE_HOME="$home/state" PATH="$prefix/bin:/usr/bin:/bin" \
  $exec_line --headless --autoplay --race 1 --tier Easy 2>&1)
code=$?
set -e
[ $code -eq 0 ] || fail "the installed game exited $code: $output"
grep -q '"race": 1, "tier": "Easy"' <<<"$output" || fail "no race result: $output"
grep -q '"won": true' <<<"$output" || fail "the race was not won: $output"

log=$home/state/countersteer/countersteer.log
[ -f "$log" ] || fail "no log at $log"
grep -q "content $prefix/share/countersteer," "$log" || fail "the game did not read the installed content: $(head -1 "$log")"
[ -f "$home/.local/share/countersteer/prefs.sqlite" ] ||
  fail "the saved game is not in ~/.local/share/countersteer"
echo "raced from $home with the content of $prefix"
