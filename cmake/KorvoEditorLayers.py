#!/usr/bin/env python3
"""Checks that the editor's areas stand in floors.

Every #include of an editor source is resolved to the file the compiler would open: a quoted name
beside the including file first, then in the include folders the areas build with (Public and
Private of the editor root, and Tests for the tests). When that file belongs to another area, that
area must be declared before the includer's in Editor/CMakeLists.txt and be listed in its AREAS;
the shared test helpers in Tests/Support include no area at all. A header that belongs to no area
(Public/KorvoEditorUi/X.h, or one beside the editor root such as Editor/Source/KorvoEditor/X.h) is
no way round: its includes count as the includer's, however deep. Every file the compiler may be
given or may include is read, whatever its suffix. Comments and the blocks the preprocessor drops
(#if 0 and the branches after a true one) are skipped, so an include that is commented out counts
for nothing; an include under a condition the check cannot judge (#ifdef, a macro's value) counts
as compiled, and its report says so. An include the check cannot follow (a name given through a
macro) is refused, so that nothing slips past it.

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

# Sources and headers of every spelling the compiler takes; a file of another name that an include
# reaches is read as well.
SOURCE_SUFFIXES = (".h", ".hh", ".hpp", ".hxx", ".h++", ".inl", ".inc", ".ipp", ".tpp", ".txx", ".ixx", ".cppm",
                   ".c", ".cc", ".cpp", ".cxx", ".c++")
SUPPORT = "Support"
DIRECTIVE = re.compile(r"[ \t]*#[ \t]*include(?![A-Za-z0-9_])[ \t]*(.*)")
CONDITIONAL = re.compile(r"[ \t]*#[ \t]*(if|ifdef|ifndef|elif|elifdef|elifndef|else|endif)(?![A-Za-z0-9_])[ \t]*(.*)")
NUMBER = re.compile(r"(0[xX][0-9a-fA-F]+|[0-9]+)[uUlL]*")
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


def judge(condition):
    """True or False for a condition the check can tell (a number, true, false, and ! or brackets
    around them), None for any other."""
    condition = condition.strip()
    while condition.startswith("(") and condition.endswith(")"):
        condition = condition[1:-1].strip()
    if condition.startswith("!"):
        inner = judge(condition[1:])
        return None if inner is None else not inner
    if condition in ("true", "false"):
        return condition == "true"
    number = NUMBER.fullmatch(condition)
    if number:
        digits = number.group(1)
        return int(digits, 16 if digits[:2] in ("0x", "0X") else 10) != 0
    return None


class Branches:
    """The #if blocks open at a line: whether the lines there are compiled (True), dropped (False)
    or depend on a condition the check cannot judge (the text of that condition)."""

    def __init__(self):
        self.blocks = []

    def take(self, keyword, condition):
        written = f"#{keyword} {condition}".strip()
        if keyword in ("if", "ifdef", "ifndef"):
            state = judge(condition) if keyword == "if" else None
            self.blocks.append({"state": state, "taken": state is True, "unsure": state is None, "text": written})
            return
        if not self.blocks:
            return
        block = self.blocks[-1]
        if keyword == "endif":
            self.blocks.pop()
            return
        state = True if keyword == "else" else judge(condition) if keyword == "elif" else None
        if block["taken"]:
            state = False
        elif block["unsure"] and state is not False:
            # An earlier branch the check cannot judge may be the one compiled.
            state = None
            written = written if keyword != "else" else f"#else of {block['text']}"
        block.update(state=state, taken=state is True, unsure=block["unsure"] or state is None, text=written)

    def compiled(self):
        unsure = None
        for block in self.blocks:
            if block["state"] is False:
                return False
            if block["state"] is None and unsure is None:
                unsure = block["text"]
        return True if unsure is None else unsure


def find_includes(text):
    """(line, text after #include, condition) for each include directive the preprocessor may
    keep, in order, line numbers from 1; the condition is None for an include that is compiled,
    or the text of the condition the check cannot judge."""
    lines = strip_comments(text).split("\n")
    found = []
    branches = Branches()
    number = 0
    while number < len(lines):
        start = number
        line = lines[number]
        # A directive may go on over lines that end in a backslash.
        while line.endswith("\\") and number + 1 < len(lines):
            number += 1
            line = line[:-1] + lines[number]
        conditional = CONDITIONAL.match(line)
        match = DIRECTIVE.match(line)
        if conditional:
            branches.take(conditional.group(1), conditional.group(2))
        elif match:
            compiled = branches.compiled()
            if compiled is not False:
                found.append((start + 1, match.group(1).strip(), None if compiled is True else compiled))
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


def resolve(root, relative, name, quoted, origin=None):
    """The path, relative to root, of the file the compiler opens for the include of the file
    relative (compiled as part of origin, relative itself by default), or None when it opens none of
    the editor's files (an engine or system header). Headers beside the root (the program's own
    folder) count as the editor's: the path then starts with "../"."""
    places = [os.path.dirname(os.path.join(root, relative))] if quoted else []
    places += include_folders(root, origin or relative)
    tree = os.path.dirname(os.path.realpath(root))
    for place in places:
        # The file system walks the path as the compiler does, "." and ".." and doubled slashes included.
        candidate = os.path.join(place, name)
        if os.path.isfile(candidate):
            real = os.path.realpath(candidate)
            if not real.startswith(tree + os.sep):
                return None
            return os.path.relpath(real, os.path.realpath(root)).replace(os.sep, "/")
    return None


