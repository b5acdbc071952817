#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer it may not use.

    tools/check_layers.py [--root DIR] [--self-test] [--table]

The table of layers is the build's own: the aviorel_layer() lines of the
CMakeLists.txt files under source_code/ (cmake/AviorelLayers.cmake). Each
names its layer's library, the files of its folder it holds (FILES and
HEADERS globs, less EXCLUDE) and the layers it uses (DEPS and PRIVATE). A file
may include headers of its own layer and of the layers its layer uses, and of
what those use, never others: the core knows nothing of the shell, the window
layer nothing of graphics, the installer services nothing of the sockets
they do not link. SDL's headers belong to the layer that links SDL (and to the
test support's GL fixture). main.cpp is the program, above every layer.

A test may include what it links: the layers its aviorel_test() line names in
LIBS, and what those use. The test support may include any layer.

Every source file under source_code/ must belong to exactly one layer. The
README's table of layers must name the same layers, each with the layers it
uses directly (the fewest that reach all it uses); --table prints that table.
"""
import argparse
import fnmatch
import os
import re
import sys
import tempfile

# Test folders whose files have no aviorel_test() line.
TEST_FOLDER_LAYERS = [
    ("tests/support/", None),  # any layer
    ("tests/fuzz/", ["services", "graphics", "textedit"]),
]

SDL_LIBRARY = "PkgConfig::SDL2"
SDL_INCLUDE = re.compile(r"^\s*#\s*include\s*[<\"](SDL2?/|SDL[_.])")
PROJECT_INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE_SUFFIXES = (".h", ".hpp", ".c", ".cpp")
KEYWORDS = ("FILES", "EXCLUDE", "DEPS", "PRIVATE", "HEADERS")
PROGRAM = "main.cpp"  # never in a layer (aviorel_layer drops it): the program


class Layers:
    """The aviorel_layer() declarations of a tree."""

    def __init__(self, root):
        self.root = root
        self.parts = []  # (folder below root, layer, file globs, header globs, exclude regex)
        self.uses = {}  # layer -> the layers it declares it uses
        self.sdl = set()  # layers that link SDL
        for rel, text in cmake_files(root):
            folder = os.path.dirname(rel)
            for args in aviorel_layer_calls(text):
                self._declare(folder, args)
        for layer in self.uses:
            self.uses[layer] = sorted(u for u in self.uses[layer] if u in self.uses)

    def _declare(self, folder, args):
        layer = library_layer(args[0])
        fields = {k: [] for k in KEYWORDS}
        key = None
        for arg in args[1:]:
            if arg in KEYWORDS:
                key = arg
            elif key:
                fields[key].append(arg)
        uses = self.uses.setdefault(layer, set())
        for lib in fields["DEPS"] + fields["PRIVATE"]:
            if lib == SDL_LIBRARY:
                self.sdl.add(layer)
            elif library_layer(lib):
                uses.add(library_layer(lib))
        self.parts.append((folder, layer, fields["FILES"] or ["*.cpp", "*.c"], fields["HEADERS"] or ["*.h", "*.hpp"],
                           fields["EXCLUDE"][0] if fields["EXCLUDE"] else None))

    def layers_of(self, rel):
        """The layers whose declarations hold the file `rel` (from the root)."""
        out = []
        for folder, layer, files, headers, exclude in self.parts:
            globs = headers if rel.endswith((".h", ".hpp")) else files
            if not any(glob_matches(folder, g, rel) for g in globs):
                continue
            if exclude and re.search(exclude, os.path.join(os.path.abspath(self.root), rel)):
                continue
            if layer not in out:
                out.append(layer)
        return out

    def closure(self, layers):
        out = set()
        todo = list(layers)
        while todo:
            layer = todo.pop()
            if layer not in out:
                out.add(layer)
                todo.extend(self.uses[layer])
        return out

    def direct(self, layer):
        """The fewest layers `layer` uses through which it reaches all it uses."""
        uses = self.uses[layer]
        return [u for u in uses if not any(u in self.closure([v]) - {v} for v in uses if v != u)]

    def order(self):
        """The layers bottom first (a layer after all it uses), ties in declaration order."""
        done, out = set(), []
        declared = list(self.uses)
        while len(out) < len(declared):
            ready = [l for l in declared if l not in done and set(self.uses[l]) <= done]
            if not ready:
                return out + [l for l in declared if l not in done]  # a cycle: CMake reports it
            done.add(ready[0])
            out.append(ready[0])
        return out

    def folders(self, layer):
        """The folders of a layer's files and headers, in declaration order."""
        out = []
        for folder, l, files, headers, _ in self.parts:
            for glob in files + headers:
                d = os.path.dirname(os.path.normpath(os.path.join(folder, glob)))
                if l == layer and d not in out:
                    out.append(d)
        return out


