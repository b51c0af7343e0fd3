#!/usr/bin/env python3
"""Checks that no library of the database driver includes a header of a layer above its own.

The layers are the folders that sqldriver/README.md lists under "## Layers", lowest first, in
its first fenced block (the first word of each line). A file belongs to the longest listed
folder its path starts with; tests and benchmarks are not libraries and are not checked, and
neither are files outside every listed folder (the data files' generators). An include of a
header outside every listed folder fails too.

    check_layers.py <sqldriver source folder>
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"sqldriver/([^"]+)"')


def read_layers(readme):
    lines = readme.read_text(encoding="utf-8").splitlines()
    try:
        start = lines.index("## Layers")
        first = next(i for i in range(start, len(lines)) if lines[i].startswith("```"))
        last = next(i for i in range(first + 1, len(lines)) if lines[i].startswith("```"))
    except (ValueError, StopIteration):
        sys.exit(f"{readme}: no fenced block of layers under '## Layers'")
    return [line.split()[0] for line in lines[first + 1:last] if line.strip()]


def layer_of(path, layers):
    """The index of the longest listed folder that `path` lies in, or None."""
    matches = [i for i, folder in enumerate(layers) if path.startswith(folder + "/")]
    return max(matches, key=lambda i: len(layers[i]), default=None)


def main():
    root = pathlib.Path(sys.argv[1])
    layers = read_layers(root / "README.md")
    problems = [f"layer {folder}/ does not exist" for folder in layers
                if not (root / folder).is_dir()]
    for source in sorted(root.rglob("*")):
        if source.suffix not in (".h", ".cpp"):
            continue
        path = source.relative_to(root).as_posix()
        if {"tests", "bench"} & set(path.split("/")):
            continue
        own = layer_of(path, layers)
        if own is None:
            continue
        for number, line in enumerate(source.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            header = match.group(1)
            other = layer_of(header, layers)
            if other is None:
                problems.append(f"{path}:{number}: includes {header}, which is in no layer")
            elif other > own:
                problems.append(f"{path}:{number}: layer {layers[own]}/ includes {header} "
                                f"of the higher layer {layers[other]}/")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
