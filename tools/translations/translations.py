#!/usr/bin/env python3
"""The translation files against the texts the code translates.

    tools/translations/translations.py check [LANGUAGE...]
        Every language file (resources/<Language>.txt, named by the language
        table in source_code/core/utils/UTL_lang.cpp) against the texts: the
        texts a file lacks, as lines ready to translate and paste, and the
        faults the program's loader would log. Status 1 when any language
        lacks a text or a file has a fault; entries for texts the code no
        longer has are listed as warnings only.
    tools/translations/translations.py texts
        Every English text the code passes through translation, one entry
        line each (the template of a new language), with where it comes from.
    tools/translations/translations.py missing LANGUAGE
        Only the lines LANGUAGE's file lacks (STRING/GENITIVE english====english),
        to translate on the right of "====" and append to the file.
    tools/translations/translations.py runtime FILE LANGUAGE
        The lines of a run's "Untranslated Strings.txt" (--missing_strings)
        that LANGUAGE's file still lacks.
    tools/translations/translations.py --self-test

Options: --root DIR (the repository; default: two folders above this file).

How texts are found. The code writes every user-visible text in English and
passes it through UTL_translate_string (one text) or UTL_translate_plural
(singular and plural of a counted text). The script reads the C++ sources and
takes the string-literal arguments of those calls, with adjacent literals
joined and '+' of literals and named string constants worked out. A function
that hands one of its parameters on to translation (a local `tr`, the page
constructor's step title) is itself a translating call, for that parameter.
An argument that is a variable gets the literals assigned to that variable in
the same file. What is still not a literal is a site of INDIRECT below, which
says where its texts come from, or else an error: a new site of that kind
needs a line there.

The plural texts of UTL_translate_plural also need a GENITIVE entry in a
language whose plural mode is 2 (Russian: counts ending in 2 to 4).
"""
import argparse
import os
import re
import sys
import tempfile

# Calls that translate, and which of their arguments (from 0) are English.
TRANSLATORS = {"UTL_translate_string": (0,), "UTL_translate_plural": (1, 2)}
PLURAL_ARGS = {"UTL_translate_plural": 2}

# The translation mechanism itself: its own calls take any text.
MECHANISM = ("core/utils/UTL_translate.cpp", "core/utils/UTL_translate.h")

# Sites whose argument is no literal: (file, argument as written) -> where
# the texts come from:
#   ("array", name)      every literal in the initializer of the array `name`
#                        in that file
#   ("assigned", name)   the literals assigned to `name` in that file
#   ("ignore", reason)   texts never translated at run time
INDIRECT = {
    ("core/utils/UTL_errors.cpp", "text"): [
        ("array", "k_macos_texts"), ("array", "k_errno_texts"), ("array", "k_zip_texts"),
        ("array", "k_7zip_texts"), ("array", "k_installer_texts"), ("array", "k_reader_texts")],
    ("core/ui/hl_wins.cpp", "row.title"): [("array", "k_rows")],
    ("core/OGL/OGL_extensions.cpp", "need"): [("assigned", "msg")],
    ("core/utils/UTL_cmdline.cpp", "desc"): [
        ("ignore", "--cmnds lists the commands while the command line is read, before a language loads")],
}

LANG_TABLE = "core/utils/UTL_lang.cpp"

# --------------------------------------------------------------------------
# Reading C++


class Tok:
    __slots__ = ("kind", "text", "value", "line")

    def __init__(self, kind, text, line, value=None):
        self.kind, self.text, self.line, self.value = kind, text, line, value

    def __repr__(self):
        return f"{self.kind}:{self.text}"


_SIMPLE_ESC = {"n": b"\n", "t": b"\t", "r": b"\r", "\\": b"\\", '"': b'"', "'": b"'", "?": b"?",
               "a": b"\a", "b": b"\b", "f": b"\f", "v": b"\v"}


