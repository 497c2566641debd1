# Sourced by the editor's program tests, which define fail <message> or take it from
# use_work_folder.

# use_work_folder: a fresh $work removed at exit, where the editor started as $pid is killed if
# still running; fail <message> prints the message and the editor's out and log files there.
use_work_folder() {
	work=$(mktemp -d)
	pid=
	trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$work"' EXIT
	fail() {
		echo "FAIL: $1"
		cat "$work/out" "$work/log" 2>/dev/null
		exit 1
	}
}
# make_project <folder> <name> <content folder> writes a project of that name over a copy of the
# content, opening Scenes/Showcase.kmap.
make_project() {
	mkdir -p "$1"
	cp -r "$3" "$1/Content"
	printf '{\n  "format": "korvo-project",\n  "version": 1,\n  "name": "%s",\n  "defaultScene": "Scenes/Showcase.kmap"\n}\n' \
		"$2" >"$1/Project.vandproj"
}

# wait_for_title <title> <pid>: true once a window of exactly that title shows, false when the
# program ends or five minutes pass first: a program started under a loaded sanitizer run may
# take minutes to show its window.
wait_for_title() {
	local deadline=$((SECONDS + 300))
	until xwininfo -root -tree | grep -qF "\"$1\":"; do
		kill -0 "$2" 2>/dev/null || return 1
		[ "$SECONDS" -lt "$deadline" ] || return 1
		sleep 0.1
	done
}

# now_ms: the time in milliseconds, for tests that compare how long the program takes.
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# keep_least <variable> <value>: keeps the smaller, so a comparison of times takes each side's
# best run and one run slowed by the machine decides nothing.
keep_least() {
	if [ -z "${!1}" ] || [ "$2" -lt "${!1}" ]; then printf -v "$1" '%s' "$2"; fi
}

# wait_until <seconds> <command> [<argument>...]: true once the command succeeds, false when
# that many seconds pass first.
wait_until() {
	local deadline=$((SECONDS + $1))
	shift
	until "$@"; do
		[ "$SECONDS" -lt "$deadline" ] || return 1
		sleep 0.1
	done
}

# install_editor <program> <content folder>: an unpacked release of the program in
# $work/Install, set as $editor, with $HOME and the config folder below $work. The marker beside
# the program makes the editor keep its panel layout below that config folder, which is new,
# where a program run from the build tree keeps it in the build's EditorState folder: so the
# editor starts from the default layout that fixed clicks aim at, whatever split an earlier run
# or a user dragged there. The font is the one the build tree's program uses, so text and panels
# stand where they stand there.
install_editor() {
	local install="$work/Install"
	mkdir -p "$install/Fonts" "$work/home/config"
	: >"$install/KorvoInstall.json"
	cp -r "$2" "$install/Content"
	local font=/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Medium.ttf
	[ ! -f "$font" ] || cp "$font" "$install/Fonts/Roboto-Medium.ttf"
	ln "$1" "$install/KorvoEditor" 2>/dev/null || cp "$1" "$install/KorvoEditor"
	editor="$install/KorvoEditor"
	export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config"
}

# begin_program_test <KorvoEditor> <content folder>: how most program tests start, in a work
# folder of their own (use_work_folder) with the editor installed there (install_editor).
begin_program_test() {
	content=$2
	use_work_folder
	install_editor "$1" "$content"
}

