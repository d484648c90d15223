#!/usr/bin/env python3
"""Lists the circles in the include graph of source folders.

Each header and source file is a node; a file that includes "name.h" points
at that header, and a source file stands together with its own header (the
pair is one unit: a.cpp including b.h and b.cpp including a.h is a circle).
Prints every strongly connected group of more than one unit and exits with 1
when there is one.

    tools/include_cycles.py src/app src/results src/engine
"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def units(folders):
    """Unit name (file name without extension) -> set of included unit names."""
    graph = {}
    for folder in folders:
        for root, _, files in os.walk(folder):
            for name in files:
                if not name.endswith(('.h', '.cpp')):
                    continue
                unit = os.path.splitext(name)[0]
                with open(os.path.join(root, name), encoding='utf-8', errors='replace') as f:
                    text = f.read()
                edges = graph.setdefault(unit, set())
                for included in INCLUDE.findall(text):
                    target = os.path.splitext(os.path.basename(included))[0]
                    if target != unit:
                        edges.add(target)
    # Only edges between the units of the folders given.
    for unit in graph:
        graph[unit] &= graph.keys()
    return graph


def strongly_connected(graph):
    index = {}
    low = {}
    stack = []
    on_stack = set()
    groups = []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(graph[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                group.append(w)
                if w == v:
                    break
            groups.append(sorted(group))

    sys.setrecursionlimit(10000)
    for v in sorted(graph):
        if v not in index:
            visit(v)
    return [g for g in groups if len(g) > 1]


def main(argv):
    folders = argv[1:] or ['src']
    graph = units(folders)
    circles = strongly_connected(graph)
    for group in circles:
        print('circle: ' + ' <-> '.join(group))
    print('%d units, %d circles' % (len(graph), len(circles)))
    return 1 if circles else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