def decode_literal(body):
    """The bytes of a string literal's body (between the quotes), as UTF-8."""
    out = bytearray()
    i = 0
    while i < len(body):
        c = body[i]
        if c != "\\":
            out += c.encode("utf-8")
            i += 1
            continue
        e = body[i + 1]
        if e in _SIMPLE_ESC:
            out += _SIMPLE_ESC[e]
            i += 2
        elif e == "x":
            m = re.match(r"[0-9a-fA-F]+", body[i + 2:])
            out.append(int(m.group(0), 16) & 0xFF)
            i += 2 + len(m.group(0))
        elif e in "uU":
            n = 4 if e == "u" else 8
            out += chr(int(body[i + 2:i + 2 + n], 16)).encode("utf-8")
            i += 2 + n
        elif e in "01234567":
            m = re.match(r"[0-7]{1,3}", body[i + 1:])
            out.append(int(m.group(0), 8) & 0xFF)
            i += 1 + len(m.group(0))
        else:
            raise ValueError(f"unknown escape \\{e}")
    return bytes(out)


_TOKEN = re.compile(r"""
    (?P<ws>(?:[ \t\r\f\v]|\\\n)+) | (?P<nl>\n) |
    (?P<lcomment>//[^\n]*) | (?P<bcomment>/\*.*?\*/) |
    (?P<pp>\#[^\n]*(?:\\\n[^\n]*)*) |
    (?P<raw>(?:u8|u|U|L)?R"(?P<delim>[^(\s]*)\((?P<rawbody>.*?)\)(?P=delim)") |
    (?P<str>(?:u8|u|U|L)?"(?P<body>(?:[^"\\\n]|\\.)*)") |
    (?P<chr>(?:u8|u|U|L)?'(?:[^'\\\n]|\\.)*') |
    (?P<ident>[A-Za-z_][A-Za-z_0-9]*) |
    (?P<num>\.?[0-9](?:[0-9A-Za-z_.']|[eEpP][+-])*) |
    (?P<punct>::|->|\+\+|--|<<|>>|<=|>=|==|!=|&&|\|\||[-+*/%&|^!~=<>?:;,.(){}\[\]])
""", re.X | re.S)


def tokenize(src):
    toks = []
    line = 1
    pos = 0
    at_line_start = True
    while pos < len(src):
        m = _TOKEN.match(src, pos)
        if not m:
            raise ValueError(f"cannot read line {line}: {src[pos:pos + 30]!r}")
        kind = m.lastgroup
        text = m.group(0)
        if kind in ("delim", "rawbody", "body"):
            kind = "raw" if m.group("raw") else "str"
        if kind == "pp" and not at_line_start:  # `#` of a macro body
            kind, text = "punct", "#"
        if kind == "str":
            toks.append(Tok("str", text, line, decode_literal(m.group("body"))))
        elif kind == "raw":
            toks.append(Tok("str", text, line, m.group("rawbody").encode("utf-8")))
        elif kind in ("ident", "num", "punct", "chr"):
            toks.append(Tok(kind, text, line))
        if kind == "nl":
            at_line_start = True
        elif kind not in ("ws", "lcomment", "bcomment"):
            at_line_start = False
        line += text.count("\n")
        pos = m.start() + len(text)
    return toks


OPEN, CLOSE = {"(": ")", "[": "]", "{": "}"}, {")": "(", "]": "[", "}": "{"}


def _match(toks, i, step, inward, outward):
    depth = 0
    j = i
    while 0 <= j < len(toks):
        if toks[j].kind == "punct" and toks[j].text in inward:
            depth += 1
        elif toks[j].kind == "punct" and toks[j].text in outward:
            depth -= 1
            if depth == 0:
                return j
        j += step
    raise ValueError(f"unbalanced bracket on line {toks[i].line}")


def match_forward(toks, i):
    """Index of the bracket closing the one at i."""
    return _match(toks, i, 1, OPEN, CLOSE)


def match_backward(toks, i):
    """Index of the bracket opening the one at i."""
    return _match(toks, i, -1, CLOSE, OPEN)


def split_top(toks, sep):
    """`toks` split at the top-level punctuation `sep` (brackets and <> aside)."""
    parts, cur, depth = [], [], 0
    for t in toks:
        if t.kind == "punct" and t.text in OPEN:
            depth += 1
        elif t.kind == "punct" and t.text in CLOSE:
            depth -= 1
        if depth == 0 and t.kind == "punct" and t.text == sep:
            parts.append(cur)
            cur = []
        else:
            cur.append(t)
    parts.append(cur)
    return parts


