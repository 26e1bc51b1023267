#!/usr/bin/env python3
"""Lists every include between folders of the layers in layers.txt and fails on one that runs up
(to a later line) or sideways (to another folder of the same line), naming the file and line.
It also fails on code that depends on the system outside the platform back-ends: a system
header (unistd.h, sys/*.h, ...) or an #if on the system (__linux__, _WIN32, an O_* flag, ...).
A back-end folder is a folder's subfolder named for a platform (engine/base/linux); it is part of
that folder's layer, and the one place such code may be.

Usage: tools/check_layers.py [repository root]   (defaults to this script's parent folder)
"""
import os
import re
import sys
from collections import defaultdict

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')

# The platforms whose back-end folders CMakeLists.txt builds (WIMBLY_PLATFORM).
PLATFORMS = ("linux", "web")
# Headers of one system or another; the C and C++ standard headers and SDL's are everywhere.
SYSTEM_HEADER = re.compile(
    r"^(unistd|fcntl|dirent|dlfcn|pthread|poll|malloc|signal|pwd|grp|sched|termios|syslog|spawn|"
    r"semaphore|execinfo|link|elf|ifaddrs|netdb|alloca|windows|winsock2?|io|direct|emscripten)\.h$"
    r"|^(sys|netinet|arpa|net|linux|asm|mach|emscripten|bits)/")
# Macros that tell one system (or its flags) from another.
SYSTEM_MACRO = re.compile(
    r"\b(__linux__|__linux|linux|__unix__|__unix|unix|_WIN32|_WIN64|__APPLE__|__MACH__|__EMSCRIPTEN__|"
    r"__ANDROID__|__FreeBSD__|__OpenBSD__|__NetBSD__|__CYGWIN__|__MINGW32__|__GLIBC__|_POSIX_[A-Z_]+|"
    r"_GNU_SOURCE|SYNC_FILE_RANGE_[A-Z_]+|O_[A-Z]+|MAP_[A-Z]+|SDL_PLATFORM_[A-Z]+|__WIN32__)\b")
CONDITION = re.compile(r"^\s*#\s*(if|ifdef|ifndef|elif|elifdef|elifndef)\b(.*)")


def layer_folder(folder):
    """The folder whose layer a source folder belongs to: a back-end folder is its parent's."""
    parent, name = os.path.split(folder)
    return parent if parent and name in PLATFORMS else folder


def is_backend(folder):
    return layer_folder(folder) != folder


def system_problems(path, lines):
    """Lines of a file outside the back-ends that depend on the system."""
    problems = []
    for number, line in enumerate(lines, 1):
        match = INCLUDE.match(line)
        if match and match.group(1) == "<" and SYSTEM_HEADER.search(match.group(2)):
            problems.append(f"{path}:{number}: includes the system header <{match.group(2)}>: "
                            "only a platform back-end folder (.../linux/) may")
            continue
        condition = CONDITION.match(line)
        if condition:
            macro = SYSTEM_MACRO.search(condition.group(2).split("//", 1)[0])
            if macro:
                problems.append(f"{path}:{number}: #{condition.group(1)} on the system ({macro.group(1)}): "
                                "only a platform back-end folder (.../linux/) may")
    return problems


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
        folder = os.path.dirname(path)
        source = layer_folder(folder)
        if source not in layer_of:
            unlisted.add(folder)
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            lines = f.read().splitlines()
        if not is_backend(folder):
            problems.extend(system_problems(path, lines))
        for number, line in enumerate(lines, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target_file = resolve(root, path, match.group(1), match.group(2))
            if target_file is None:
                continue
            target_folder = os.path.dirname(target_file)
            target = layer_folder(target_folder)
            if is_backend(target_folder) and not is_backend(folder):
                problems.append(f"{path}:{number}: includes {target_file}, which is a platform back-end's: "
                                "use the interface it implements")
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
              "folders on earlier lines of layers.txt, and only platform back-end folders depend on the system.")
        for problem in problems:
            print(f"  {problem}")
        return 1
    print("\nEvery include runs down; only the platform back-ends depend on the system.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
