#!/usr/bin/env python3
"""Lists the longest functions of the C++ tree: lines, file:line, name.

Usage: tools/longest_functions.py [-n N] [--root DIR] [PATH ...]
PATH (files or folders, relative to the root) defaults to the folders layers.txt names. A
function's length runs from the line of its name to the line of its closing brace, both
counted; lambdas and local classes count as part of the function they are written in.

It reads the text, not the compiler's tree: comments, literals and preprocessor lines are
blanked, then each brace at namespace or class scope is classified by the declaration that
leads up to it (a namespace, a class, a function body, or an initializer).
"""
import argparse
import bisect
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inl")
IDENT = re.compile(r"[A-Za-z_]\w*")
# The trailing words a function's signature may carry between its ")" and its body.
QUALIFIER = re.compile(r"\s*(?:const|override|final|noexcept|mutable|volatile|&&|&)\s*$")
NAME_BEFORE_PARENS = re.compile(
    r"((?:[A-Za-z_]\w*(?:\s*<[^(){};]*>)?\s*::\s*)*"
    r"(?:operator\s*\(\s*\)|operator\s*[^\s(]+|operator\s+[A-Za-z_][\w:<>*& ]*|~?[A-Za-z_]\w*))\s*$")
ACCESS = re.compile(r"^(?:\s*(?:public|private|protected)\s*:(?!:))+")


def blank(text):
    """The text with comments, string and character literals and preprocessor lines turned into
    spaces, keeping every newline where it was (so offsets and line numbers still match)."""
    out = list(text)
    n = len(text)
    i = 0
    line_start = True

    def wipe(a, b):
        for k in range(a, b):
            if out[k] != "\n":
                out[k] = " "

    while i < n:
        c = text[i]
        if c == "\n":
            line_start = True
            i += 1
            continue
        if line_start and c in " \t":
            i += 1
            continue
        if line_start and c == "#":
            j = i
            while j < n:  # the directive, with its continued lines and comments
                if text.startswith("/*", j):
                    end = text.find("*/", j + 2)
                    j = n if end < 0 else end + 2
                elif text[j] == "\\" and j + 1 < n and text[j + 1] == "\n":
                    j += 2
                elif text[j] == "\n":
                    break
                else:
                    j += 1
            wipe(i, j)
            i = j
            continue
        line_start = False
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            wipe(i, j)
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            wipe(i, j)
            i = j
        elif c == "R" and i + 1 < n and text[i + 1] == '"' and not (i > 0 and (text[i - 1].isalnum() or text[i - 1] == "_")):
            m = re.match(r'R"([^()\\\s]{0,16})\(', text[i:])
            if not m:
                i += 1
                continue
            end = text.find(")" + m.group(1) + '"', i + m.end())
            j = n if end < 0 else end + len(m.group(1)) + 2
            wipe(i, j)
            i = j
        elif c in "\"'":
            if c == "'" and i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum():
                i += 1  # a digit separator, as in 1'000'000
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            wipe(i, j)
            i = j
        else:
            i += 1
    return "".join(out)


def matching_brace(code, i):
    """The index of the brace that closes the one at i (or the end of the text)."""
    depth = 0
    for j in range(i, len(code)):
        if code[j] == "{":
            depth += 1
        elif code[j] == "}":
            depth -= 1
            if depth == 0:
                return j
    return len(code) - 1


def top_level(header):
    """The header with everything inside parentheses, and template argument lists, removed."""
    header = re.sub(r"operator\s*(\(\s*\)|[^\s(]+)", "operator", header)
    header = header.replace("->", " ~~ ")
    out = []
    parens = angles = 0
    for c in header:
        if c == "(":
            parens += 1
        elif c == ")":
            parens = max(0, parens - 1)
        elif parens == 0 and c == "<":
            angles += 1
        elif parens == 0 and c == ">" and angles:
            angles -= 1
        elif parens == 0 and angles == 0:
            out.append(c)
    return "".join(out)


def strip_templates(header):
    """The header without its leading template<...> clauses."""
    while True:
        m = re.match(r"\s*template\s*<", header)
        if not m:
            return header
        depth, j = 1, m.end()
        while j < len(header) and depth:
            depth += {"<": 1, ">": -1}.get(header[j], 0)
            j += 1
        header = header[j:]


