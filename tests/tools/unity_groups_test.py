#!/usr/bin/env python3
"""The unity grouping keeps apart the sources whose names would meet in one
unity file, and only those."""
import os
import re
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "unity_groups.py")


def groups_of(files, batch=8):
    """Writes the files (name -> text) into a fresh folder, groups the .cpp
    ones as one target and returns the groups as sets of names (a source
    compiled alone is a group of one)."""
    with tempfile.TemporaryDirectory() as root:
        for name, text in files.items():
            with open(os.path.join(root, name), "w") as f:
                f.write(text)
        sources = sorted(n for n in files if n.endswith(".cpp"))
        with open(os.path.join(root, "sources.txt"), "w") as f:
            f.writelines(f"lib\t{os.path.join(root, n)}\n" for n in sources)
        out = os.path.join(root, "groups.cmake")
        subprocess.run([sys.executable, SCRIPT, os.path.join(root, "sources.txt"), out, str(batch), root],
                       check=True)
        with open(out) as f:
            text = f.read()
    groups = [{os.path.basename(p) for p in re.findall(r'"([^"]+)"', line)}
              for line in text.splitlines() if line.startswith("set_property")]
    grouped = set().union(*groups) if groups else set()
    return sorted(groups + [{n} for n in sources if n not in grouped], key=lambda g: sorted(g))


class UnityGroups(unittest.TestCase):
    def test_sources_that_would_meet_are_kept_apart(self):
        helper = "namespace {{\n{}\n}}\nint {}() {{ return 1; }}\n"
        cases = [
            # Anonymous helpers of one name but other parameters: in one
            # unity file a call could pick the other file's overload.
            ("overloaded helpers",
             {"a.cpp": helper.format("double at(const int* v, int k) { return v[k]; }", "fa"),
              "b.cpp": helper.format("double at(const double* v, long k) { return v[k]; }", "fb")}),
            # A static function and a caller of a function of that name.
            ("static helper and a user",
             {"a.cpp": "static int scale(int x) { return 2 * x; }\nint fa() { return scale(1); }\n",
              "b.cpp": "#include \"b.h\"\nint fb() { return scale(2.0); }\n",
              "b.h": "int scale(double x);\n"}),
            # A macro left defined reaches every later source.
            ("macro left defined",
             {"a.cpp": "#define LIMIT 3\nint fa() { return LIMIT; }\n",
              "b.cpp": "int fb(int LIMIT) { return LIMIT; }\n"}),
            # Two fixtures of one name: a redefinition.
            ("types of one name",
             {"a.cpp": "namespace {\nstruct fixture { int n = 1; };\n}\nint fa() { return fixture{}.n; }\n",
              "b.cpp": "namespace {\nstruct fixture { int m = 2; };\n}\nint fb() { return fixture{}.m; }\n"}),
            # Two tests of one name, each in its file's anonymous namespace.
            ("tests of one name",
             {"a.cpp": "namespace {\nTEST(Suite, Same) { int a = 1; }\n}\n",
              "b.cpp": "namespace {\nTEST(Suite, Same) { int b = 2; }\n}\n"}),
            # A default argument before them must not hide the helpers.
            ("helpers after a default argument",
             {"a.cpp": "namespace {\nint first(int x = 1) { return x; }\nint value(int k) { return k; }\n}\n",
              "b.cpp": "namespace {\nint value(int k) { return -k; }\n}\n"}),
            # The second name of a declaration list is declared too.
            ("second name of a list",
             {"a.cpp": "namespace {\nconstexpr int first = 1, second = 2;\n}\nint fa() { return second; }\n",
              "b.cpp": "namespace {\nconstexpr int second = 3;\n}\nint fb() { return second; }\n"}),
            # A header only one source includes declares an overload the
            # other source's own helper would meet.
            ("header overload",
             {"a.cpp": "#include \"a.h\"\nint fa() { return area(1); }\n", "a.h": "int area(int side);\n",
              "b.cpp": "namespace {\ndouble area(double r) { return 3 * r * r; }\n}\ndouble fb() { return area(2); }\n"}),
        ]
        for name, files in cases:
            with self.subTest(name):
                self.assertEqual(groups_of(files), [{"a.cpp"}, {"b.cpp"}])

    def test_sources_that_cannot_meet_share_a_group(self):
        cases = [
            ("unrelated helpers",
             {"a.cpp": "namespace {\nint twice(int x) { return 2 * x; }\n}\nint fa() { return twice(1); }\n",
              "b.cpp": "namespace {\nint thrice(int x) { return 3 * x; }\n}\nint fb() { return thrice(1); }\n"}),
            # A function defined in one source, declared in the header the
            # other includes, is the same function in both.
            ("one function, declared in a shared header",
             {"a.cpp": "#include \"a.h\"\nint shared(int x) { return x; }\n", "a.h": "int shared(int x);\n",
              "b.cpp": "#include \"a.h\"\nint fb() { return shared(1); }\n"}),
            ("macro undefined at the end",
             {"a.cpp": "#define LIMIT 3\nint fa() { return LIMIT; }\n#undef LIMIT\n",
              "b.cpp": "int fb(int LIMIT) { return LIMIT; }\n"}),
            # Names in comments and strings are no uses.
            ("comments and strings",
             {"a.cpp": "static int scale(int x) { return x; }\nint fa() { return scale(1); }\n",
              "b.cpp": "// scale(2)\nconst char* fb() { return \"scale(3)\"; }\n"}),
        ]
        for name, files in cases:
            with self.subTest(name):
                self.assertEqual(groups_of(files), [{"a.cpp", "b.cpp"}])

    def test_batch_size_and_using_directives(self):
        files = {f"{c}.cpp": f"int f{c}() {{ return 1; }}\n" for c in "abcde"}
        self.assertEqual(groups_of(files, batch=2), [{"a.cpp", "b.cpp"}, {"c.cpp", "d.cpp"}, {"e.cpp"}])
        # A using-directive of a namespace no project header opens could
        # bring any name into the later sources: that source stands alone.
        files["c.cpp"] = "#include <string>\nusing namespace std::string_literals;\nauto fc() { return \"c\"s; }\n"
        self.assertEqual(groups_of(files, batch=8), [{"a.cpp", "b.cpp", "d.cpp", "e.cpp"}, {"c.cpp"}])


if __name__ == "__main__":
    unittest.main()