def cmake_files(root):
    """The CMakeLists.txt files below source_code/, those source_code/CMakeLists.txt
    adds first, in its order (bottom first), then any others."""
    top = os.path.join(root, "source_code")
    found = []
    for base, dirs, files in os.walk(top):
        dirs[:] = sorted(d for d in dirs if not d.startswith("."))
        if "CMakeLists.txt" in files and base != top:
            found.append(os.path.relpath(base, top))
    order = []
    if os.path.exists(os.path.join(top, "CMakeLists.txt")):
        with open(os.path.join(top, "CMakeLists.txt"), encoding="utf-8") as f:
            order = [os.path.normpath(d) for d in re.findall(r"\badd_subdirectory\(\s*([^\s)]+)", f.read())]
    for folder in [d for d in order if d in found] + [d for d in found if d not in order]:
        path = os.path.join(top, folder, "CMakeLists.txt")
        with open(path, encoding="utf-8") as f:
            yield os.path.relpath(path, root), f.read()


def aviorel_layer_calls(text):
    """The arguments of each aviorel_layer() call in a CMake file."""
    text = re.sub(r'(?m)^((?:[^"#\n]|"[^"\n]*")*)#.*$', r"\1", text)  # comments
    for call in re.finditer(r"\baviorel_layer\s*\(((?:[^()\"]|\"[^\"]*\")*)\)", text):
        yield [a[1:-1] if a.startswith('"') else a for a in re.findall(r'"[^"]*"|[^\s"]+', call.group(1))]


def library_layer(lib):
    return lib[len("aviorel_"):] if lib.startswith("aviorel_") else None


def glob_matches(folder, glob, rel):
    """A CMake file(GLOB) pattern relative to `folder`: its '*' stays in one folder."""
    pattern = os.path.normpath(os.path.join(folder, glob))
    return os.path.dirname(rel) == os.path.dirname(pattern) and fnmatch.fnmatchcase(
        os.path.basename(rel), os.path.basename(pattern))


def test_layers(layers, root, rel):
    """The layers a file below tests/ (`rel` from the root) may include
    (None: any), and a reason when they cannot be told."""
    for prefix, names in TEST_FOLDER_LAYERS:
        if rel.startswith(prefix):
            return (None if names is None else layers.closure(names)), None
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
        return layers.closure(library_layer(n) for n in names if library_layer(n) in layers.uses), None
    return set(), "no aviorel_test() line names it"


def sources(root, top):
    for base, dirs, files in os.walk(os.path.join(root, top)):
        dirs[:] = sorted(d for d in dirs if not d.startswith("."))
        for f in sorted(files):
            if f.endswith(SOURCE_SUFFIXES):
                path = os.path.join(base, f)
                yield os.path.relpath(path, root), path


