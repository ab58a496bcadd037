#!/usr/bin/python3
"""Configures the sources afresh with `cmake --graphviz` and fails when the project's
libraries link one another in a cycle.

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
