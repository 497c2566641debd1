#!/usr/bin/env bash
# The real program on German and French keyboards, on an X display of its own that keeps the
# layout setxkbmap gives it (-noreset): Ctrl with the key the layout labels Z undoes the scene,
# the screen and the script (on a US keyboard that key is Y on a German layout and W on a French
# one); the Screen Editor's redo, save, copy, paste and tool letters follow the labels too, and
# German AltGr signs on tool letters choose no tool; text typed at a typist's pace right after
# Ctrl+S in the Script Editor, AltGr signs and umlauts among it, all goes in, in order, and the
# next Ctrl+S writes it; and switched to Dvorak, the Script Editor's Ctrl+V pastes and Ctrl+/
# comments where Dvorak puts V and '/'. Each check waits for the saved screen or script or the
# editor's state it needs.
# Usage: EditorKeyboardLayoutTest.sh <KorvoEditor> <content folder> [<layouts>]; needs Xvfb,
# setxkbmap and xdotool. The layouts are "de fr" unless given: one a test, they run beside each other.
set -uo pipefail
layouts=${3:-de fr}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/EditorProjectFixture.sh"
begin_program_test "$@"
for tool in Xvfb setxkbmap xdotool; do
	command -v "$tool" >/dev/null || fail "$tool is not installed"
done
use_validation_layer

# A display of the test's own: a shared one resets to its default layout whenever its last
# client leaves, and the layouts set here must not reach other tests.
xvfb=
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
Xvfb -displayfd 5 -screen 0 1920x1080x24 -noreset -nolisten tcp 5>"$work/display" 2>"$work/xvfb-log" &
xvfb=$!
wait_until 300 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb-log")"
export DISPLAY=":$(tr -d '\n' <"$work/display")"

# saved_ending <text>: true once the script file on disk ends with the text.
saved_ending() { tail -c "$(printf '%s' "$1" | wc -c)" "$script" | cmp -s - <(printf '%s' "$1"); }
saved_differs() { ! cmp -s "$script" "$1"; }
# open_at <x> <y>: a double click there, as on an item of the content browser.
open_at() {
	point "$1" "$2"
	xdo click --repeat 2 --delay 80 1
	settle
}
# screen_has <text> / screen_lacks <text>: whether the saved screen holds the text.
screen_has() { grep -qF -- "$1" "$screen"; }
screen_lacks() { ! grep -qF -- "$1" "$screen"; }

