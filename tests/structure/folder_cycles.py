#!/usr/bin/env python3
"""Dependencies between source folders run one way:
  - the platform never includes the app, and no platform folder reaches itself again
    through the includes of its files;
  - in the app, the roots (applications/ and below) are the top: only they and the
    program's main include them, and they reach each other one way.

    folder_cycles.py SOURCE_ROOT      exit 0 when clean, 1 with what was found
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_of(root, path):
    return os.path.relpath(os.path.dirname(path), root)


def resolve(root, name):
    """The folder (relative to src/) that an include names, or None for outside ones."""
    for base in ("", "app"):
        candidate = os.path.join(root, base, name)
        if os.path.isfile(candidate):
            return folder_of(root, candidate)
    return None


def main():
    root = os.path.join(sys.argv[1], "src")
    edges = {}
    bad = []
    for top, _, files in os.walk(root):
        for f in files:
            if not f.endswith((".h", ".cpp")):
                continue
            path = os.path.join(top, f)
            src = folder_of(root, path)
            with open(path, encoding="utf-8") as fh:
                for name in INCLUDE.findall(fh.read()):
                    dst = resolve(root, name)
                    if dst is None or dst == src:
                        continue
                    rel = os.path.relpath(path, root)
                    if src.startswith("platform") and dst.startswith("app"):
                        bad.append(f"{rel} includes the app: {name}")
                    if (dst.startswith("app/applications") and
                            not src.startswith("app/applications") and rel != "app/main.cpp"):
                        bad.append(f"{rel} reaches up to a root: {name}")
                    if rel == "app/main.cpp":
                        continue  # the program itself stands above every folder
                    edges.setdefault(src, {}).setdefault(dst, rel)
    # Strongly connected components (Tarjan): each with more than one folder is a cycle.
    index, low, stack, on, comps = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in edges.get(v, {}):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            comp = []
            while True:
                w = stack.pop()
                on.discard(w)
                comp.append(w)
                if w == v:
                    break
            if len(comp) > 1 and any(c.startswith(("platform", "app/applications")) for c in comp):
                comps.append(sorted(comp))

    sys.setrecursionlimit(10000)
    for v in sorted(set(edges) | {d for e in edges.values() for d in e}):
        if v not in index:
            visit(v)
    for comp in comps:
        bad.append("folders in a cycle: " + ", ".join(comp))
        for a in comp:
            for b, via in sorted(edges.get(a, {}).items()):
                if b in comp:
                    bad.append(f"  {a} -> {b} (first in {via})")
    for line in bad:
        print(line)
    if bad:
        return 1
    print("folders depend one way")
    return 0


if __name__ == "__main__":
    sys.exit(main())
