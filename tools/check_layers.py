#!/usr/bin/env python3
"""Lists every include between folders of the layers in layers.txt and fails on one that runs up
(to a later line) or sideways (to another folder of the same line), naming the file and line.

Usage: tools/check_layers.py [repository root]   (defaults to this script's parent folder)
"""
import os
import re
import sys
from collections import defaultdict

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def read_layers(path):
    """The layer of each folder (0 is the lowest), in the file's order."""
    layer_of = {}
    problems = []
    layer = 0
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            folders = line.split("#", 1)[0].split()
            if not folders:
                continue
            for folder in folders:
                folder = folder.strip("/")
                if folder in layer_of:
                    problems.append(f"{os.path.basename(path)}:{number}: {folder} is listed twice")
                layer_of[folder] = layer
            layer += 1
    return layer_of, problems


def source_files(root, layer_of):
    """Every C++ file under the top folders the layers name, as paths relative to root."""
    tops = sorted({folder.split("/", 1)[0] for folder in layer_of})
    for top in tops:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(folder, name), root)


def resolve(root, including_file, quote, name):
    """The repository file an include names, relative to root; None for a system header.
    Quoted names are looked up beside the including file first, as the compiler does."""
    candidates = []
    if quote == '"':
        candidates.append(os.path.join(os.path.dirname(including_file), name))
    candidates.append(name)
    for candidate in candidates:
        path = os.path.normpath(candidate)
        if path.startswith(".."):
            continue
        if os.path.isfile(os.path.join(root, path)):
            return path
    return None


def check(root, layers_path):
    """Returns (arrows, problems): arrows maps (from folder, to folder) to its include count,
    problems are lines naming what breaks the rule."""
    layer_of, problems = read_layers(layers_path)
    for folder in layer_of:
        if not os.path.isdir(os.path.join(root, folder)):
            problems.append(f"layers.txt names {folder}, which is not a folder")
    arrows = defaultdict(int)
    unlisted = set()
    for path in source_files(root, layer_of):
        source = os.path.dirname(path)
        if source not in layer_of:
            unlisted.add(source)
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target_file = resolve(root, path, match.group(1), match.group(2))
                if target_file is None:
                    continue
                target = os.path.dirname(target_file)
                if target == source:
                    continue
                arrows[(source, target)] += 1
                where = f"{path}:{number}: includes {target_file}"
                if target not in layer_of:
                    problems.append(f"{where}, which is in no layer")
                elif layer_of[target] > layer_of[source]:
                    problems.append(f"{where}: runs up, {target} is on a later line than {source}")
                elif layer_of[target] == layer_of[source]:
                    problems.append(f"{where}: runs sideways, {target} is on the same line as {source}")
    for folder in sorted(unlisted):
        problems.append(f"{folder} holds code but is in no layer: add it to layers.txt")
    return arrows, problems


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    layers_path = os.path.join(root, "layers.txt")
    arrows, problems = check(root, layers_path)
    layer_of, _ = read_layers(layers_path)
    print(f"Includes between folders ({len(arrows)} arrows), each folder by its layer in layers.txt:")
    order = lambda arrow: (layer_of.get(arrow[0], -1), arrow[0], layer_of.get(arrow[1], -1), arrow[1])
    for source, target in sorted(arrows, key=order):
        bad = target not in layer_of or layer_of[target] >= layer_of.get(source, -1)
        print(f"  {'BAD ' if bad else ''}{source} -> {target}: {arrows[(source, target)]}")
    if problems:
        print(f"\nAgainst the layers ({len(problems)}): a file includes only files of its own folder and of "
              "folders on earlier lines of layers.txt.")
        for problem in problems:
            print(f"  {problem}")
        return 1
    print("\nEvery include runs down.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