def expr_text(toks):
    out = ""
    for t in toks:
        if out and (t.kind in ("ident", "num") and (out[-1].isalnum() or out[-1] == "_")):
            out += " "
        out += t.text
    return out


def looks_like_declaration(arg):
    """A parameter declaration (`const char* english`) rather than a value."""
    if len(arg) < 2 or arg[0].kind != "ident" or arg[0].text in ("new", "sizeof"):
        return False
    if arg[-1].text in ("&", "&&", "*") and (arg[0].text == "const" or arg[-2].kind == "ident"):
        return True  # an unnamed parameter: `const page&`
    if arg[-1].kind != "ident":
        return False
    before = arg[-2]
    return before.kind == "ident" or before.text in ("*", "&", "&&", ">")


# --------------------------------------------------------------------------
# One source file


class Source:
    def __init__(self, rel, text):
        self.rel = rel
        self.toks = tokenize(text)
        self._anon = self._anonymous_ranges()

    def _anonymous_ranges(self):
        out = []
        t = self.toks
        for i in range(len(t) - 1):
            if t[i].text == "namespace" and t[i + 1].text == "{":
                out.append((i + 1, match_forward(t, i + 1)))
        return out

    def file_local(self, i):
        return self.rel.endswith(".cpp") and any(a <= i <= b for a, b in self._anon)

    def calls(self, name):
        """(index of the name, argument token lists) of each call of `name`."""
        t = self.toks
        for i in range(len(t) - 1):
            if t[i].kind != "ident" or t[i].text != name or t[i + 1].text != "(":
                continue
            prev = t[i - 1] if i else None
            if prev is not None and prev.kind == "ident" and prev.text not in ("return", "case", "else", "co_return"):
                continue  # a declaration: `std::string tr(`
            if prev is not None and prev.text in ("*", "&", "~"):
                continue
            if prev is not None and prev.text == "::" and i >= 2 and t[i - 2].text == name:
                continue  # a constructor's definition
            close = match_forward(t, i + 1)
            args = split_top(t[i + 2:close], ",")
            if args == [[]]:
                args = []
            if any(looks_like_declaration(a) for a in args):
                continue
            yield i, args

    def enclosing_function(self, i, param):
        """(function name, parameter index, file-local) when `param` is a
        parameter of a function whose parameter list comes before token i."""
        t = self.toks
        j = i
        while j > 0:
            j -= 1
            if t[j].text != ")":
                continue
            open_ = match_backward(t, j)
            params = split_top(t[open_ + 1:j], ",")
            names = [p[-1].text if p and p[-1].kind == "ident" else None for p in params]
            nxt = t[j + 1].text if j + 1 < len(t) else ""
            if param in names and nxt in ("{", ":", "const", "override", "noexcept", "->") and \
                    all(looks_like_declaration(p) for p in params if p):
                before = t[open_ - 1]
                if before.text == "]":  # a lambda: `auto name = [...](...)`
                    k = match_backward(t, open_ - 1)
                    if t[k - 1].text == "=" and t[k - 2].kind == "ident":
                        return t[k - 2].text, names.index(param), True
                    return None
                if before.kind == "ident":
                    return before.text, names.index(param), self.file_local(open_)
                return None
            j = open_
        return None

    def assigned(self, name):
        """Literal expressions assigned to or initialising `name`."""
        t = self.toks
        out = []
        for i in range(len(t) - 2):
            if t[i].kind != "ident" or t[i].text != name:
                continue
            if i and t[i - 1].text in (".", "->"):
                continue
            if t[i + 1].text == "=" and t[i + 2].text != "=":
                end = i + 2
                while end < len(t) and t[end].text not in (";", ",") or \
                        (end < len(t) and t[end].text == "," and _inside(t, i + 2, end)):
                    end += 1
                out.append(t[i + 2:end])
            elif t[i + 1].text in ("(", "{") and i and (t[i - 1].kind == "ident" or t[i - 1].text in ("*", "&")):
                close = match_forward(t, i + 1)
                out.append(t[i + 2:close])
        return out

    def array_literals(self, name):
        t = self.toks
        for i in range(len(t) - 2):
            if t[i].text == name and t[i + 1].text == "[":
                k = match_forward(t, i + 1) + 1
                if k < len(t) and t[k].text == "=" and t[k + 1].text == "{":
                    end = match_forward(t, k + 1)
                    out, prev_str = [], False
                    for tok in t[k + 1:end]:
                        if tok.kind == "str" and prev_str:
                            out[-1] += tok.value  # adjacent literals are one
                        elif tok.kind == "str":
                            out.append(tok.value)
                        prev_str = tok.kind == "str"
                    return out
        return None


