#!/usr/bin/env bash
# Runs a program test on a virtual display of its own, so program tests run beside each other:
# no test's clicks, keys or window searches meet another's editor. The server picks a free
# display itself (-displayfd), so tests started at once never race for one. -noreset: an editor
# that starts its own successor (Recover, File > Open Project) may leave the display without a
# client just as the successor connects; a server that resets then turns it away. The server
# ends with this script, however it ends (a test runner's kill at its time limit included).
# Usage: OnOwnDisplay.sh <command> [<argument>...]; the command's exit code is this script's.
set -uo pipefail
ready=$(mktemp)
server= test=
trap '[ -n "$test" ] && kill "$test" 2>/dev/null; [ -n "$server" ] && { kill "$server"; wait "$server"; } 2>/dev/null; rm -f "$ready" "$ready.log"' EXIT
trap 'exit 143' TERM INT
setpriv --pdeathsig TERM Xvfb -displayfd 3 -screen 0 1920x1080x24 -noreset -nolisten tcp 3>"$ready" 2>"$ready.log" &
server=$!
# A server started under a loaded sanitizer run may take a while to listen.
deadline=$((SECONDS + 300))
until grep -q '^[0-9][0-9]*$' "$ready"; do
	if ! kill -0 "$server" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
		echo "FAIL: the virtual display did not start: $(cat "$ready.log")"
		exit 1
	fi
	sleep 0.1
done
# In the background, so a kill of this script ends the test and the server at once.
DISPLAY=":$(cat "$ready")" "$@" &
test=$!
wait "$test"
status=$?
test=
exit "$status"
