#!/usr/bin/env python3
"""Groups the sources of each target into unity files that cannot collide.

A unity file includes several sources one after the other, so what one
source declares at namespace scope (its anonymous helpers, its statics, its
types, its macros, and the functions its headers declare) is visible to the
sources after it. Two sources go into the same group only when neither
declares a name the other one (or a header only the other one includes)
uses, and they declare no type or variable of one name: a clash can then
neither break the build nor, worse, change which overload a call picks. A
source with a using-directive for a namespace no project header opens is
compiled on its own.

Usage: unity_groups.py SOURCES OUTPUT BATCH ROOTS
  SOURCES  a file of lines "<target>\t<source path>"
  OUTPUT   the CMake file written: one set_property(SOURCE ... UNITY_GROUP)
           per group of two or more sources; a source in no group compiles
           on its own
  BATCH    the most sources in one group
  ROOTS    ';'-separated folders where "quoted" includes are looked for
"""
import os
import re
import sys

TOKEN = re.compile(r"[A-Za-z_]\w*|::|[{}()\[\];,=<>]|\S")
KEYWORDS = {
    "alignas", "auto", "bool", "char", "class", "const", "consteval", "constexpr", "constinit", "decltype",
    "double", "enum", "explicit", "extern", "float", "inline", "int", "long", "noexcept", "operator",
    "short", "signed", "static", "static_assert", "struct", "template", "thread_local", "typedef",
    "typename", "union", "unsigned", "using", "void", "volatile", "namespace", "requires", "concept",
    "friend", "virtual", "mutable", "register", "override", "final", "size_t", "std",
}


LEXEME = re.compile(r"""(?P<raw>(?:u8|u|U|L)?R"(?P<delim>[^(\s"]{0,16})\(.*?\)(?P=delim)")"""
                    r"""|(?P<str>"(?:\\.|[^"\\\n])*")|(?P<chr>(?<![\w])'(?:\\.|[^'\\\n])*')"""
                    r"""|(?P<line>//[^\n]*)|(?P<block>/\*.*?\*/)|(?P<pp>^[ \t]*#(?:\\\n|[^\n])*)""", re.M | re.S)
NAME = re.compile(r"[A-Za-z_]\w*")


def strip_text(text):
    """The text without comments, string and character literals; the
    preprocessor lines are returned apart."""
    directives = []

    def replace(m):
        if m.group("pp"):
            directives.append(re.sub(r"/\*.*?\*/|//.*", "", m.group("pp").replace("\\\n", " ")))
            return ""
        if m.group("line"):
            return ""
        if m.group("block"):
            return " "
        return ' "" '

    return LEXEME.sub(replace, text), directives


def skip_group(tokens, i, open_, close):
    """The index after the group that opens at tokens[i]."""
    depth = 0
    while i < len(tokens):
        if tokens[i] == open_:
            depth += 1
        elif tokens[i] == close:
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return i


def is_name(t):
    return bool(NAME.fullmatch(t)) and t not in KEYWORDS


def declared_name(stmt):
    """(kind, name) of what a namespace-scope declaration declares: kind is
    "function", or "other" for a type, alias or variable; None when it
    declares nothing this scanner follows."""
    if stmt and stmt[0] == "template" and len(stmt) > 1 and stmt[1] == "<":
        depth, i = 0, 1
        while i < len(stmt):
            depth += {"<": 1, ">": -1}.get(stmt[i], 0)
            i += 1
            if depth == 0:
                break
        stmt = stmt[i:]
    while stmt[:2] == ["[", "["]:  # attributes
        stmt = stmt[skip_group(stmt, 0, "[", "]"):]
    if not stmt or stmt[0] in ("typedef", "static_assert", "friend"):
        return None
    if stmt[0] in ("TEST", "TEST_F", "TEST_P", "TYPED_TEST") and len(stmt) > 5 and stmt[3] == ",":
        return ("other", f"{stmt[2]}_{stmt[4]}_Test")  # the class the test macro defines
    if stmt[0] == "using":
        return ("other", stmt[1]) if len(stmt) > 2 and stmt[2] == "=" else None
    if re.match(r"[A-Z][A-Z0-9_]*$", stmt[0]) and len(stmt) > 1 and stmt[1] == "(":
        return None  # a macro invocation such as TEST(suite, name)
    for k, t in enumerate(stmt):
        if t in ("struct", "class", "union", "enum"):
            j = k + 2 if k + 1 < len(stmt) and stmt[k + 1] in ("class", "struct") else k + 1
            return ("other", stmt[j]) if j < len(stmt) and is_name(stmt[j]) else None
        if t in ("(", "=", "{", "[", ";", ","):
            if k == 0 or not is_name(stmt[k - 1]) or (k > 1 and stmt[k - 2] in ("::", "operator")):
                return None
            return ("function" if t == "(" else "other", stmt[k - 1])
    return None


