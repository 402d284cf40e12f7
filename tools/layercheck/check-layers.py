#!/usr/bin/env python3
"""Fails when a source file includes a header of a higher layer.

The layers and the folders of each are listed, lowest first, in layers.txt beside this script.
Usage: check-layers.py [--root DIR] [--layers FILE]
"""
import argparse
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SKIPPED_FOLDERS = {".git", "build"}


def read_layers(path):
    """Returns [(prefix, rank, layer name)], longest prefixes first."""
    prefixes = []
    rank = 0
    with open(path, encoding="utf-8") as table:
        for line in table:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            name, _, paths = line.partition(":")
            if not paths.split():
                sys.exit(f"{path}: layer '{name.strip()}' names no folder")
            for prefix in paths.split():
                prefixes.append((prefix.rstrip("/"), rank, name.strip()))
            rank += 1
    prefixes.sort(key=lambda entry: len(entry[0]), reverse=True)
    return prefixes


def layer_of(path, prefixes):
    for prefix, rank, name in prefixes:
        if path == prefix or path.startswith(prefix + "/"):
            return rank, name
    return None


def source_files(root):
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = sorted(f for f in subfolders if f not in SKIPPED_FOLDERS)
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(here)))
    parser.add_argument("--layers", default=os.path.join(here, "layers.txt"))
    args = parser.parse_args()

    prefixes = read_layers(args.layers)
    violations = 0
    checked = 0
    for path in source_files(args.root):
        source = layer_of(path, prefixes)
        if source is None:
            continue
        checked += 1
        with open(os.path.join(args.root, path), encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                match = INCLUDE.match(line)
                if not match or "/" not in match.group(1):
                    continue
                target = layer_of(match.group(1), prefixes)
                if target is not None and target[0] > source[0]:
                    print(f"{path}:{number}: layer '{source[1]}' includes "
                          f"\"{match.group(1)}\" of the higher layer '{target[1]}'")
                    violations += 1
    if violations:
        print(f"{violations} upward include(s)")
        return 1
    print(f"{checked} files, every include points down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
