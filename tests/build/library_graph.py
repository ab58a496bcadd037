#!/usr/bin/python3
"""Configures the sources afresh with `cmake --graphviz` and fails when the project's
libraries link one another in a cycle.

Then reads every include of the program's own sources: a file may include only from its own
library or from one its library links, directly or through others, so that no include runs
against the graph.

usage: library_graph.py CMAKE SOURCE_DIR SCRATCH_DIR [cmake options...]
"""
import os
import re
import shutil
import subprocess
import sys

cmake, source, scratch, *options = sys.argv[1:]
shutil.rmtree(scratch, ignore_errors=True)
os.makedirs(scratch)
dot = os.path.join(scratch, "libraries.dot")
configure = subprocess.run([cmake, "-S", source, "-B", scratch, "--graphviz=" + dot, *options],
                           capture_output=True, text=True)
if configure.returncode != 0:
    sys.exit("configure failed:\n" + configure.stdout + configure.stderr)

with open(dot) as handle:
    text = handle.read()
names = dict(re.findall(r'"(node\d+)"\s*\[\s*label\s*=\s*"([^"]+)"', text))
edges = {}
for source_node, target_node in re.findall(r'"(node\d+)"\s*->\s*"(node\d+)"', text):
    edges.setdefault(names[source_node], set()).add(names[target_node])
project = sorted(n for n in names.values() if n.startswith("velmora"))
if "velmora_core" not in project:
    sys.exit("the graph names no project library:\n" + text)

# Depth-first search; a node met again while still on the path closes a cycle.
cycles = []
state = {}


def visit(node, path):
    state[node] = "open"
    path.append(node)
    for successor in sorted(edges.get(node, ())):
        if state.get(successor) == "open":
            cycles.append(path[path.index(successor):] + [successor])
        elif successor not in state:
            visit(successor, path)
    path.pop()
    state[node] = "done"


for node in project:
    if node not in state:
        visit(node, [])
if cycles:
    sys.exit("libraries in a cycle:\n" + "\n".join(" -> ".join(c) for c in cycles))
print("no cycle among %d project targets:" % len(project))
for node in project:
    linked = sorted(n for n in edges.get(node, ()) if n.startswith("velmora"))
    if linked:
        print("  %s -> %s" % (node, ", ".join(linked)))

# The folder of each production source, and the library it is built into.
LIBRARIES = [("statistics/readings/", "velmora_readings"), ("system/core/", "velmora_core"),
             ("system/linux/", "velmora_backend"), ("system/win32/", "velmora_backend"),
             ("text/", "velmora_text"), ("forms/", "velmora_forms"),
             ("controls/", "velmora_controls"), ("startup/", "velmora_windows"),
             ("splash/", "velmora_windows"), ("notes/", "velmora_windows"),
             ("statistics/", "velmora_windows"), ("desktop/", "velmora_icon")]


def library_of(path):
    return next((library for folder, library in LIBRARIES if path.startswith(folder)), None)


def reachable(node):
    seen, todo = set(), [node]
    while todo:
        for successor in edges.get(todo.pop(), ()):
            if successor not in seen:
                seen.add(successor)
                todo.append(successor)
    return seen


against = []
for folder, _ in LIBRARIES:
    for root, _, files in os.walk(os.path.join(source, folder)):
        for name in sorted(files):
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.relpath(os.path.join(root, name), source)
            own = library_of(path)
            with open(os.path.join(root, name), encoding="utf-8") as handle:
                for included in re.findall(r'^#include "([^"]+)"', handle.read(), re.M):
                    target = library_of(included)
                    if target and target != own and target not in reachable(own):
                        against.append("%s includes %s (%s does not link %s)" %
                                       (path, included, own, target))
if against:
    sys.exit("includes against the library graph:\n" + "\n".join(sorted(set(against))))
print("every include of the program's sources follows the graph")