def listed_names(stmt):
    """The names after the first in a declaration list such as
    "constexpr int a = 1, b = 2;": each name that follows a comma outside
    brackets. Over-counting (a comma of template arguments) only keeps two
    sources apart that could have shared a group."""
    names, depth = [], 0
    for k, t in enumerate(stmt):
        depth += {"(": 1, "[": 1, "{": 1, ")": -1, "]": -1, "}": -1}.get(t, 0)
        if t == "," and depth == 0:
            j = k + 1
            while j < len(stmt) and stmt[j] in ("*", "&"):
                j += 1
            if j < len(stmt) and is_name(stmt[j]):
                names.append(stmt[j])
    return names


def assigns(head):
    """Whether a declaration head has an initializer: an '=' outside its
    parentheses (one inside is a default argument)."""
    depth = 0
    for t in head:
        depth += {"(": 1, ")": -1}.get(t, 0)
        if t == "=" and depth == 0:
            return True
    return False


def scan(text):
    """Of one file: the functions it declares at namespace scope with
    internal linkage (static or in an anonymous namespace) and the others,
    the macros it leaves defined, every identifier, its using-directives, its
    quoted includes and the types, aliases and variables it declares at
    namespace scope."""
    body, directives = strip_text(text)
    tokens = TOKEN.findall(body)
    idents = set(NAME.findall(body))
    local, external, others, usings = set(), set(), set(), set()
    scopes = []  # True for an anonymous namespace
    i, stmt = 0, []

    def declare(stmt):
        found = declared_name(stmt)
        if found and found[0] == "function":
            (local if any(scopes) or "static" in stmt else external).add(found[1])
        elif found:
            others.add(found[1])
            others.update(listed_names(stmt))

    while i < len(tokens):
        t = tokens[i]
        if t == "namespace" and not stmt:
            j = i + 1
            while j < len(tokens) and tokens[j] not in ("{", ";", "="):
                j += 1
            if j < len(tokens) and tokens[j] == "{":
                scopes.append(j == i + 1)
                i = j + 1
            else:  # a namespace alias
                while j < len(tokens) and tokens[j] != ";":
                    j += 1
                i = j + 1
            continue
        if t == "extern" and not stmt and tokens[i + 1:i + 4] == ['"', '"', "{"]:
            scopes.append(False)
            i += 4
            continue
        if t == "}" and not stmt:
            if scopes:
                scopes.pop()
            i += 1
            continue
        if t == "{":
            head = stmt
            end = skip_group(tokens, i, "{", "}")
            stmt = stmt + tokens[i:end]
            i = end
            is_type = any(k in head for k in ("struct", "class", "union", "enum")) and "(" not in head
            if not is_type and not assigns(head):  # a function body ends the declaration
                declare(head)
                stmt = []
            continue
        if t == ";":
            if stmt[:2] == ["using", "namespace"]:
                usings.add("".join(stmt[2:]))
            else:
                declare(stmt)
            stmt = []
            i += 1
            continue
        stmt.append(t)
        i += 1
    includes, macros = [], set()
    for d in directives:
        m = re.match(r'\s*#\s*include\s*"([^"]+)"', d)
        if m:
            includes.append(m.group(1))
        m = re.match(r"\s*#\s*define\s+([A-Za-z_]\w*)", d)
        if m:
            macros.add(m.group(1))
        m = re.match(r"\s*#\s*undef\s+([A-Za-z_]\w*)", d)
        if m:
            macros.discard(m.group(1))
        if not re.match(r"\s*#\s*(include|pragma)", d):
            idents |= set(re.findall(r"[A-Za-z_]\w*", d))
    return local, external, macros, idents, usings, includes, others