def check_includes(layers, root):
    problems = []
    for rel, path in list(sources(root, "source_code")) + list(sources(root, "tests")):
        in_sources = rel.startswith("source_code/")
        if in_sources and os.path.basename(rel) == PROGRAM:
            own, allowed, sdl_ok = "program", None, False
        elif in_sources:
            found = layers.layers_of(rel)
            if len(found) != 1:
                why = "two layers: " + ", ".join(found) if found else "no layer"
                problems.append((rel, 0, f"belongs to {why} (see the aviorel_layer() lines of its CMakeLists.txt)"))
                continue
            own = found[0]
            allowed, sdl_ok = layers.closure([own]), own in layers.sdl
        else:
            allowed, why = test_layers(layers, root, rel)
            if why:
                problems.append((rel, 0, why))
                continue
            own = "test"
            sdl_ok = rel.startswith(("tests/support/", "tests/platform/linux/window/"))
        with open(path, encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                if SDL_INCLUDE.match(line):
                    if not sdl_ok:
                        problems.append((rel, number, "includes SDL, which only the layer that links it may"))
                    continue
                m = PROJECT_INCLUDE.match(line)
                if not m or allowed is None:
                    continue
                target = m.group(1)
                if not os.path.exists(os.path.join(root, "source_code", target)):
                    continue  # a header of the tests, or beside the file
                theirs = layers.layers_of("source_code/" + target)
                if not theirs or theirs[0] in allowed:
                    continue  # a header of no layer is reported on its own
                who = f"layer {own}" if in_sources else "a test linking " + (", ".join(sorted(allowed)) or "no layer")
                problems.append((rel, number, f"includes {target} of layer {theirs[0]}, which {who} may not use"))
    return problems


README_ROW = re.compile(r"^\|\s*(\w+)\s*\|(.*)\|\s*([\w, ]*?)\s*\|\s*$")


def check_readme(layers, root):
    """The README's table of layers against the build's: the same layers, each
    with the layers it uses directly."""
    path = os.path.join(root, "README.md")
    if not os.path.exists(path):
        return []
    rows, in_table = {}, False
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            if line.startswith("| layer (library) |"):
                in_table = True
            elif in_table and not line.startswith("|"):
                break
            elif in_table and (m := README_ROW.match(line)) and m.group(1) in layers.uses:
                rows[m.group(1)] = (number, sorted(u.strip() for u in m.group(3).split(",") if u.strip()))
    problems = []
    for layer in layers.order():
        if layer not in rows:
            problems.append(("README.md", 0, f"the table of layers lacks layer {layer}"))
        elif rows[layer][1] != sorted(layers.direct(layer)):
            problems.append(("README.md", rows[layer][0], f"layer {layer} uses {', '.join(sorted(layers.direct(layer))) or 'nothing'} "
                             f"in the build, not {', '.join(rows[layer][1]) or 'nothing'}"))
    return problems


def check(root):
    layers = Layers(root)
    return check_includes(layers, root) + check_readme(layers, root)


def table(root):
    layers = Layers(root)
    lines = ["| layer | folders below source_code/ | uses |", "|---|---|---|"]
    for layer in layers.order():
        folders = ", ".join(f[len("source_code/"):] for f in layers.folders(layer))
        lines.append(f"| {layer} | {folders} | {', '.join(sorted(layers.direct(layer)))} |")
    return "\n".join(lines)


SELF_TEST_TREE = {
    "source_code/platform/linux/CMakeLists.txt": "aviorel_layer(aviorel_platform HEADERS *.h ../*.h)\n",
    "source_code/platform/WIN_a.h": "\n",
    "source_code/platform/linux/WIN_a.cpp": '#include "platform/WIN_a.h"\n',
    "source_code/platform/linux/window/CMakeLists.txt":
        "# the window layer\naviorel_layer(aviorel_window HEADERS ../../window/*.h DEPS aviorel_core PkgConfig::SDL2)\n",
    "source_code/platform/window/WIN_w.h": '#include "platform/WIN_a.h"\n',
    "source_code/platform/linux/window/WIN_w.cpp": '#include <SDL2/SDL.h>\n#include "platform/window/WIN_w.h"\n',
    "source_code/core/utils/CMakeLists.txt": "aviorel_layer(aviorel_core DEPS aviorel_platform)\n",
    "source_code/core/utils/UTL_a.h": '#include "platform/WIN_a.h"\n',
    "source_code/core/utils/UTL_b.cpp": '#include "core/ui/hl_a.h"\n#include "platform/window/WIN_w.h"\n',
    "source_code/core/sockets/CMakeLists.txt": "aviorel_layer(aviorel_sockets DEPS aviorel_core)\n",
    "source_code/core/sockets/HTTP_a.h": "\n",
    "source_code/core/installer/CMakeLists.txt": "aviorel_layer(aviorel_services DEPS aviorel_core)\n",
    "source_code/core/installer/INS_a.cpp": '#include "core/utils/UTL_a.h"\n#include "core/sockets/HTTP_a.h"\n',
    "source_code/core/ui/CMakeLists.txt":
        "aviorel_layer(aviorel_shell DEPS aviorel_window  # the windows\n  PRIVATE aviorel_sockets aviorel_core)\n",
    "source_code/core/ui/hl_a.h": '#include "core/utils/UTL_a.h"\n',
    "source_code/core/ui/hl_b.cpp": '#include <SDL2/SDL.h>\n#include "core/sockets/HTTP_a.h"\n',
    "source_code/app/CMakeLists.txt":
        'aviorel_layer(aviorel_engine FILES ins_*.cpp HEADERS ins_*.h DEPS aviorel_services)\n'
        'aviorel_layer(aviorel_wizard EXCLUDE "/(ins|UTL)_[^/]*$" DEPS aviorel_shell aviorel_engine)\n',
    "source_code/app/ins_a.h": '#include "core/ui/hl_a.h"\n',
    "source_code/app/ins_a.cpp": '#include "app/ins_a.h"\n',
    "source_code/app/wiz_a.cpp": '#include "app/ins_a.h"\n#include "core/ui/hl_a.h"\n',
    "source_code/app/UTL_stray.h": "\n",
    "source_code/app/main.cpp": '#include "app/ins_a.h"\n#include "core/ui/hl_a.h"\n',
    "source_code/core/stray/x.cpp": "\n",
    "tests/core/utils/CMakeLists.txt": "aviorel_test(a_test.cpp LIBS aviorel_core)\n",
    "tests/core/utils/a_test.cpp": '#include "core/utils/UTL_a.h"\n#include "core/ui/hl_a.h"\n',
    "README.md": "| layer (library) | folder | what | uses |\n|---|---|---|---|\n"
                 "| platform | x | y | |\n| core | x | y | platform |\n| sockets | x | y | core |\n"
                 "| services | x | y | sockets |\n| window | x | y | core |\n| shell | x | y | window, sockets |\n"
                 "| wizard | x | y | shell, engine |\n\nafter the table\n| engine | x | y | services |\n",
}


def self_test():
    """A tree with one include of each kind: only the wrong ones are found."""
    with tempfile.TemporaryDirectory() as root:
        for rel, text in SELF_TEST_TREE.items():
            os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
            with open(os.path.join(root, rel), "w") as f:
                f.write(text)
        found = sorted((rel, line) for rel, line, _ in check(root))
        want = sorted([
            ("source_code/core/utils/UTL_b.cpp", 1),  # the shell from the core: upwards
            ("source_code/core/utils/UTL_b.cpp", 2),  # the window layer from the core: upwards
            ("source_code/core/installer/INS_a.cpp", 2),  # sockets from services: a use not declared
            ("source_code/core/ui/hl_b.cpp", 1),  # SDL outside the layer that links it
            ("source_code/app/ins_a.h", 1),  # the shell from the engine, in a header by HEADERS
            ("source_code/app/UTL_stray.h", 0),  # excluded from the wizard, not the engine's
            ("source_code/core/stray/x.cpp", 0),  # a folder of no layer
            ("tests/core/utils/a_test.cpp", 2),  # a test including what it does not link
            ("README.md", 6),  # services uses core in the build, not sockets
            ("README.md", 0),  # the engine's row is outside the table
        ])
        if found != want:
            print("self-test failed:\n  found %s\n  wanted %s" % (found, want))
            return 1
        printed = table(root)
        if "| wizard | app | engine, shell |" not in printed or printed.index("engine") > printed.index("wizard"):
            print("self-test failed: the table is not bottom first:\n" + printed)
            return 1
    print("check_layers self-test: ok")
    return 0


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    ap.add_argument("--self-test", action="store_true")
    ap.add_argument("--table", action="store_true", help="print the build's table of layers, bottom first")
    args = ap.parse_args()
    if args.self_test:
        return self_test()
    if args.table:
        print(table(args.root))
        return 0
    problems = check(args.root)
    for rel, line, what in problems:
        print(f"{rel}:{line}: {what}" if line else f"{rel}: {what}")
    if problems:
        print(f"check_layers: {len(problems)} problem(s) against the layers the build declares (see tools/check_layers.py)")
        return 1
    print("check_layers: every include keeps to the layers the build declares, and the README's table agrees")
    return 0


if __name__ == "__main__":
    sys.exit(main())
