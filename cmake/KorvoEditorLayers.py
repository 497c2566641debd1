#!/usr/bin/env python3
"""Checks that the editor's areas stand in floors.

Every #include of an editor source is resolved to the file the compiler would open: a quoted name
beside the including file first, then in the include folders the areas build with (Public and
Private of the editor root, and Tests for the tests). When that file belongs to another area, that
area must be declared before the includer's in Editor/CMakeLists.txt and be listed in its AREAS;
the shared test helpers in Tests/Support include no area at all. Comments are skipped, so an
include that is commented out counts for nothing, and an include the check cannot follow (a name
given through a macro) is refused, so that nothing slips past it.

    KorvoEditorLayers.py --root <editor source folder> --areas <areas file>
    KorvoEditorLayers.py --self-test

The areas file (written at configure time) is JSON: {"order": [areas as declared],
"uses": {area: [its AREAS]}}. The exit status is 0 when the areas stand in floors and 1 otherwise,
with one line per problem; --self-test runs the check on small trees of its own cases.
"""

import argparse
import json
import os
import re
import subprocess
import sys
import tempfile

SOURCE_SUFFIXES = (".h", ".hpp", ".inl", ".cpp")
SUPPORT = "Support"
DIRECTIVE = re.compile(r"[ \t]*#[ \t]*include(?![A-Za-z0-9_])[ \t]*(.*)")
QUOTED = re.compile(r'"([^"]*)"[ \t]*$')
ANGLED = re.compile(r"<([^>]*)>[ \t]*$")
RAW_PREFIXES = ("R", "u8R", "uR", "UR", "LR")
RAW_DELIMITER = re.compile(r"([^ ()\\\t\n]{0,16})\(")


def strip_comments(text):
    """The text with every comment replaced by a blank and every raw string literal emptied (it may
    hold whole lines), keeping each newline where it was, so lines keep their numbers. Other
    literals stay as they are: the check only steps over them, so that a comment marker inside
    one starts no comment."""
    out = []
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        if c == "/" and text.startswith("//", i):
            # A line comment runs to a newline that no backslash continues.
            i += 2
            while i < n and text[i] != "\n":
                if text[i] == "\\" and text.startswith("\\\n", i):
                    out.append("\n")
                    i += 1
                i += 1
            out.append(" ")
        elif c == "/" and text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append(" " + "\n" * text.count("\n", i, end))
            i = end
        elif c == '"' or c == "'":
            previous = text[i - 1] if i > 0 else ""
            start = i
            while start > 0 and (text[start - 1].isalnum() or text[start - 1] == "_"):
                start -= 1
            raw = RAW_DELIMITER.match(text, i + 1) if c == '"' and text[start:i] in RAW_PREFIXES else None
            if raw is not None:
                close = ")" + raw.group(1) + '"'
                end = text.find(close, raw.end())
                end = n if end < 0 else end + len(close)
                out.append('""' + "\n" * text.count("\n", i, end))
                i = end
                continue
            if c == "'" and (previous.isalnum() or previous == "_"):
                # A digit separator (1'000) or the end of a prefix the check does not care for.
                out.append(c)
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = j + 1 if j < n and text[j] == c else j
            out.append(text[i:j])
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def find_includes(text):
    """(line, text after #include) for each include directive, in order, line numbers from 1."""
    lines = strip_comments(text).split("\n")
    found = []
    number = 0
    while number < len(lines):
        start = number
        line = lines[number]
        # A directive may go on over lines that end in a backslash.
        while line.endswith("\\") and number + 1 < len(lines):
            number += 1
            line = line[:-1] + lines[number]
        match = DIRECTIVE.match(line)
        if match:
            found.append((start + 1, match.group(1).strip()))
        number += 1
    return found


def area_of(relative):
    """The area a path below the editor root belongs to, or None."""
    parts = relative.split("/")
    if len(parts) >= 4 and parts[0] == "Public" and parts[1] == "KorvoEditorUi":
        return parts[2]
    if len(parts) >= 3 and parts[0] in ("Private", "Tests"):
        return parts[1]
    return None