def _inside(t, start, end):
    depth = 0
    for k in range(start, end):
        if t[k].text in OPEN:
            depth += 1
        elif t[k].text in CLOSE:
            depth -= 1
    return depth > 0


# --------------------------------------------------------------------------
# The texts of a source tree


class Unresolved(Exception):
    pass


class Texts:
    """Every English text the code translates: text -> set of "file:line",
    and which of them are plural forms."""

    def __init__(self, root):
        self.root = root
        self.sources = {}
        src_root = os.path.join(root, "source_code")
        for d, _, files in os.walk(src_root):
            for f in sorted(files):
                if f.endswith((".cpp", ".h")):
                    p = os.path.join(d, f)
                    rel = os.path.relpath(p, src_root).replace(os.sep, "/")
                    with open(p, encoding="utf-8") as fh:
                        try:
                            self.sources[rel] = Source(rel, fh.read())
                        except ValueError as e:
                            raise SystemExit(f"source_code/{rel}: {e}")
        self.texts = {}
        self.plurals = set()
        self.errors = []
        self.ignored = []
        self.used_indirect = set()
        self._constants = None
        self._collect()

    # Named string constants anywhere: `const char* const k_x = "..."`.
    def constant(self, name):
        if self._constants is None:
            self._constants = {}
            for s in self.sources.values():
                t = s.toks
                for i in range(2, len(t) - 2):
                    if t[i].kind == "ident" and t[i + 1].text == "=" and t[i - 1].text == "const" and \
                            t[i + 2].kind == "str":
                        vals = []
                        k = i + 2
                        while t[k].kind == "str":
                            vals.append(t[k].value)
                            k += 1
                        if t[k].text == ";":
                            self._constants.setdefault(t[i].text, set()).add(b"".join(vals))
        return self._constants.get(name)

    def assigned_values(self, src, name, at):
        """The literal values assigned to `name` in `src` (others are passed over)."""
        found = set()
        for rhs in src.assigned(name):
            try:
                found |= self.values(src, rhs, at)
            except Unresolved:
                pass
        return found

    def values(self, src, arg, at):
        """The set of byte strings `arg` can be; raises Unresolved."""
        arg = list(arg)
        while True:
            if len(arg) >= 2 and arg[0].text == "(" and match_forward(arg, 0) == len(arg) - 1:
                arg = arg[1:-1]
            elif len(arg) >= 4 and [x.text for x in arg[:4]] == ["std", "::", "string", "("] and \
                    match_forward(arg, 3) == len(arg) - 1:
                arg = arg[4:-1]
            elif len(arg) >= 4 and [x.text for x in arg[-4:]] == [".", "c_str", "(", ")"]:
                arg = arg[:-4]
            else:
                break
        if not arg:
            raise Unresolved("")
        top_q = split_top(arg, "?")
        if len(top_q) == 2:
            branches = split_top(top_q[1], ":")
            if len(branches) == 2:
                return self.values(src, branches[0], at) | self.values(src, branches[1], at)
        parts = split_top(arg, "+")
        if len(parts) > 1:
            out = {b""}
            for p in parts:
                out = {a + b for a in out for b in self.values(src, p, at)}
            return out
        if all(x.kind == "str" for x in arg):
            return {b"".join(x.value for x in arg)}
        if len(arg) == 1 and arg[0].kind == "ident":
            name = arg[0].text
            found = self.assigned_values(src, name, at)
            if found:
                return found
            const = self.constant(name)
            if const:
                return set(const)
        raise Unresolved(expr_text(arg))

    def _add(self, value, where, plural):
        text = value.decode("utf-8")
        self.texts.setdefault(text, set()).add(where)
        if plural:
            self.plurals.add(text)

    def _collect(self):
        # name -> [(argument indexes, plural index, file or None)]
        translators = {n: [(a, PLURAL_ARGS.get(n), None)] for n, a in TRANSLATORS.items()}
        done = set()
        pending = list(translators)
        while pending:
            name = pending.pop()
            for rel, src in sorted(self.sources.items()):
                if rel in MECHANISM:
                    continue
                for spec_args, plural_at, only_file in translators[name]:
                    if only_file is not None and only_file != rel:
                        continue
                    for i, args in src.calls(name):
                        key = (rel, i, name, spec_args)
                        if key in done:
                            continue
                        done.add(key)
                        for a in spec_args:
                            if a >= len(args):
                                self.errors.append(f"{rel}:{src.toks[i].line}: {name}() without argument {a}")
                                continue
                            self._site(src, name, i, args[a], a == plural_at, translators, pending)
        for key in INDIRECT:
            if key not in self.used_indirect:
                self.errors.append(f"tools/translations: the site {key[0]}: {key[1]} of INDIRECT is gone; "
                                   "mend the table")

    def _site(self, src, name, i, arg, plural, translators, pending):
        where = f"{src.rel}:{src.toks[i].line}"
        try:
            for v in self.values(src, arg, i):
                self._add(v, where, plural)
            return
        except Unresolved:
            pass
        expr = expr_text(arg)
        key = (src.rel, expr)
        if key in INDIRECT:
            self.used_indirect.add(key)
            for kind, what in INDIRECT[key]:
                if kind == "ignore":
                    self.ignored.append(f"{where}: {expr}: {what}")
                elif kind == "array":
                    lits = src.array_literals(what)
                    if lits is None:
                        self.errors.append(f"{where}: the array {what} of INDIRECT is gone")
                        continue
                    for v in lits:
                        self._add(v, f"{src.rel}:{what}", plural)
                elif kind == "assigned":
                    vals = self.assigned_values(src, what, i)
                    if not vals:
                        self.errors.append(f"{where}: nothing is assigned to {what} (INDIRECT)")
                    for v in vals:
                        self._add(v, f"{src.rel}:{what}", plural)
            return
        # A parameter handed on: its function translates too.
        if len(arg) >= 1 and arg[0].kind == "ident" and (len(arg) == 1 or [x.text for x in arg[1:]] ==
                                                          [".", "c_str", "(", ")"]):
            fn = src.enclosing_function(i, arg[0].text)
            if fn is not None:
                fname, index, local = fn
                entry = ((index,), index if plural else None, src.rel if local else None)
                lst = translators.setdefault(fname, [])
                if entry not in lst:
                    lst.append(entry)
                    pending.append(fname)
                return
        self.errors.append(f"{where}: {name}() of \"{expr}\": no literal text; give the site a line in "
                           "INDIRECT of tools/translations/translations.py")