for layout in $layouts; do
	setxkbmap -layout "$layout" || fail "setxkbmap could not set the $layout layout"
	setxkbmap -query | grep -q "^layout: *$layout\$" || fail "the display did not keep the $layout layout"
	project="$work/Layout-$layout"
	title="KORVO Editor - Layout $layout"
	make_project "$project" "Layout $layout" "$content"
	script="$project/Content/Scripts/Bobber.lua"
	start_editor "$editor" --project "$project" --no-audio --api-port 0
	wait_for_port "$work/out" "$pid"
	wait_for_title "$title" "$pid" || fail "the editor did not open on the $layout layout"
	xdo windowraise "$(window_id)"

	# With the keyboard in the outliner, Ctrl and the key labelled Z undo the scene's edit.
	call '{"id":2,"cmd":"create_entity","params":{"name":"Extra","components":{"Transform":{"Position":[0,1,0]}}}}'
	entities=$(state_value entity_count)
	click_at 1300 345
	xdo key ctrl+z
	wait_for_state entity_count $((entities - 1)) "on the $layout layout Ctrl+Z did not undo the scene"

	# Hud.kui from the content browser's UI folder, its Title deleted and the screen saved.
	screen="$project/Content/UI/Hud.kui"
	open_at 955 765
	open_at 540 765
	click_at 189 292
	press key Delete
	press key ctrl+s
	wait_until 60 screen_lacks '"Title"' || fail "on the $layout layout the Screen Editor did not save the deleted Title"
	# Ctrl and the keys labelled Z and Y undo and redo it, each saved with the key labelled S.
	press key ctrl+z
	press key ctrl+s
	wait_until 60 screen_has '"Title"' || fail "on the $layout layout Ctrl+Z did not undo the screen's delete"
	press key ctrl+y
	press key ctrl+s
	wait_until 60 screen_lacks '"Title"' || fail "on the $layout layout Ctrl+Y did not redo the screen's delete"
	press key ctrl+z
	press key ctrl+s
	wait_until 60 screen_has '"Title"' || fail "on the $layout layout a second Ctrl+Z did not undo the screen's delete"
	# Ctrl+C and Ctrl+V: a copy of the selected Title goes in after it, selected.
	click_at 189 292
	press key ctrl+c
	press key ctrl+v
	press key ctrl+s
	wait_until 60 screen_has '"Title 2"' || fail "on the $layout layout Ctrl+C and Ctrl+V did not copy the Title"
	# The key labelled Z picks the Zoom tool, so Escape leaves the tool and keeps the selection,
	# which Delete then deletes.
	press key z
	press key Escape
	press key Delete
	press key ctrl+s
	wait_until 60 screen_lacks '"Title 2"' || fail "on the $layout layout the key labelled Z did not pick the Zoom tool"
	# On German keys AltGr types € on E and µ on M, which choose no tool: the click after them
	# makes no shape, so the drag below makes the only one.
	if [ "$layout" = de ]; then
		point 500 500
		press key ISO_Level3_Shift+e
		press key ISO_Level3_Shift+m
		click_at 500 500
	fi
	# The key labelled M picks the Rectangle tool (on a French keyboard the one right of L), and a
	# drag on the canvas draws a shape.
	point 500 500
	press key m
	press mousedown 1
	point 540 530
	point 600 560
	press mouseup 1
	press key ctrl+s
	wait_until 60 screen_has '"Type": "Shape"' || fail "on the $layout layout the key labelled M did not pick the Rectangle tool"
	shapes=$(grep -c '"Type": "Shape"' "$screen")
	[ "$shapes" = 1 ] || fail "on the $layout layout the screen has $shapes shapes, where AltGr+E and AltGr+M were to choose no tool"
	[ "$(state_value entity_count)" = $((entities - 1)) ] || fail "the shortcuts of the Screen Editor changed the scene"
	# The Screen Editor closed, and the content browser back at the top of Content.
	click_at 1283 180
	click_at 301 702

	# Bobber.lua from the content browser's Scripts folder, the caret at the end of its text.
	open_at 747 765
	open_at 540 765
	click_at 300 520
	xdo key ctrl+End
	settle
	# About twelve characters a second, Ctrl+S, and on at once: the save adds the final line feed.
	# The letters are on keys of their own on the layout (xdotool cannot type with dead keys).
	case $layout in
	de) words='Grüße, süß' ;;
	fr) words='été, où ça' ;;
	esac
	xdo type --delay 80 -- "-- ab"
	xdo key ctrl+s
	xdo type --delay 80 -- " t = { [1] = \"a@b\" } -- $words 5 €"
	settle
	xdo key ctrl+s
	typed="-- ab t = { [1] = \"a@b\" } -- $words 5 €"
	wait_until 60 saved_ending "return Bobber
$typed
" || fail "on the $layout layout the text typed after Ctrl+S did not all reach the script; it ends: $(tail -n 2 "$script")"
	cp "$script" "$work/typed.lua"
	# Ctrl and the key labelled Z undo the script's last step, and the scene keeps its entities.
	xdo key ctrl+z
	settle
	xdo key ctrl+s
	wait_until 60 saved_differs "$work/typed.lua" || fail "on the $layout layout Ctrl+Z did not undo the typing in the script"
	[ "$(state_value entity_count)" = $((entities - 1)) ] || fail "Ctrl+Z in the Script Editor changed the scene"

	# Switched to Dvorak, whose keys at the US '.' and '/' places type V and Z: Ctrl and the key
	# labelled V pastes the line Ctrl+C copied (rather than asking for completions), and Ctrl with
	# the key that types '/' comments the pasted line.
	if [ "$layout" = fr ]; then
		setxkbmap -layout us -variant dvorak || fail "setxkbmap could not set the Dvorak layout"
		xdo key ctrl+End Return
		xdo type --delay 80 -- "x = 10"
		xdo key shift+Home ctrl+c End Return ctrl+v ctrl+slash ctrl+s
		wait_until 60 saved_ending "
x = 10
-- x = 10
" || fail "on the Dvorak layout Ctrl+V did not paste the copied line or Ctrl+/ did not comment it; the script ends: $(tail -n 3 "$script")"
	fi

	call '{"id":3,"cmd":"quit","params":{"discard":true}}'
	end_cleanly
done
echo "PASS"