def include_folders(root, relative):
    """The include folders of the target that compiles the file, in the compiler's order."""
    if relative.startswith("Tests/"):
        return [os.path.join(root, "Private"), os.path.join(root, "Tests"), os.path.join(root, "Public")]
    return [os.path.join(root, "Public"), os.path.join(root, "Private")]


def resolve(root, relative, name, quoted):
    """The path below root of the file the compiler opens for the include, or None when it opens
    none of the editor's files (an engine or system header)."""
    places = [os.path.dirname(os.path.join(root, relative))] if quoted else []
    places += include_folders(root, relative)
    for place in places:
        # The file system walks the path as the compiler does, "." and ".." and doubled slashes included.
        candidate = os.path.join(place, name)
        if os.path.isfile(candidate):
            found = os.path.relpath(os.path.realpath(candidate), os.path.realpath(root))
            found = found.replace(os.sep, "/")
            return None if found.startswith("../") else found
    return None


def list_sources(root):
    files = []
    for top in ("Private", "Public", "Tests"):
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in names:
                if name.endswith(SOURCE_SUFFIXES):
                    files.append(os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/"))
    return sorted(files)


def check(root, order, uses):
    """The problems found, one sentence each, and the number of files checked."""
    problems = []
    files = list_sources(root)
    for relative in files:
        area = area_of(relative)
        if area is None:
            continue
        if area not in order and area != SUPPORT:
            problems.append(f"{relative}: its folder {area} is no area; "
                            "declare it with korvo_add_editor_area in Editor/CMakeLists.txt.")
            continue
        with open(os.path.join(root, relative), encoding="utf-8", errors="replace") as source:
            text = source.read()
        for line, rest in find_includes(text):
            quoted = QUOTED.match(rest)
            angled = ANGLED.match(rest)
            if not quoted and not angled:
                problems.append(f"{relative}:{line}: includes {rest or 'nothing'}, which the check cannot follow to "
                                "a file; name the header in quotes or angle brackets.")
                continue
            name = (quoted or angled).group(1)
            used_file = resolve(root, relative, name, quoted is not None)
            used = area_of(used_file) if used_file else None
            if used is None or used == area or used == SUPPORT or used not in order:
                continue
            if area == SUPPORT:
                why = "the shared test helpers in Tests/Support stand below every area and may include none"
                fix = "move what they need into Tests/Support or into the engine"
            elif order.index(used) > order.index(area):
                why = f"area {area} includes area {used}, which is declared after it and so stands above it"
                fix = (f"move the shared piece down to {area}'s floor or below (or into the engine module that "
                       "owns the data) with git mv, and rewrite the includes")
            elif used not in uses.get(area, []):
                why = f"area {area} includes area {used}, which stands below it but is not in its AREAS"
                fix = f"add {used} to korvo_add_editor_area({area} AREAS ...) in Editor/CMakeLists.txt"
            else:
                continue
            shown = f'"{name}"' if quoted else f"<{name}>"
            problems.append(f"{relative}:{line}: includes {shown} ({used_file}): {why}; {fix}.")
    return problems, len(files)


def run_check(root, areas_file):
    root = os.path.abspath(root)
    try:
        with open(areas_file, encoding="utf-8") as source:
            areas = json.load(source)
        order = list(areas["order"])
        uses = {area: list(used) for area, used in areas["uses"].items()}
    except (OSError, ValueError, KeyError, TypeError, AttributeError) as error:
        print(f"Cannot read the areas file {areas_file}: {error}", file=sys.stderr)
        return 2
    if not list_sources(root):
        print(f"No editor sources below {root}: give the folder holding Private, Public and Tests.",
              file=sys.stderr)
        return 2
    problems, count = check(root, order, uses)
    order_text = ", ".join(order)
    if problems:
        print(f"The editor's areas must stand in floors, each including only areas declared before it in "
              f"Editor/CMakeLists.txt ({order_text}); {len(problems)} problem(s) in {root}, the first named first:",
              file=sys.stderr)
        for problem in problems:
            print(problem, file=sys.stderr)
        return 1
    print(f"The editor's areas stand in floors ({order_text}); {count} files checked.")
    return 0


# ---- Cases the check must get right, each a small tree of its own

CASE_AREAS = {
    "order": ["Shell", "Session", "Content", "Animation", "MainWindow"],
    "uses": {"Shell": [], "Session": ["Shell"], "Content": ["Session", "Shell"], "Animation": ["Shell"],
             "MainWindow": ["Shell", "Session", "Content", "Animation"]},
}
CONTENT_HEADERS = {
    "Public/KorvoEditorUi/Content/ContentOperations.h": "#pragma once\n",
    "Private/Content/ContentCopy.h": "#pragma once\n",
}
SESSION_FILE = "Private/Session/EditorSession.cpp"

# Name, files (beside the two Content headers), whether the check passes, and for a failure the
# text its report holds (or a list of texts).
CASES = [
    ("a downward include is allowed",
     {"Private/Content/ContentCopy.cpp": '#include "KorvoEditorUi/Session/EditorSession.h"\n',
      "Public/KorvoEditorUi/Session/EditorSession.h": "#pragma once\n"}, True, ""),
    ("an upward include by its public name",
     {SESSION_FILE: '#include "KorvoEditorUi/Content/ContentOperations.h"\n'}, False,
     f'{SESSION_FILE}:1: includes "KorvoEditorUi/Content/ContentOperations.h" '
     "(Public/KorvoEditorUi/Content/ContentOperations.h): area Session includes area Content, which is "
     "declared after it"),
    ("an upward include relative to the includer",
     {SESSION_FILE: '#include "../Content/ContentCopy.h"\n'}, False,
     f'{SESSION_FILE}:1: includes "../Content/ContentCopy.h" (Private/Content/ContentCopy.h)'),
    ("an upward include in angle brackets",
     {SESSION_FILE: "#include <KorvoEditorUi/Content/ContentOperations.h>\n"}, False,
     f"{SESSION_FILE}:1: includes <KorvoEditorUi/Content/ContentOperations.h>"),
    ("an upward include through dots into Public",
     {SESSION_FILE: '#include "./../../Public/KorvoEditorUi/Content/ContentOperations.h"\n'}, False,
     "(Public/KorvoEditorUi/Content/ContentOperations.h): area Session includes area Content"),
    ("an upward include with doubled slashes",
     {SESSION_FILE: '#include "KorvoEditorUi//Content//ContentOperations.h"\n'}, False,
     f'{SESSION_FILE}:1: includes "KorvoEditorUi//Content//ContentOperations.h"'),
    ("an include through a macro is refused",
     {SESSION_FILE: '#define KORVO_HEADER "KorvoEditorUi/Content/ContentOperations.h"\n'
                    "#include KORVO_HEADER\n"}, False,
     f"{SESSION_FILE}:2: includes KORVO_HEADER, which the check cannot follow to a file"),
    ("an include inside a block comment counts for nothing",
     {SESSION_FILE: '/* Not here:\n#include "KorvoEditorUi/Content/ContentOperations.h"\n*/\n'
                    '// #include "../Content/ContentCopy.h"\n'}, True, ""),
    ("a line after a block comment keeps its number",
     {SESSION_FILE: '/* one\ntwo\nthree */ #include "../Content/ContentCopy.h"\n'}, False,
     f'{SESSION_FILE}:3: includes "../Content/ContentCopy.h"'),
    ("a block comment opened in a line comment hides nothing",
     {SESSION_FILE: '// what /* opens here\n#include "../Content/ContentCopy.h"\n'}, False,
     f'{SESSION_FILE}:2: includes "../Content/ContentCopy.h"'),
    ("a comment opener in a string hides nothing",
     {SESSION_FILE: 'const char* Glob = "Content/*";\nconst char* Raw = R"x(a "/*" b)x";\n'
                    '#include "../Content/ContentCopy.h"\nconst char* Close = "*/";\n'}, False,
     f'{SESSION_FILE}:3: includes "../Content/ContentCopy.h"'),
    ("an include inside a raw string counts for nothing",
     {SESSION_FILE: 'const char* Text = R"(\n#include "../Content/ContentCopy.h"\n)";\n'}, True, ""),
    ("a line comment continued by a backslash takes the next line",
     {SESSION_FILE: '// a comment \\\n#include "../Content/ContentCopy.h"\n#include \\\n"../Content/ContentCopy.h"\n'},
     False, [f'{SESSION_FILE}:3: includes "../Content/ContentCopy.h"', "1 problem(s)"]),
    ("a quoted name found beside the includer is its own",
     {SESSION_FILE: '#include "Content/ContentCopy.h"\n', "Private/Session/Content/ContentCopy.h": ""}, True, ""),
    ("a name in angle brackets is not looked for beside the includer",
     {SESSION_FILE: "#include <Content/ContentCopy.h>\n", "Private/Session/Content/ContentCopy.h": ""}, False,
     f"{SESSION_FILE}:1: includes <Content/ContentCopy.h> (Private/Content/ContentCopy.h)"),
    ("an engine or system header is no area",
     {SESSION_FILE: '#include "KorvoCore/Registry.h"\n#include <imgui.h>\n#include "Missing/Header.h"\n'}, True, ""),
    ("a lower area that is not in the AREAS",
     {"Private/Animation/Clips.cpp": '#include "KorvoEditorUi/Content/ContentOperations.h"\n'}, False,
     "area Animation includes area Content, which stands below it but is not in its AREAS"),
    ("a test includes a test helper of an area above it",
     {"Tests/Session/SessionTests.cpp": '#include "Content/ContentFixture.h"\n',
      "Tests/Content/ContentFixture.h": "#pragma once\n"}, False,
     "Tests/Session/SessionTests.cpp:1: includes \"Content/ContentFixture.h\" (Tests/Content/ContentFixture.h)"),
    ("the shared test helpers include no area",
     {"Tests/Support/Fixture.cpp": '#include "KorvoEditorUi/Content/ContentOperations.h"\n'}, False,
     "the shared test helpers in Tests/Support stand below every area"),
    ("a folder that is no area",
     {"Private/Stray/Stray.cpp": "int Stray = 0;\n"}, False, "Private/Stray/Stray.cpp: its folder Stray is no area"),
]


def run_cases():
    failures = []
    for name, files, passes, expected in CASES:
        with tempfile.TemporaryDirectory(prefix="korvo-layers-") as folder:
            root = os.path.join(folder, "KorvoEditorUi")
            for relative, text in {**CONTENT_HEADERS, **files}.items():
                path = os.path.join(root, relative)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w", encoding="utf-8") as target:
                    target.write(text)
            areas_file = os.path.join(folder, "Areas.json")
            with open(areas_file, "w", encoding="utf-8") as target:
                json.dump(CASE_AREAS, target)
            run = subprocess.run([sys.executable, os.path.abspath(__file__), "--root", root, "--areas", areas_file],
                                 capture_output=True, text=True, check=False)
            report = run.stdout + run.stderr
            if (run.returncode == 0) != passes:
                failures.append(f"{name}: the check should {'pass' if passes else 'fail'} but exited with "
                                f"{run.returncode}:\n{report}")
            else:
                for text in [expected] if isinstance(expected, str) else expected:
                    if text not in report:
                        failures.append(f"{name}: the report lacks '{text}':\n{report}")
    for failure in failures:
        print(failure, file=sys.stderr)
    print(f"{len(CASES) - len(failures)} of {len(CASES)} cases of the area check hold.")
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser(description="Checks that the editor's areas stand in floors.")
    parser.add_argument("--root", help="the editor source folder, holding Private, Public and Tests")
    parser.add_argument("--areas", help="the areas file written at configure time")
    parser.add_argument("--self-test", action="store_true", help="run the check on its own small cases")
    arguments = parser.parse_args()
    if arguments.self_test:
        return run_cases()
    if not arguments.root or not arguments.areas:
        parser.error("give --root <editor source folder> and --areas <areas file>, or --self-test")
    return run_check(arguments.root, arguments.areas)


if __name__ == "__main__":
    sys.exit(main())