# --------------------------------------------------------------------------
# Translation files


def escape(text):
    return text.replace("\r", "\\r").replace("\n", "\\n")


def unescape(text):
    out, i = [], 0
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text) and text[i + 1] in "rn":
            out.append("\r" if text[i + 1] == "r" else "\n")
            i += 2
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def placeholders(text):
    """The argument numbers of the placeholders, as the program scans them."""
    out, p = [], 0
    while True:
        p = text.find("%", p)
        if p < 0:
            return out
        colon = text.find(":", p)
        q = text.find("%", colon + 1) if colon >= 0 else -1
        m = re.match(r"\s*[+-]?\d+", text[p + 1:])
        n = int(m.group(0)) if m else 0
        if colon < 0 or q < 0 or n <= 0:
            p += 1
            continue
        out.append(n)
        p = q + 1


def label_parts(label):
    """Main text, second text and help text of a widget label."""
    label = re.sub(r" *\| *", "|", label)
    label = re.sub(r" *\{ *", "{", label)
    bar, brace = label.rfind("|"), label.rfind("{")
    q = len(label) if brace < 0 else brace
    main = label[:bar if bar >= 0 else q]
    second = label[bar + 1:q] if bar >= 0 and q > bar else ""
    help_ = label[brace + 1:] if brace >= 0 else ""
    return main, second, help_


def lead(s):
    return len(s) - len(s.lstrip(" "))


