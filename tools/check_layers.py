#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer it may not use.

    tools/check_layers.py [--root DIR] [--self-test]

The layers, the folders they live in and which layer may use which are the
tables below (cmake/AviorelLayers.cmake links them in the same order). A file
may include headers of its own layer and of the layers below it, never above:
the core knows nothing of the shell, the window layer nothing of graphics.
SDL's headers belong to the window layer alone (and to the test support's GL
fixture).

A test may include what it links: the layers its aviorel_test() line names in
LIBS, and what those use. The test support may include any layer.

Every source file under source_code/ must belong to a layer: a new folder
needs a line in LAYER_OF below (and its add_subdirectory).
"""
import argparse
import os
import re
import sys
import tempfile

# Path prefixes below source_code/, most specific first (a whole path names
# one file). For the app folder
# the file name decides: the install engine is its ins_* and UTL_* files, the
# wizard everything else.
LAYER_OF = [
    ("platform/linux/window/", "window"),
    # The window layer's headers by concern, beside the platform's.
    ("platform/WIN_window.h", "window"),
    ("platform/WIN_events.h", "window"),
    ("platform/WIN_keys.h", "window"),
    ("platform/WIN_clipboard.h", "window"),
    ("platform/WIN_display.h", "window"),
    ("platform/WIN_gl.h", "window"),
    ("platform/WIN_dialogs.h", "window"),
    ("platform/window/", "window"),
    ("platform/", "platform"),
    ("core/types/", "core"),
    ("core/memory/", "core"),
    ("core/thread/", "core"),
    ("core/utils/", "core"),
    ("core/files/", "core"),
    ("core/sockets/", "sockets"),
    ("core/installer/", "services"),
    ("core/ui/edit/", "textedit"),
    ("core/ui/", "shell"),
    ("core/OGL/", "graphics"),
    ("core/TEX/", "graphics"),
    ("core/GUI/", "gui"),
    ("app/Installer-f/ins_", "engine"),
    ("app/Installer-f/UTL_", "engine"),
    ("app/Installer-f/", "wizard"),
]

# The layers each layer uses directly; a layer may use these and all they use.
USES = {
    "platform": [],
    "core": ["platform"],
    "sockets": ["core"],
    "services": ["sockets"],
    "engine": ["services"],
    "textedit": [],
    "window": ["core"],
    "graphics": ["window"],
    "gui": ["graphics", "textedit"],
    "shell": ["gui", "sockets", "textedit"],
    "wizard": ["shell", "engine"],
}

# Headers that hold types only (enumerations, plain records) and that a layer
# below their own may include, with the layers that may: e.g.
#   "core/GUI/gui_font_types.h": ["graphics"],
TYPES_ONLY = {
    "core/GUI/gui_font_types.h": ["graphics"],
}

LIBRARY_LAYER = {"aviorel_" + name: name for name in USES}

# Test folders whose files have no aviorel_test() line.
TEST_FOLDER_LAYERS = [
    ("tests/support/", None),  # any layer
    ("tests/fuzz/", ["services", "graphics", "textedit"]),
]

SDL_INCLUDE = re.compile(r"^\s*#\s*include\s*[<\"](SDL2?/|SDL[_.])")
PROJECT_INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE_SUFFIXES = (".h", ".hpp", ".c", ".cpp")


def closure(layers):
    out = set()
    todo = list(layers)
    while todo:
        layer = todo.pop()
        if layer not in out:
            out.add(layer)
            todo.extend(USES[layer])
    return out


def layer_of(rel):
    """The layer of a path below source_code/, or None."""
    for prefix, layer in LAYER_OF:
        if rel.startswith(prefix):
            return layer
    return None


def test_layers(root, rel):
    """The layers a file below tests/ (`rel` from the root) may include
    (None: any), and a reason when they cannot be told."""
    for prefix, layers in TEST_FOLDER_LAYERS:
        if rel.startswith(prefix):
            return (None if layers is None else closure(layers)), None
    folder, name = os.path.split(rel)
    if not name.endswith((".cpp", ".c")):
        return None, None  # a test's own header: checked where it is used
    cmake = os.path.join(root, folder, "CMakeLists.txt")
    text = open(cmake, encoding="utf-8").read() if os.path.exists(cmake) else ""
    for call in re.finditer(r"aviorel_test\(\s*(\S+)([^)]*)\)", text, re.S):
        if call.group(1) != name:
            continue
        libs = re.search(r"\bLIBS\b((?:\s+[\w:]+)*)", call.group(2))
        names = libs.group(1).split() if libs else []
        return closure(LIBRARY_LAYER[n] for n in names if n in LIBRARY_LAYER), None
    return set(), "no aviorel_test() line names it"


def sources(root, top):
    for base, dirs, files in os.walk(os.path.join(root, top)):
        dirs[:] = sorted(d for d in dirs if not d.startswith("."))
        for f in sorted(files):
            if f.endswith(SOURCE_SUFFIXES):
                path = os.path.join(base, f)
                yield os.path.relpath(path, root), path


def check(root):
    problems = []
    for rel, path in list(sources(root, "source_code")) + list(sources(root, "tests")):
        in_sources = rel.startswith("source_code/")
        if in_sources:
            own = layer_of(rel[len("source_code/"):])
            if own is None:
                problems.append((rel, 0, "belongs to no layer (add its folder to tools/check_layers.py)"))
                continue
            allowed, sdl_ok = closure([own]), own == "window"
        else:
            allowed, why = test_layers(root, rel)
            if why:
                problems.append((rel, 0, why))
                continue
            own = "test"
            sdl_ok = rel.startswith(("tests/support/", "tests/platform/linux/window/"))
        with open(path, encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                if SDL_INCLUDE.match(line):
                    if not sdl_ok:
                        problems.append((rel, number, "includes SDL, which only the window layer may"))
                    continue
                m = PROJECT_INCLUDE.match(line)
                if not m or allowed is None:
                    continue
                target = m.group(1)
                if not os.path.exists(os.path.join(root, "source_code", target)):
                    continue  # a header of the tests, or beside the file
                theirs = layer_of(target)
                if theirs is None or theirs in allowed or own in TYPES_ONLY.get(target, []):
                    continue
                who = f"layer {own}" if in_sources else "a test linking " + (", ".join(sorted(allowed)) or "no layer")
                problems.append((rel, number, f"includes {target} of layer {theirs}, which {who} may not use"))
    return problems


def self_test():
    """A tree with one include of each kind: only the wrong ones are found."""
    with tempfile.TemporaryDirectory() as root:
        files = {
            "source_code/core/utils/UTL_a.h": '#include "platform/WIN_a.h"\n',
            "source_code/platform/WIN_a.h": "\n",
            "source_code/core/ui/hl_a.h": '#include "core/utils/UTL_a.h"\n',
            "source_code/core/files/UTL_b.cpp": '#include "core/ui/hl_a.h"\n',
            "source_code/core/OGL/OGL_a.cpp": '#include <SDL2/SDL.h>\n#include "core/GUI/gui_types.h"\n',
            "source_code/core/GUI/gui_types.h": "\n",
            "source_code/core/stray/x.cpp": "\n",
            "tests/core/utils/CMakeLists.txt": "aviorel_test(a_test.cpp LIBS aviorel_core)\n",
            "tests/core/utils/a_test.cpp": '#include "core/utils/UTL_a.h"\n#include "core/ui/hl_a.h"\n',
        }
        for rel, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
            with open(os.path.join(root, rel), "w") as f:
                f.write(text)
        found = sorted((rel, line) for rel, line, _ in check(root))
        want = [
            ("source_code/core/OGL/OGL_a.cpp", 1),  # SDL outside the window layer
            ("source_code/core/OGL/OGL_a.cpp", 2),  # the toolkit from graphics
            ("source_code/core/files/UTL_b.cpp", 1),  # the shell from the core
            ("source_code/core/stray/x.cpp", 0),  # a folder of no layer
            ("tests/core/utils/a_test.cpp", 2),  # a test including what it does not link
        ]
        if found != want:
            print("self-test failed:\n  found %s\n  wanted %s" % (found, want))
            return 1
        TYPES_ONLY["core/GUI/gui_types.h"] = ["graphics"]
        try:
            if ("source_code/core/OGL/OGL_a.cpp", 2) in [(rel, line) for rel, line, _ in check(root)]:
                print("self-test failed: the types-only allowance was not applied")
                return 1
        finally:
            del TYPES_ONLY["core/GUI/gui_types.h"]
    print("check_layers self-test: ok")
    return 0


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    ap.add_argument("--self-test", action="store_true")
    args = ap.parse_args()
    if args.self_test:
        return self_test()
    problems = check(args.root)
    for rel, line, what in problems:
        print(f"{rel}:{line}: {what}" if line else f"{rel}: {what}")
    if problems:
        print(f"check_layers: {len(problems)} include(s) against the layer order (see tools/check_layers.py)")
        return 1
    print("check_layers: every include keeps to the layer order")
    return 0


if __name__ == "__main__":
    sys.exit(main())
