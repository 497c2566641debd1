# Sourced by the editor's program tests: make_project <folder> <name> <content folder> writes a
# project of that name over a copy of the content, opening Scenes/Showcase.kmap.
make_project() {
	mkdir -p "$1"
	cp -r "$3" "$1/Content"
	printf '{\n  "format": "korvo-project",\n  "version": 1,\n  "name": "%s",\n  "defaultScene": "Scenes/Showcase.kmap"\n}\n' \
		"$2" >"$1/Project.vandproj"
}

# wait_for_title <title> <pid>: true once a window of exactly that title shows, false when the
# program ends or a minute passes first.
wait_for_title() {
	for _ in $(seq 1 600); do
		if xwininfo -root -tree | grep -qF "\"$1\":"; then
			return 0
		fi
		kill -0 "$2" 2>/dev/null || return 1
		sleep 0.1
	done
	return 1
}