def trail(s):
    return len(s) - len(s.rstrip(" "))


def read_language_file(path):
    """(entries {(kind, english): translation}, faults) of one file, with the
    loader's checks."""
    with open(path, "rb") as fh:
        data = fh.read()
    faults = []
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as e:
        return {}, [f"not UTF-8: {e}"]
    if text.startswith("\ufeff"):
        text = text[1:]
    lines = re.split(r"\r\n|\r|\n|\0", text)
    head = [x.strip() for x in lines[:3]]
    if len(head) < 3 or head[0] not in ("I", "A") or not re.match(r"900(\D|$)", head[1]) or \
            not re.match(r"TRANSLATION(\s|$)", head[2]):
        return {}, ["bad header: the file must start with the lines I, 900 and TRANSLATION"]
    entries = {}
    for number, line in enumerate(lines[3:], start=4):
        body = line.lstrip(" \t")
        m = re.match(r"(STRING|GENITIVE)[ \t]", body)
        if not m:
            continue
        kind, e = m.group(1), body[len(m.group(0)):]
        where = f"line {number}"
        if "====" not in e:
            faults.append(f"{where}: no ==== splitter")
            continue
        english, translated = e.split("====", 1)
        if not translated:
            faults.append(f"{where}: no translation after ====")
            continue
        english, translated = unescape(english), unescape(translated)
        if sorted(placeholders(english)) != sorted(placeholders(translated)):
            faults.append(f"{where}: placeholders differ from the English text's")
        ep, tp = label_parts(english), label_parts(translated)
        if any(a and not b for a, b in zip(ep, tp)):
            faults.append(f"{where}: a part of the label (| or {{) is missing")
        if lead(english) != lead(translated):
            faults.append(f"{where}: leading blanks differ")
        if trail(english) != trail(translated):
            faults.append(f"{where}: trailing blanks differ")
        if (kind, english) in entries:
            faults.append(f"{where}: a second translation of {english!r}")
            continue
        entries[(kind, english)] = translated
    return entries, faults


def languages(root):
    """(name, file name, plural mode) of each language with a file, from the
    language table."""
    with open(os.path.join(root, "source_code", LANG_TABLE), encoding="utf-8") as fh:
        src = fh.read()
    out = []
    for m in re.finditer(r'\{"[^"]*",\s*"(\w+)/",\s*"RESOURCE:([^"]+)",\s*"[^"]*",\s*"\w+",\s*\d+,\s*(\d+)\}', src):
        out.append((m.group(1), m.group(2), int(m.group(3))))
    if not out:
        raise SystemExit(f"no languages found in {LANG_TABLE}")
    return out


def wanted(texts, plural_mode):
    """(kind, english) of every entry a language needs."""
    want = {("STRING", t) for t in texts.texts}
    if plural_mode == 2:
        want |= {("GENITIVE", t) for t in texts.plurals}
    return want


def entry_line(kind, english, translated=None):
    return f"{kind} {escape(english)}===={escape(english if translated is None else translated)}"


def check(root, names, out):
    texts = Texts(root)
    bad = False
    for e in texts.errors:
        print(f"ERROR: {e}", file=out)
        bad = True
    for lang, fname, mode in languages(root):
        if names and lang not in names:
            continue
        path = os.path.join(root, "resources", fname)
        if not os.path.exists(path):
            print(f"{lang}: resources/{fname} is missing", file=out)
            bad = True
            continue
        entries, faults = read_language_file(path)
        for f in faults:
            print(f"{lang}: resources/{fname}: {f}", file=out)
            bad = True
        want = wanted(texts, mode)
        missing = sorted(want - set(entries), key=lambda k: (k[1], k[0]))
        if missing:
            bad = True
            print(f"{lang}: resources/{fname} lacks {len(missing)} text(s); translate and append:", file=out)
            for kind, english in missing:
                print(entry_line(kind, english), file=out)
        stale = sorted(set(entries) - want, key=lambda k: (k[1], k[0]))
        for kind, english in stale:
            print(f"warning: {lang}: resources/{fname}: {kind} {escape(english)!r} is no text of the code",
                  file=out)
    return 1 if bad else 0


