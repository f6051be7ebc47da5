#!/usr/bin/env python3
"""The layers as the folders show them: each folder's sources include only
their own folder's headers and those of the layers below, every include of
the project names its folder, and no two files include each other, however
far round."""

import os
import re
import sys

# Each layer and the layers it stands on; a layer may also use its own files.
BELOW = {
    "base": [],
    "serial": ["base"],
    "protocol": ["serial", "base"],
    "boardtest": ["protocol", "serial", "base"],
    "report": ["boardtest", "protocol", "serial", "base"],
    "history": ["report", "boardtest", "protocol", "serial", "base"],
    "run": ["history", "report", "boardtest", "protocol", "serial", "base"],
    "widgets": [],
    "boardsim": ["protocol", "serial", "base"],
}
BELOW["boardview"] = ["widgets", "run"] + BELOW["run"]
BELOW["console"] = ["boardview"] + BELOW["boardview"]
BELOW["cmd"] = ["run"] + BELOW["run"]
BELOW["station"] = ["boardview"] + BELOW["boardview"]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def layer_of(path):
    return path.split("/", 1)[0]


def main(root):
    sources = []
    for layer in BELOW:
        for folder, _, names in os.walk(os.path.join(root, layer)):
            for name in names:
                if name.endswith((".h", ".cpp")):
                    sources.append(os.path.relpath(os.path.join(folder, name), root))
    known = set(sources)
    problems = []
    edges = {}
    for source in sorted(sources):
        with open(os.path.join(root, source), encoding="utf-8") as f:
            text = f.read()
        layer = layer_of(source)
        allowed = {layer, *BELOW[layer]}
        edges[source] = []
        for included in INCLUDE.findall(text):
            if included.endswith(".moc") or included.startswith("ui_"):
                continue
            if included not in known:
                problems.append(f"{source}: #include \"{included}\" names no file of the project's layers by its folder")
                continue
            if layer_of(included) not in allowed:
                problems.append(f"{source}: #include \"{included}\" reaches {layer_of(included)}/, "
                                f"which is no layer below {layer}/")
            header = os.path.splitext(included)[0]
            if header != os.path.splitext(source)[0]:
                edges[source].append(included)
    # A unit is its header and its source: a circle of units is a circle of files.
    unit_edges = {}
    for source, included in edges.items():
        unit = os.path.splitext(source)[0]
        unit_edges.setdefault(unit, set()).update(os.path.splitext(i)[0] for i in included)
    state = {}

    def visit(unit, path):
        state[unit] = "open"
        for other in sorted(unit_edges.get(unit, ())):
            if state.get(other) == "open":
                circle = path[path.index(other):] + [other]
                problems.append("units include each other: " + " -> ".join(circle))
            elif other not in state:
                visit(other, path + [other])
        state[unit] = "done"

    for unit in sorted(unit_edges):
        if unit not in state:
            visit(unit, [unit])
    for problem in problems:
        print(problem)
    print(f"{len(sources)} files in {len(BELOW)} layers: {'ok' if not problems else f'{len(problems)} problems'}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")))
