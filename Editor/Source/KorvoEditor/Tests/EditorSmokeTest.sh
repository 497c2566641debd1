#!/usr/bin/env bash
# The editor opened on a project runs its smoke test: the window is titled after the project,
# 120 frames are presented and the program ends with exit code 0.
# Usage: EditorSmokeTest.sh <KorvoEditor> <content folder>; needs an X display.
set -uo pipefail
editor=$1
content=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/EditorProjectFixture.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $1"; cat "$work/log"; exit 1; }
install_editor "$editor" "$content"
make_project "$work/Smoke" "Smoke Test" "$content"

"$editor" --project "$work/Smoke" --smoke-test 2>"$work/log" &
pid=$!
titled=0
wait_for_title "KORVO Editor - Smoke Test" "$pid" && titled=1
wait_end 900 "$pid"
[ "$titled" = 1 ] || fail "no window titled 'KORVO Editor - Smoke Test'"
[ "$code" = 0 ] || fail "exit code $code"
grep -q "Exited after presenting 120 frames" "$work/log" || fail "no presented-frame line"
echo "PASS"