def language_named(root, name):
    for lang, fname, mode in languages(root):
        if lang == name:
            return lang, fname, mode
    raise SystemExit(f"no language {name}; the languages: {', '.join(x[0] for x in languages(root))}")


def missing(root, name, out):
    texts = Texts(root)
    for e in texts.errors:
        print(f"ERROR: {e}", file=sys.stderr)
    lang, fname, mode = language_named(root, name)
    path = os.path.join(root, "resources", fname)
    entries = read_language_file(path)[0] if os.path.exists(path) else {}
    for kind, english in sorted(wanted(texts, mode) - set(entries), key=lambda k: (k[1], k[0])):
        print(entry_line(kind, english), file=out)
    return 1 if texts.errors else 0


def runtime(root, untranslated, name, out):
    lang, fname, mode = language_named(root, name)
    have = read_language_file(os.path.join(root, "resources", fname))[0]
    got, _ = read_language_file_body(untranslated)
    for kind, english in sorted(got - set(have), key=lambda k: (k[1], k[0])):
        print(entry_line(kind, english), file=out)
    return 0


def read_language_file_body(path):
    """The entries of a headerless file of entry lines ("Untranslated Strings.txt")."""
    with open(path, encoding="utf-8") as fh:
        lines = fh.read().split("\n")
    got = set()
    for line in lines:
        m = re.match(r"(STRING|GENITIVE)[ \t](.*?)====", line)
        if m:
            got.add((m.group(1), unescape(m.group(2))))
    return got, []


def list_texts(root, out):
    texts = Texts(root)
    for e in texts.errors:
        print(f"ERROR: {e}", file=sys.stderr)
    for t in sorted(texts.texts):
        print(f"# {', '.join(sorted(texts.texts[t]))}", file=out)
        print(entry_line("STRING", t), file=out)
        if t in texts.plurals:
            print(entry_line("GENITIVE", t), file=out)
    for i in texts.ignored:
        print(f"# not translated at run time: {i}", file=out)
    return 1 if texts.errors else 0


# --------------------------------------------------------------------------
# Self-test


SELF_TEST_CODE = r'''
#include "x.h"
const char* const k_site = "www.example.invalid";
namespace {
std::string tr(const char* english) { return UTL_translate_string(english, 0); }
const char* const k_label = "|Label { help"
			    " more";
struct row { int id; const char* title; };
const row k_rows[] = {{1, "First"}, {2, nullptr}, {3, "Third"
						       " part"}};
} // namespace
page::page(owner* o, const std::string& english_step_title) : step(UTL_translate_string(english_step_title, 0)) {}
other::other(owner* o) : page(o, "Step \"one\"") {}
void f(int n)
{
	// UTL_translate_string("not in a comment", 0)
	std::string a = tr("Hello\n") + tr(k_label);
	std::string b = tr(std::string("Visit ") + k_site + ".");
	const char* one = "%1:n% file";
	const char* many;
	if (n)
		many = "%1:n% files";
	else
		many = "%1:n% many files";
	UTL_translate_plural(n, one, many);
	auto tr2 = [](const char* english) { return UTL_translate_string(english, 0); };
	tr2(u8"Caf\u00e9");
	UTL_translate_string(n ? "Yes" : "No", 0);
	UTL_translate_string(row.title, 0);
	UTL_translate_string(mystery, 0);
}
'''