class Scanner:
    def __init__(self, roots):
        self.roots = roots
        self.files = {}
        self.closures = {}
        self.declarations = {}
        self.resolved = {}

    def file(self, path):
        if path not in self.files:
            with open(path, encoding="utf-8", errors="replace") as f:
                self.files[path] = scan(f.read())
        return self.files[path]

    def resolve(self, name, here):
        key = (name, os.path.dirname(here))
        if key not in self.resolved:
            self.resolved[key] = None  # a system header
            for folder in [key[1]] + self.roots:
                p = os.path.normpath(os.path.join(folder, name))
                if os.path.isfile(p):
                    self.resolved[key] = p
                    break
        return self.resolved[key]

    def headers(self, path):
        """The project headers a file includes, directly or through others."""
        if path not in self.closures:
            seen, todo = set(), [path]
            while todo:
                p = todo.pop()
                for inc in self.file(p)[5]:
                    h = self.resolve(inc, p)
                    if h and h not in seen:
                        seen.add(h)
                        todo.append(h)
            self.closures[path] = frozenset(seen)
        return self.closures[path]

    def declared(self, path):
        """Every function and macro a header declares."""
        if path not in self.declarations:
            local, external, macros = self.file(path)[:3]
            self.declarations[path] = frozenset(local | external | macros)
        return self.declarations[path]


def using_names(sc, source, namespace):
    """The functions a using-directive for a project namespace makes visible,
    or None for a namespace no project header of the source opens."""
    leaf = namespace.split("::")[-1]
    found, names = False, set()
    for h in sc.headers(source):
        with open(h, encoding="utf-8", errors="replace") as f:
            if re.search(r"\bnamespace\s+(\w+::)*" + re.escape(leaf) + r"\b", f.read()):
                found = True
                names |= sc.declared(h)
    return names if found and not namespace.startswith("std") else None


def group_target(sc, target, sources, batch):
    """The groups of one target's sources and the sources left alone."""
    info, solo = {}, []
    for s in sources:
        local, external, macros, idents, usings, _, others = sc.file(s)
        hdrs = sc.headers(s)
        declared_in_headers = set().union(*(sc.declared(h) for h in hdrs))
        # What this source adds to the unity file for the sources after it:
        # its internal functions, the functions it defines that none of its
        # headers declares, its macros and what its using-directives reach;
        # and its own types and variables, which may not meet another's.
        calls = local | (external - declared_in_headers) | macros
        for u in usings:
            reach = using_names(sc, s, u)
            if reach is None:
                solo.append(s)
                break
            calls |= reach
        else:
            info[s] = (calls, idents, hdrs, others | local | macros)

    def clash(a, b):
        """The names one source or its extra headers declare that the other
        source or its extra headers use, and the names both declare."""
        found = info[a][3] & info[b][3]
        for x, y in ((a, b), (b, a)):
            calls_x, _, hx, _ = info[x]
            _, ids_y, hy, _ = info[y]
            names = calls_x | set().union(*(sc.declared(h) for h in hx - hy))
            found |= names & ids_y
            for h in hy - hx:
                found |= names & sc.file(h)[3]
        return found

    groups = []
    for s in sources:
        if s not in info:
            continue
        for g in groups:
            if len(g) < batch and not any(clash(s, o) for o in g):
                g.append(s)
                break
        else:
            groups.append([s])
    return groups, solo


def main(argv):
    if len(argv) != 5:
        sys.exit(__doc__)
    manifest, output, batch, roots = argv[1], argv[2], int(argv[3]), argv[4].split(";")
    targets = {}
    with open(manifest) as f:
        for line in f:
            if line.strip():
                target, source = line.rstrip("\n").split("\t")
                targets.setdefault(target, []).append(source)
    sc = Scanner(roots)
    lines = []
    # A source of a folder library is also a source of that folder's data check, and its group is a property
    # of the source, not of the target: the check's groups are written first so that the library's, written
    # after them, are the ones both targets build (and name their objects after).
    ordered = sorted(targets.items(), key=lambda item: not item[0].startswith("data_check_"))
    for target, sources in ordered:
        groups, solo = group_target(sc, target, sorted(sources), batch)
        alone = f"; alone for a using-directive of a namespace no project header opens: {' '.join(solo)}"
        lines.append(f"# {target}: {len(sources)} sources in {len(groups)} unity files" + (alone if solo else ""))
        for k, g in enumerate(groups):
            if len(g) > 1:
                files = " ".join(f'"{f}"' for f in g)
                lines.append(f"set_property(SOURCE {files} TARGET_DIRECTORY {target} "
                             f"PROPERTY UNITY_GROUP {target}_{k})")
    with open(output + ".tmp", "w") as f:
        f.write("\n".join(lines) + "\n")
    os.replace(output + ".tmp", output)


if __name__ == "__main__":
    main(sys.argv)