def list_sources(root):
    files = []
    for top in ("Private", "Public", "Tests"):
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in names:
                if name.endswith(SOURCE_SUFFIXES):
                    files.append(os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/"))
    return sorted(files)


def read_source(root, relative):
    try:
        with open(os.path.join(root, relative), encoding="utf-8", errors="replace") as source:
            return source.read()
    except OSError:
        return ""


def judge_use(area, used, order, uses):
    """Why area may not include area used, and the way out; None when it may."""
    if used is None or used == area or used == SUPPORT or used not in order:
        return None
    if area == SUPPORT:
        return ("the shared test helpers in Tests/Support stand below every area and may include none",
                "move what they need into Tests/Support or into the engine")
    if order.index(used) > order.index(area):
        return (f"area {area} includes area {used}, which is declared after it and so stands above it",
                f"move the shared piece down to {area}'s floor or below (or into the engine module that "
                "owns the data) with git mv, and rewrite the includes")
    if used not in uses.get(area, []):
        return (f"area {area} includes area {used}, which stands below it but is not in its AREAS",
                f"add {used} to korvo_add_editor_area({area} AREAS ...) in Editor/CMakeLists.txt")
    return None


def check_file(root, origin, area, order, uses, scanned, problems):
    """Checks the includes of origin, a file of area, and of every header outside the areas (or
    of area's own that is not read on its own) that they reach, as the compiler would open them
    when it compiles origin."""
    visited = {origin}
    # (file, the hops from origin to it: (file, line, shown include, condition) each)
    pending = [(origin, [])]
    while pending:
        relative, hops = pending.pop(0)
        for line, rest, condition in find_includes(read_source(root, relative)):
            unsure = next((hop[3] for hop in hops + [(relative, line, None, condition)] if hop[3]), None)
            note = f", under {unsure}, which the check cannot judge and so counts as compiled" if unsure else ""
            quoted = QUOTED.match(rest)
            angled = ANGLED.match(rest)
            place = describe(hops, relative, line)
            if not quoted and not angled:
                problems.append(f"{place} {rest or 'nothing'}, which the check cannot follow to "
                                f"a file{note}; name the header in quotes or angle brackets.")
                continue
            name = (quoted or angled).group(1)
            shown = f'"{name}"' if quoted else f"<{name}>"
            used_file = resolve(root, relative, name, quoted is not None, origin)
            if used_file is None:
                continue
            used = area_of(used_file)
            wrong = judge_use(area, used, order, uses)
            if wrong:
                why, fix = wrong
                problems.append(f"{place} {shown} ({used_file}){note}: {why}; {fix}.")
            elif used_file not in visited and (used is None or (used == area and used_file not in scanned)):
                visited.add(used_file)
                pending.append((used_file, hops + [(relative, line, shown, condition)]))


def describe(hops, relative, line):
    """The start of a report on the include at relative:line, reached from the first hop's file
    through the header each hop includes: "<file>:<line>: includes", with the way there."""
    if not hops:
        return f"{relative}:{line}: includes"
    reached = [hop[0] for hop in hops[1:]] + [relative]
    text = f"{hops[0][0]}:{hops[0][1]}: includes {hops[0][2]} ({reached[0]})"
    for hop, target in zip(hops[1:], reached[1:]):
        text += f", which at {hop[0]}:{hop[1]} includes {hop[2]} ({target})"
    return f"{text}, which at {relative}:{line} includes"


def check(root, order, uses):
    """The problems found, one sentence each, and the number of files checked."""
    problems = []
    files = list_sources(root)
    scanned = set(files)
    for relative in files:
        area = area_of(relative)
        if area is None:
            continue
        if area not in order and area != SUPPORT:
            problems.append(f"{relative}: its folder {area} is no area; "
                            "declare it with korvo_add_editor_area in Editor/CMakeLists.txt.")
            continue
        check_file(root, relative, area, order, uses, scanned, problems)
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
SHARED_HEADER = "Public/KorvoEditorUi/Shared.h"
PROGRAM_HEADER = "../KorvoEditor/Program.h"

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
    ("a header outside every area is followed to the area above",
     {SESSION_FILE: '#include "KorvoEditorUi/Shared.h"\n',
      SHARED_HEADER: '#pragma once\n#include "KorvoEditorUi/Content/ContentOperations.h"\n'}, False,
     f'{SESSION_FILE}:1: includes "KorvoEditorUi/Shared.h" ({SHARED_HEADER}), which at {SHARED_HEADER}:2 includes '
     '"KorvoEditorUi/Content/ContentOperations.h" (Public/KorvoEditorUi/Content/ContentOperations.h): '
     "area Session includes area Content, which is declared after it"),
    ("a header outside every area that includes only lower areas",
     {SESSION_FILE: '#include "KorvoEditorUi/Shared.h"\n',
      SHARED_HEADER: '#include "KorvoEditorUi/Shell/Window.h"\n#include "KorvoEditorUi/Shared.h"\n',
      "Public/KorvoEditorUi/Shell/Window.h": "#pragma once\n"}, True, ""),
    ("two headers outside the areas, including each other, lead up",
     {SESSION_FILE: '#include "KorvoEditorUi/Shared.h"\n',
      SHARED_HEADER: '#include "Deeper.h"\n',
      "Public/KorvoEditorUi/Deeper.h": '#include "Shared.h"\n#include "../../Private/Content/ContentCopy.h"\n'}, False,
     f"which at {SHARED_HEADER}:1 includes \"Deeper.h\" (Public/KorvoEditorUi/Deeper.h), which at "
     'Public/KorvoEditorUi/Deeper.h:2 includes "../../Private/Content/ContentCopy.h" (Private/Content/ContentCopy.h)'),
    ("a header of the program beside the editor's folder is followed",
     {SESSION_FILE: '#include "../../../KorvoEditor/Program.h"\n',
      PROGRAM_HEADER: '#include "../KorvoEditorUi/Private/Content/ContentCopy.h"\n'}, False,
     f'{SESSION_FILE}:1: includes "../../../KorvoEditor/Program.h" ({PROGRAM_HEADER}), which at {PROGRAM_HEADER}:1 '
     'includes "../KorvoEditorUi/Private/Content/ContentCopy.h" (Private/Content/ContentCopy.h): area Session'),
    ("the program's header from the top area",
     {"Private/MainWindow/Program.cpp": '#include "../../../KorvoEditor/Program.h"\n',
      PROGRAM_HEADER: '#include "../KorvoEditorUi/Private/Content/ContentCopy.h"\n'}, True, ""),
    ("an include in a .inc or .ipp file is read",
     {"Private/Session/Table.inc": '#include "../Content/ContentCopy.h"\n',
      "Private/Session/Impl.ipp": '\n#include "KorvoEditorUi/Content/ContentOperations.h"\n'}, False,
     ['Private/Session/Table.inc:1: includes "../Content/ContentCopy.h"',
      'Private/Session/Impl.ipp:2: includes "KorvoEditorUi/Content/ContentOperations.h"']),
    ("a file of any name that an include reaches is read",
     {SESSION_FILE: '#include "Rows.def"\n', "Private/Session/Rows.def": '#include "../Content/ContentCopy.h"\n'},
     False, f'{SESSION_FILE}:1: includes "Rows.def" (Private/Session/Rows.def), which at Private/Session/Rows.def:1'),
    ("blocks the preprocessor drops count for nothing",
     {SESSION_FILE: '#if 0\n#include "../Content/ContentCopy.h"\n#include KORVO_HEADER\n#endif\n'
                    '#if 1\n#else\n#include "../Content/ContentCopy.h"\n#endif\n'
                    '#if 0\n#if 1\n#include "../Content/ContentCopy.h"\n#endif\n#elif (0)\n'
                    '#include "../Content/ContentCopy.h"\n#else\n#include "KorvoEditorUi/Shell/Window.h"\n#endif\n'
                    '#  if false\n#include "../Content/ContentCopy.h"\n#  endif\n'
                    '#if !1\n#include "../Content/ContentCopy.h"\n#endif\n'
                    '#if ((0))\n#include "../Content/ContentCopy.h"\n#endif\n'
                    '#if !( (1) )\n#include "../Content/ContentCopy.h"\n#endif\n'
                    '#ifdef KORVO_EXTRA\n#elif 0\n#include "../Content/ContentCopy.h"\n#endif\n',
      "Public/KorvoEditorUi/Shell/Window.h": "#pragma once\n"}, True, ""),
    ("the branch that follows a false one is compiled",
     {SESSION_FILE: '#if 0\n#else\n#include "../Content/ContentCopy.h"\n#endif\n'
                    '#if 0\n#elif 0x1\n#include "../Content/ContentCopy.h"\n#endif\n'
                    '#if 0 /* off\n */\n#endif\n#include "../Content/ContentCopy.h"\n'}, False,
     [f'{SESSION_FILE}:3: includes "../Content/ContentCopy.h"', f'{SESSION_FILE}:7: includes',
      f'{SESSION_FILE}:12: includes', "3 problem(s)"]),
    ("an include under a condition the check cannot judge counts, and the report says so",
     {SESSION_FILE: '#ifdef KORVO_EXTRA\n#include "../Content/ContentCopy.h"\n#endif\n'
                    '#if defined(A)\n#else\n#include "../Content/ContentCopy.h"\n#endif\n'}, False,
     [f'{SESSION_FILE}:2: includes "../Content/ContentCopy.h" (Private/Content/ContentCopy.h), under '
      "#ifdef KORVO_EXTRA, which the check cannot judge and so counts as compiled: area Session",
      f"{SESSION_FILE}:6: includes \"../Content/ContentCopy.h\" (Private/Content/ContentCopy.h), under "
      "#else of #if defined(A), which the check cannot judge"]),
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
