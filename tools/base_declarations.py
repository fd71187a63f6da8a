#!/usr/bin/env python3
"""The ground floor declares only what it defines.

Every function a header of base/ declares at namespace scope without its
body must be defined in base/ (a source of base/, or a header of base/ with
the body): a function defined above the ground floor is declared in a header
of its own folder, so that base/ promises nothing only a higher floor keeps.
Names are compared, not signatures, so an overload defined beside the
declared one passes.

Usage: base_declarations.py BASE_FOLDER [STAMP]
  Prints each declaration base/ does not define, as
  "<header>:<line>: <name> ...", and exits 1 when there is one; writes STAMP
  (when given) after a clean check.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from unity_groups import TOKEN, assigns, declared_name, skip_group, strip_text  # noqa: E402


def functions(text):
    """(declared, defined) of one file: the free functions it declares
    without a body, as (name, line) pairs, and the names it defines with one,
    at namespace scope (members of a type are left to the type)."""
    body, _ = strip_text(text)
    # Each token with the line it starts on.
    tokens, lines, line, pos = [], [], 1, 0
    for m in TOKEN.finditer(body):
        line += body.count("\n", pos, m.start())
        pos = m.start()
        tokens.append(m.group(0))
        lines.append(line)
    declared, defined = [], set()
    i, stmt, first = 0, [], None
    while i < len(tokens):
        t = tokens[i]
        if t == "namespace" and not stmt:
            j = i + 1
            while j < len(tokens) and tokens[j] not in ("{", ";", "="):
                j += 1
            if j < len(tokens) and tokens[j] != "{":  # a namespace alias
                while j < len(tokens) and tokens[j] != ";":
                    j += 1
            i = j + 1
            continue
        if t == "extern" and not stmt and tokens[i + 1:i + 4] == ['"', '"', "{"]:
            i += 4
            continue
        if t == "}" and not stmt:
            i += 1
            continue
        if not stmt:
            first = lines[i]
        if t == "{":
            head = stmt
            end = skip_group(tokens, i, "{", "}")
            is_type = any(k in head for k in ("struct", "class", "union", "enum")) and "(" not in head
            if not is_type and ("operator" in head or not assigns(head)):
                found = declared_name(head)
                if found and found[0] == "function":
                    defined.add(found[1])
                stmt = []
                i = end
                continue
            stmt = stmt + tokens[i:end]
            i = end
            continue
        if t == ";":
            found = declared_name(stmt)
            if found and found[0] == "function" and "typedef" not in stmt and "using" not in stmt:
                declared.append((found[1], first))
            stmt = []
            i += 1
            continue
        stmt.append(t)
        i += 1
    return declared, defined


def main(argv):
    if len(argv) not in (2, 3):
        sys.exit(__doc__)
    folder = argv[1]
    declared, defined = [], set()
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if not name.endswith((".h", ".cpp")):
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            d, b = functions(f.read())
        defined |= b
        if name.endswith(".h"):
            declared += [(path, n, line) for n, line in d]
    missing = [(p, n, line) for p, n, line in declared if n not in defined]
    for path, name, line in missing:
        print(f"{path}:{line}: {name} is declared in base/ but defined above it: declare it in a header "
              f"of the folder that defines it (base/ declares only what base/ defines)")
    if missing:
        return 1
    if len(argv) == 3:
        with open(argv[2], "w", encoding="utf-8") as f:
            f.write("base/ declares only what it defines\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
