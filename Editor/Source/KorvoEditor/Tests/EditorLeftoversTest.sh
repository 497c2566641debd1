#!/usr/bin/env bash
# Opening a project removes only what is certainly left of a save that was cut short: a file of
# the writer's own temporary name beside the file it was made for, whose writer's lock no one
# holds. Files that merely look like one, and one another program is writing now, stay.
# Usage: EditorLeftoversTest.sh <KorvoEditor> <content folder>; needs an X display.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/EditorProjectFixture.sh"
begin_program_test "$@"
project="$work/Leftovers"
make_project "$project" "Leftovers" "$content"

# file below the project | the file it was made for stands beside it | when it was last written |
# whether its writer still holds its lock | what opening the project does with it. Only the folders the editor writes in are swept: Content,
# its own .korvo folder and the project file's folder for the project file itself.
cases=(
	"Content/Scenes/.Showcase.kmap.0123456789abcdef.tmp|beside|1 hour ago|free|removed"
	".Project.vandproj.fedcba9876543210.tmp|beside|1 hour ago|free|removed"
	".korvo/Recovery/.Autosave.kmap.0123456789abcdef.tmp|beside|1 hour ago|free|removed"
	"Content/.notes.0123456789abcdef.tmp|alone|1 hour ago|free|kept"
	"Docs/.draft.fedcba9876543210.tmp|alone|1 hour ago|free|kept"
	"Docs/.readme.md.0123456789abcdef.tmp|beside|1 hour ago|free|kept"
	".git/.HEAD.fedcba9876543210.tmp|beside|1 hour ago|free|kept"
	"Content/.git/.index.0123456789abcdef.tmp|beside|1 hour ago|free|kept"
	"Content/Scenes/.Showcase.kmap.1111111111111111.tmp|beside|1 hour ago|held|kept"
)
for entry in "${cases[@]}"; do
	IFS='|' read -r file target written lock _ <<<"$entry"
	mkdir -p "$(dirname "$project/$file")"
	if [ "$target" = beside ]; then
		name=$(basename "$file")
		name=${name#.}
		beside="$(dirname "$project/$file")/${name%.????????????????.tmp}"
		[ -e "$beside" ] || printf 'the user'"'"'s' >"$beside"
	fi
	printf 'cut short' >"$project/$file"
	touch -d "$written" "$project/$file"
	# A writer at work, as another program's save waiting on a slow disk: its lock stays held on
	# this shell's descriptor for the whole run.
	if [ "$lock" = held ]; then
		exec 7<"$project/$file"
		flock -x 7 || fail "$file could not be locked"
	fi
done

"$editor" --project "$project" --smoke-test >"$work/out" 2>"$work/log"
code=$?
[ "$code" = 0 ] || fail "the editor ended with $code"
for entry in "${cases[@]}"; do
	IFS='|' read -r file _ written lock fate <<<"$entry"
	if [ -e "$project/$file" ]; then now=kept; else now=removed; fi
	[ "$now" = "$fate" ] || fail "$file (written $written, its lock $lock) was $now"
done
grep -q "Removed 3 unfinished temporary files that an interrupted save left in the project" "$work/log" ||
	fail "the Log does not count the three removed files"
echo "PASS"