def classify(header):
    """What a brace at namespace or class scope opens, from the text that leads up to it:
    ("namespace"|"class"|"function"|"init", name)."""
    header = ACCESS.sub("", header)
    header = strip_templates(header)
    flat = top_level(header)
    words = IDENT.findall(flat)
    if "namespace" in words or (words[:1] == ["extern"] and "(" not in header):
        return "namespace", ""
    for keyword in ("class", "struct", "union"):
        if keyword in words and "enum" not in words:
            after = words[words.index(keyword) + 1:]
            after = [w for w in after if w not in ("final", "alignas", "public", "private", "protected", "virtual")]
            return "class", after[0] if after else ""
    if "enum" in words or re.search(r"(?<![=!<>])=(?!=)", flat):
        return "init", ""
    # A function: ") [qualifiers] {" or ") -> type {", or a constructor's ") : a(1), b{2} {".
    signature = header
    colon = re.search(r"\)\s*:(?!:)", signature)
    if colon:
        signature = signature[: colon.start() + 1]
    else:
        arrow = re.search(r"\)[\s\w&]*->", signature)
        if arrow:
            signature = signature[: signature.index(")", arrow.start()) + 1]
    while True:
        stripped = QUALIFIER.sub("", signature)
        stripped = re.sub(r"noexcept\s*\([^()]*\)\s*$", "", stripped)
        if stripped == signature:
            break
        signature = stripped
    signature = signature.rstrip()
    if not signature.endswith(")"):
        return "init", ""
    depth = 0
    for j in range(len(signature) - 1, -1, -1):
        depth += {")": 1, "(": -1}.get(signature[j], 0)
        if depth == 0:
            m = NAME_BEFORE_PARENS.search(signature[:j])
            if not m:
                return "init", ""
            name = m.group(1)
            if re.fullmatch(r"(TYPED_)?TEST(_F|_P)?", name):  # a test: Suite.Name
                return "function", ".".join(a.strip() for a in signature[j + 1 : -1].split(",")[:2])
            return "function", re.sub(r"\s+", "", name) if "operator" not in name else " ".join(name.split())
    return "init", ""


def functions(text):
    """(name, first line, last line) of every function body in a file's text."""
    code = blank(text)
    found = []
    newlines = [m.start() for m in re.finditer("\n", code)]

    def line(offset):
        return bisect.bisect_left(newlines, offset) + 1

    scopes = []  # the names of the classes we are inside ("" for a namespace)
    header_start = 0
    i = 0
    n = len(code)
    while i < n:
        c = code[i]
        if c == ";":
            header_start = i + 1
        elif c == "}":
            if scopes:
                scopes.pop()
            header_start = i + 1
        elif c == "{":
            header = code[header_start:i]
            if header.count("(") > header.count(")"):
                i = matching_brace(code, i) + 1  # a braced value inside an argument list
                continue
            kind, name = classify(header)
            colon_init = re.search(r"\)\s*:(?!:)", header) and re.search(r"[\w>]\s*$", header)
            if kind == "function" and colon_init:
                kind = "init"  # a member's braced initializer; the body comes after it
            if kind in ("namespace", "class"):
                scopes.append(name if kind == "class" else "")
                header_start = i + 1
            elif kind == "function":
                end = matching_brace(code, i)
                # The line of the name: its last mention before a "(" (a constructor's member
                # initializers come after it), else where the declaration starts.
                last = name.split("::")[-1]
                mentions = list(re.finditer(r"(?<!\w)" + re.escape(last) + r"\s*\(", header))
                start = mentions[-1].start() if mentions else len(header) - len(header.lstrip())
                start_line = line(header_start + start)
                qualified = name
                owners = [s for s in scopes if s]
                if owners and "::" not in name:
                    qualified = "::".join(owners + [name])
                found.append((qualified, start_line, line(end)))
                i = end + 1
                header_start = i
                continue
            else:
                i = matching_brace(code, i) + 1
                continue
        i += 1
    return found


def source_files(root, paths):
    for path in paths:
        full = os.path.join(root, path)
        if os.path.isfile(full):
            yield os.path.normpath(path)
            continue
        for folder, dirs, files in os.walk(full):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(folder, name), root)


def layer_folders(root):
    folders = []
    with open(os.path.join(root, "layers.txt"), encoding="utf-8") as f:
        for line in f:
            folders += line.split("#", 1)[0].split()
    return folders


def longest(root, paths, count):
    rows = []
    for path in source_files(root, paths):
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        for name, first, last in functions(text):
            rows.append((last - first + 1, f"{path}:{first}", name))
    rows.sort(key=lambda r: (-r[0], r[1]))
    return rows[:count]


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("-n", type=int, default=10, help="how many to list (default 10)")
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser.add_argument("paths", nargs="*")
    args = parser.parse_args(argv)
    paths = args.paths or layer_folders(args.root)
    for lines, where, name in longest(args.root, paths, args.n):
        print(f"{lines:5d}  {where:50s}  {name}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