def self_test():
    failures = []

    def expect(cond, what):
        if not cond:
            failures.append(what)

    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "source_code/core/utils"))
        os.makedirs(os.path.join(root, "resources"))
        with open(os.path.join(root, "source_code/core/ui.cpp"), "w") as fh:
            fh.write(SELF_TEST_CODE)
        with open(os.path.join(root, "source_code", LANG_TABLE), "w") as fh:
            fh.write('const lang_info_t kLangInfo[k_lang_count] = {\n'
                     '\t{"|English", "English/", nullptr, nullptr, "en", 0, 1},\n'
                     '\t{"|Fr", "French/", "RESOURCE:French.txt", "Resources/text/French.txt", "fr", 1, 0},\n'
                     '\t{"|Ru", "Russian/", "RESOURCE:Russian.txt", "Resources/text/Russian.txt",\n'
                     '\t "ru", 3, 2},\n};\n')
        global INDIRECT
        saved = INDIRECT
        INDIRECT = {("core/ui.cpp", "row.title"): [("array", "k_rows")]}
        try:
            t = Texts(root)
        finally:
            INDIRECT = saved
        got = set(t.texts)
        want = {"Hello\n", "|Label { help more", "Visit www.example.invalid.", "%1:n% file", "%1:n% files",
                "%1:n% many files", "Café", "Yes", "No", "First", "Third part",
                'Step "one"'}
        expect(got == want, f"texts: got {sorted(got)}, want {sorted(want)}")
        expect(t.plurals == {"%1:n% files", "%1:n% many files"}, f"plurals: {t.plurals}")
        expect(len(t.errors) == 1 and "mystery" in t.errors[0], f"errors: {t.errors}")

        head = "\ufeffI\n900 version\nTRANSLATION\n# a comment\n"
        good = "".join(f"STRING {escape(x)}===={escape(x)}\n" for x in sorted(want))
        with open(os.path.join(root, "resources/French.txt"), "w", encoding="utf-8") as fh:
            fh.write(head + good)
        with open(os.path.join(root, "resources/Russian.txt"), "w", encoding="utf-8") as fh:
            fh.write(head + good + "GENITIVE %1:n% files====%1:n% fichiers\n")

        class Sink:
            def __init__(self):
                self.text = ""

            def write(self, s):
                self.text += s

        INDIRECT = {("core/ui.cpp", "row.title"): [("array", "k_rows")],
                    ("core/ui.cpp", "mystery"): [("ignore", "test")]}
        try:
            s = Sink()
            status = check(root, [], s)
            # Russian lacks one genitive.
            expect(status == 1 and s.text.count("lacks") == 1 and "GENITIVE %1:n% many files====" in s.text,
                   f"check, one genitive missing: {status} {s.text}")
            with open(os.path.join(root, "resources/Russian.txt"), "a", encoding="utf-8") as fh:
                fh.write("GENITIVE %1:n% many files====x %1:n%\n")
            s = Sink()
            expect(check(root, [], s) == 0 and "lacks" not in s.text, f"check, complete: {s.text}")
            # Each fault the loader reports.
            for line, what in [("STRING Hello\\n", "splitter"), ("STRING Yes====", "no translation"),
                               ("STRING %1:n% file====%2:n% x", "placeholders"),
                               ("STRING |Label { help more====Etiquette", "label"),
                               ("STRING Yes==== Oui", "leading"), ("STRING No====Non ", "trailing"),
                               ("STRING Yes====Oui", "second translation")]:
                with open(os.path.join(root, "resources/French.txt"), "w", encoding="utf-8") as fh:
                    fh.write(head + good + line + "\n")
                s = Sink()
                expect(check(root, ["French"], s) == 1 and what in s.text, f"fault {what}: {s.text}")
            # A text the file lacks is listed ready to paste.
            with open(os.path.join(root, "resources/French.txt"), "w", encoding="utf-8") as fh:
                fh.write(head + good.replace("STRING Hello\\n====Hello\\n\n", ""))
            s = Sink()
            expect(check(root, ["French"], s) == 1 and "STRING Hello\\n====Hello\\n" in s.text,
                   f"missing line: {s.text}")
        finally:
            INDIRECT = saved
    for f in failures:
        print(f"self-test: {f}")
    print("self-test:", "FAILED" if failures else "ok")
    return 1 if failures else 0


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--root", default=os.path.normpath(os.path.join(os.path.dirname(__file__), "..", "..")))
    ap.add_argument("--self-test", action="store_true")
    ap.add_argument("command", nargs="?", choices=["check", "texts", "missing", "runtime"])
    ap.add_argument("args", nargs="*")
    a = ap.parse_args()
    if a.self_test:
        return self_test()
    if a.command == "check":
        return check(a.root, a.args, sys.stdout)
    if a.command == "texts":
        return list_texts(a.root, sys.stdout)
    if a.command == "missing" and len(a.args) == 1:
        return missing(a.root, a.args[0], sys.stdout)
    if a.command == "runtime" and len(a.args) == 2:
        return runtime(a.root, a.args[0], a.args[1], sys.stdout)
    ap.print_usage(sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