# use_validation_layer: the Khronos layer reports through the loader when the test runner asks
# for validation.
use_validation_layer() {
	if [ "${KORVO_TEST_VALIDATION:-0}" = 1 ] && ls /usr/share/vulkan/explicit_layer.d/*khronos_validation* >/dev/null 2>&1; then
		export VK_INSTANCE_LAYERS=VK_LAYER_KHRONOS_validation
	fi
}

# start_editor <program> <arguments>: starts the program in the background as $pid, its output
# in $work/out and its errors in $work/log. Both are removed first: the child truncates them only
# once it runs, so until then they would still hold what an earlier run wrote.
start_editor() {
	rm -f "$work/out" "$work/log"
	"$@" >"$work/out" 2>"$work/log" &
	pid=$!
}

# wait_for_port <output file> <pid>: sets $port once the editor printed its control port;
# calls the sourcing script's fail when the program ends or five minutes pass first, the time a
# program started under a loaded sanitizer run may take. The file is read only once it is the
# program's own output: before the child has opened it, it may be an earlier run's, with that
# run's port.
wait_for_port() {
	port=
	local deadline=$((SECONDS + 300))
	while [ "$SECONDS" -lt "$deadline" ]; do
		if [ "$1" -ef "/proc/$2/fd/1" ]; then
			port=$(sed -n 's/^KORVO_API_PORT=\([0-9]*\)$/\1/p' "$1")
			[ -n "$port" ] && return 0
		fi
		kill -0 "$2" 2>/dev/null || fail "the editor ended before its control endpoint listened"
		sleep 0.1
	done
	fail "the editor printed no control port within five minutes"
}

fixture_folder=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# The set-up installs Debian's python3; a version manager's shim found first in PATH would start
# each of the hundreds of small scripts a program test runs several times slower. A variable, not
# a function: a function run in the background is a subshell of its own, which $pid would name in
# place of the interpreter.
python=python3
[ -x /usr/bin/python3 ] && python=/usr/bin/python3

# request <json>: one request on a fresh connection to $port; prints the reply line, read until
# it ends however long the editor's frames take (a loaded sanitizer run's may take minutes), or
# what came of it, with the reason on stderr and a failing status, when the editor closes the
# connection or ten minutes pass first.
request() {
	"$python" "$fixture_folder/ControlRequest.py" "$port" "$1"
}

# call <json>: sends the request and keeps its reply in $reply, failing the test unless the
# request succeeded.
reply=
call() {
	reply=$(request "$1") || fail "the request $1 was answered '$reply', cut short"
	case "$reply" in
	*'"ok":true'*) ;;
	*) fail "the request $1 was answered '$reply'" ;;
	esac
}

# call_each <json>...: the requests one after another on one connection, each sent once the last
# is answered, failing the test unless each succeeded: one process for a run of them.
call_each() {
	local replies line count=0
	replies=$("$python" "$fixture_folder/ControlRequest.py" "$port" "$@") ||
		fail "the requests $* were answered '$replies', cut short"
	while IFS= read -r line; do
		count=$((count + 1))
		case "$line" in
		*'"ok":true'*) ;;
		*) fail "request $count of $* was answered '$line'" ;;
		esac
	done <<<"$replies"
	[ "$count" = $# ] || fail "the requests $* were answered '$replies'"
}

# ui <python expression>: sets $ui_result to the expression over r, what the last frame of the
# editor at $port drew and took in (the endpoint's get_ui), where panel(<title>) is the first
# panel of that title drawn (None without one); fails the test unless the editor answers.
# ui_holds <python expression>: true when the expression holds.
ui_result=
ui() {
	ui_result=$("$python" "$fixture_folder/ControlRequest.py" "$port" --ui "$1" '{"id":0,"cmd":"get_ui"}') ||
		fail "the request {\"id\":0,\"cmd\":\"get_ui\"} was answered '$ui_result'"
}
ui_holds() {
	ui "$1"
	[ "$ui_result" = True ]
}

# panel_corner <title>: sets $corner to "<x> <y>", the top-left corner of the panel of that title
# as the last frame drew it, once one is drawn (within five minutes).
panel_corner() {
	local quoted
	quoted=$("$python" -c 'import sys; print(repr(sys.argv[1]))' "$1")
	wait_until 300 ui_holds "panel($quoted) is not None" || fail "the editor drew no panel '$1' within five minutes"
	ui "'%d %d' % (panel($quoted)['x'], panel($quoted)['y'])"
	corner=$ui_result
}

# xdo <arguments>: xdotool, tried again while it fails: a window query that meets a window
# vanishing meanwhile (BadWindow) is no reason to lose the step.
xdo() {
	local deadline=$((SECONDS + 60))
	until xdotool "$@" 2>>"$work/xdotool-errors"; do
		[ "$SECONDS" -lt "$deadline" ] || fail "xdotool $* kept failing: $(tail -n 1 "$work/xdotool-errors")"
		sleep 0.1
	done
}

# window_id: the window of the editor started as $pid, titled $title (with or without the
# unsaved mark), waited for up to a minute.
window_id() {
	local id=
	wait_until 60 eval 'id=$(xdotool search --pid "$pid" --name "^$title( \\*)?\$" 2>/dev/null | head -n 1); [ -n "$id" ]' ||
		fail "the editor's window is gone"
	printf '%s\n' "$id"
}

# settle: xdotool has ended, so the X server has handled what it sent and the events are on
# their way to the editor. The frame that answers first may have polled its window before they
# came; every later frame polled after. Once a later frame has no input waiting, the editor has
# handed all of it to its panels, a frame each where they must see it apart (the pointer, then
# a button's or a key's change), and drawn the frames that acted on it.
settle() {
	ui 'r["frame"]'
	wait_until 300 ui_holds "r['frame'] > $ui_result and not r['input_waiting']" ||
		fail "the editor did not take in its input within five minutes"
}

# wait_end <seconds> <pid>: waits that long at most for the child to end, then sets $code to its
# exit status; fails when it is still running, which it kills first: a program that never ends
# fails its test there, not at the test run's limit with nothing said.
has_ended() { ! kill -0 "$1" 2>/dev/null; }
wait_end() {
	if ! wait_until "$1" has_ended "$2"; then
		kill -9 "$2" 2>/dev/null
		fail "the program started as $2 did not end within $1 s"
	fi
	wait "$2"
	code=$?
}

# end_cleanly [<least frames>] [<pattern>]: waits for the editor started as $pid to end (five
# minutes at most: a loaded sanitizer run checks for leaks on its way out) and fails unless it
# ended with exit code 0 after presenting at least that many frames (one by default), with no
# error or validation line, nor one matching the pattern, in its out and log files. Sets
# $presented.
end_cleanly() {
	wait_end 300 "$pid"
	pid=
	[ "$code" = 0 ] || fail "the editor ended with $code"
	presented=$(sed -n 's/.*Exited after presenting \([0-9]*\) frames.*/\1/p' "$work/log" "$work/out" | head -n 1)
	[ -n "$presented" ] || fail "the editor did not end its loop"
	[ "$presented" -ge "${1:-1}" ] || fail "only $presented frames were presented, at least ${1:-1} were expected"
	if grep -E "\[Error\]|Validation Error|VUID-${2:+|$2}" "$work/out" "$work/log"; then
		fail "the log has errors"
	fi
}

