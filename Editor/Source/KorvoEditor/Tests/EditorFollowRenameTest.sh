#!/usr/bin/env bash
# An open editor follows a folder rename, so its next save writes the new path. The Material
# Editor is opened on RockMat.kmat, whose base colour texture lies in the folder importset; in
# the content browser importset is selected, F2 pressed and Art typed at once; then Roughness is
# typed into its slider and Save pressed. The saved file must name Art/BigRock.png and hold the
# new Roughness, and the editor must end cleanly.
# Usage: EditorFollowRenameTest.sh <KorvoEditor> <content folder>; needs an X display and xdotool.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/EditorProjectFixture.sh"
begin_program_test "$@"
title="KORVO Editor - Rock Test"
use_validation_layer

mkdir -p "$work/tmp"

project="$work/Rock"
make_project "$project" "Rock Test" "$content"
mkdir -p "$project/Content/importset"
cp "$content/Models/Crate.png" "$project/Content/importset/BigRock.png"
material="$project/Content/RockMat.kmat"
printf '{\n  "Type": "Material",\n  "Version": 1,\n  "BaseColorTexture": "importset/BigRock.png"\n}\n' >"$material"

TMPDIR="$work/tmp" start_editor "$editor" --project "$project" --no-audio --api-port 0
wait_for_port "$work/out" "$pid"
wait_for_title "$title" "$pid" || fail "the editor did not open"

# The content browser shows Content: the folders importset, Models, Scenes, Scripts, Sounds and
# UI, then RockMat.kmat, whose double click opens the Material Editor at the window's left.
point 1165 765
press click --repeat 2 --delay 80 1
# F2 on the selected importset opens the rename with the name selected, so typing replaces it;
# the name is typed at once, as a hand does, while the field is still opening.
click_at 540 765
press key F2 type --delay 40 "Art"
press key Return
renamed() { [ -d "$project/Content/Art" ] && grep -q '"Art/BigRock.png"' "$material"; }
wait_until 60 renamed || fail "the rename did not move importset to Art and rewrite RockMat.kmat: $(cat "$material")"

# Ctrl+click turns the Roughness slider into a text field with its text selected.
point 297 432
press keydown ctrl
press click 1
press keyup ctrl
press type --delay 40 "0.25"
press key Return
# Save stands at the bottom of the window, shown once it is scrolled to its end.
point 200 400
for _ in $(seq 1 15); do press click 5; done
click_at 82 618
saved() { grep -Eq '"Roughness": *0\.25' "$material"; }
wait_until 60 saved || fail "Save did not write the new Roughness: $(cat "$material")"
grep -q '"BaseColorTexture": "Art/BigRock.png"' "$material" ||
	fail "the save wrote the texture's old path back: $(cat "$material")"
if grep -q importset "$material"; then
	fail "the saved material still names importset: $(cat "$material")"
fi

call '{"id":1,"cmd":"quit"}'
end_cleanly
echo "PASS"
