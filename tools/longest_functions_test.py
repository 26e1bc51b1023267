#!/usr/bin/env python3
"""The function finder on small pieces of C++: which bodies it finds, their names and lengths."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from longest_functions import functions, longest  # noqa: E402


def found(text):
    return [(name, last - first + 1) for name, first, last in functions(text)]


class FunctionsTest(unittest.TestCase):
    def test_pieces(self):
        cases = [
            # (what, the text, [(name, lines)])
            ("a signature over lines", "int\nAdd(int a,\n    int b) {\n  return a + b;\n}\n", [("Add", 4)]),
            ("members in a class", "class Box {\n public:\n  Color c{0, 0};\n  int Size() const {\n    return 1;\n  }\n"
             "  int w = 0;\n};\n", [("Box::Size", 3)]),
            ("a constructor's braced initializers", "Box::Box() : a_{1}, b_(2), c_{} {\n  x();\n}\n",
             [("Box::Box", 3)]),
            ("a brace inside an initializer's parentheses",
             "struct Ref {\n  Ref(const T* o) : id_(o ? o->Id() : ObjectId{}) {}\n};\n", [("Ref::Ref", 1)]),
            ("braces in comments, strings, characters and raw strings",
             'void F() {  // }\n  /* { */ const char* s = "}{\\"";\n  char c = \'{\';\n  auto r = R"x(a "{" b)x";\n}\nvoid G() {}\n',
             [("F", 5), ("G", 1)]),
            ("initializers are not functions",
             "const int kTable[] = {1, 2};\nauto kF = [](int x) {\n  return x;\n};\nstd::function<void()> g{};\n"
             "enum class E : int { A, B };\nvoid G() {}\n", [("G", 1)]),
            ("a lambda counts in its function", "void H() {\n  auto f = [] {\n    return 1;\n  };\n}\n", [("H", 5)]),
            ("trailing return and operators",
             "auto T() -> int {\n  return 1;\n}\nstruct A {\n  bool operator==(const A&) const { return true; }\n"
             "  int operator()(int x) { return x; }\n};\n",
             [("T", 3), ("A::operator==", 1), ("A::operator()", 1)]),
            ("directives, templates, namespaces and extern C",
             '#define M(x) { x }\nnamespace a::b {\ntemplate <class T = int>\nT Max(T x,\n      T y) {\n  return x;\n}\n'
             '}  // namespace a::b\nextern "C" {\nvoid K() {}\n}\n', [("Max", 4), ("K", 1)]),
            ("a test is named by its suite and name", "TEST_F(PaletteTest, Snaps) {\n  Run();\n}\n",
             [("PaletteTest.Snaps", 3)]),
            ("a class inside a function stays in it",
             "void L() {\n  struct Local {\n    void M() {}\n  };\n}\n", [("L", 5)]),
        ]
        for what, text, expected in cases:
            with self.subTest(what):
                self.assertEqual(found(text), expected)

    def test_longest_first_over_a_tree(self):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "a"))
            with open(os.path.join(root, "a", "One.cpp"), "w") as f:
                f.write("void Short() {}\n\nvoid Long() {\n  a();\n  b();\n}\n")
            with open(os.path.join(root, "a", "Two.h"), "w") as f:
                f.write("inline int Mid() {\n  return 2;\n}\n")
            with open(os.path.join(root, "a", "notes.txt"), "w") as f:
                f.write("void Ignored() {\n\n\n\n\n}\n")
            self.assertEqual(longest(root, ["a"], 2), [(4, "a/One.cpp:3", "Long"), (3, "a/Two.h:1", "Mid")])


if __name__ == "__main__":
    unittest.main()