# state_value <key>: that value of the editor's state.
state_value() {
	request '{"id":1,"cmd":"get_state"}' | sed -n "s/.*\"$1\":\\([^,}]*\\).*/\\1/p"
}
is_state() { [ "$(state_value "$1")" = "$2" ]; }
# wait_for_state <key> <value> <message>: fails with the message unless that value of the
# editor's state comes within a minute.
wait_for_state() {
	wait_until 60 is_state "$1" "$2" || fail "$3 (the $1 is $(state_value "$1"))"
}
# point <x> <y>: raises the editor's window and moves the pointer to that place in it; press
# <xdotool arguments>: sends them; click_at <x> <y>: a click of the left button there. Each
# settles before it returns.
point() {
	local id
	id=$(window_id)
	xdo windowraise "$id" mousemove --window "$id" "$1" "$2"
	settle
}
press() {
	xdo "$@"
	settle
}
click_at() {
	point "$1" "$2"
	press mousedown 1
	press mouseup 1
}
# point_in_panel <title> <x> <y>: point at that place of the panel, from its top-left corner,
# done once the editor has taken in the pointer there while the panel stood where it was asked
# (panels move while the first frames lay the window out): so a click there lands on what the
# panel draws there, at whatever frame rate. click_in_panel <title> <x> <y>: a click of the
# left button there.
point_in_panel() {
	local x y was deadline=$((SECONDS + 300))
	panel_corner "$1"
	while :; do
		was=$corner
		x=$((${corner% *} + $2))
		y=$((${corner#* } + $3))
		point "$x" "$y"
		panel_corner "$1"
		[ "$corner" != "$was" ] || break
		[ "$SECONDS" -lt "$deadline" ] || fail "the panel '$1' kept moving: from $was to $corner"
	done
	ui "'%g %g' % (r['pointer']['x'], r['pointer']['y'])"
	[ "$ui_result" = "$x $y" ] || fail "the editor has the pointer at $ui_result, not at $x $y in the panel '$1'"
}
click_in_panel() {
	point_in_panel "$@"
	press mousedown 1
	press mouseup 1
}

# drag_to <x> <y> <to x> <to y>: presses the left button at the first place, moves past the drag
# threshold and over the second frame by frame, as a hand would, and lets go there.
drag_to() {
	point "$1" "$2"
	press mousedown 1
	point $(($1 + 12)) $(($2 + 12))
	point "$3" "$4"
	point $(($3 + 2)) "$4"
	press mouseup 1
}
