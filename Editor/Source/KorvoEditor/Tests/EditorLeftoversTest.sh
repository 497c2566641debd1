#!/usr/bin/env bash
# Opening a project removes only what is certainly left of a save that was cut short: a file of
# the writer's own temporary name beside the file it was made for, written before the editor
# started. Files that merely look like one, and one another program may be writing now, stay.
# Usage: EditorLeftoversTest.sh <KorvoEditor> <content folder>; needs an X display.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/EditorProjectFixture.sh"
begin_program_test "$@"
project="$work/Leftovers"
make_project "$project" "Leftovers" "$content"

# file below the project | the file it was made for stands beside it | when it was last written |
# what opening the project does with it. Only the folders the editor writes in are swept: Content,
# its own .korvo folder and the project file's folder for the project file itself.
cases=(
	"Content/Scenes/.Showcase.kmap.0123456789abcdef.tmp|beside|1 hour ago|removed"
	".Project.vandproj.fedcba9876543210.tmp|beside|1 hour ago|removed"
	".korvo/Recovery/.Autosave.kmap.0123456789abcdef.tmp|beside|1 hour ago|removed"
	"Content/.notes.0123456789abcdef.tmp|alone|1 hour ago|kept"
	"Docs/.draft.fedcba9876543210.tmp|alone|1 hour ago|kept"
	"Docs/.readme.md.0123456789abcdef.tmp|beside|1 hour ago|kept"
	".git/.HEAD.fedcba9876543210.tmp|beside|1 hour ago|kept"
	"Content/.git/.index.0123456789abcdef.tmp|beside|1 hour ago|kept"
	"Content/Scenes/.Showcase.kmap.1111111111111111.tmp|beside|1 hour|kept"
)
for entry in "${cases[@]}"; do
	IFS='|' read -r file target written _ <<<"$entry"
	mkdir -p "$(dirname "$project/$file")"
	if [ "$target" = beside ]; then
		name=$(basename "$file")
		name=${name#.}
		beside="$(dirname "$project/$file")/${name%.????????????????.tmp}"
		[ -e "$beside" ] || printf 'the user'"'"'s' >"$beside"
	fi
	printf 'cut short' >"$project/$file"
	touch -d "$written" "$project/$file"
done

"$editor" --project "$project" --smoke-test >"$work/out" 2>"$work/log"
code=$?
[ "$code" = 0 ] || fail "the editor ended with $code"
for entry in "${cases[@]}"; do
	IFS='|' read -r file _ written fate <<<"$entry"
	if [ -e "$project/$file" ]; then now=kept; else now=removed; fi
	[ "$now" = "$fate" ] || fail "$file (written $written) was $now"
done
grep -q "Removed 3 unfinished temporary files that an interrupted save left in the project" "$work/log" ||
	fail "the Log does not count the three removed files"
echo "PASS"
