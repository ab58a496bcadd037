#!/usr/bin/python3
"""Names every shipped file that holds an absolute path of the machine it was built on.

A path of this machine's kind starts at a folder of its root (/work/, /root/, /usr/src/, /tmp/
and whatever else the root holds), also as Wine names it (Z:\\work\\), written in bytes or in
UTF-16 (the strings of Windows' resources and Qt's literals). Each argument is a folder (every
file in it), a zip (every member) or any other file, read as it stands: an .msi's tables, say,
with its files read from the folder they were extracted to.

usage: machine_paths.py PATH...
Exits 1, naming each file and the path it holds, when any file holds one.
"""
import os
import re
import sys
import zipfile


def top_folders():
    """The folders at the root of this machine, links to folders (/bin, /lib) included."""
    return sorted(name for name in os.listdir("/") if os.path.isdir(os.path.join("/", name)))


def path_patterns():
    """(is UTF-16, pattern) for a path at a root folder, Unix's and Wine's form, in both
    encodings: UTF-16LE is each ASCII character followed by a NUL byte."""
    def narrow(text):
        return re.escape(text.encode("ascii"))

    def wide(text):
        return b"".join(re.escape(c.encode("ascii")) + b"\x00" for c in text)

    found = []
    for is_wide, spell in ((False, narrow), (True, wide)):
        folders = b"(?:" + b"|".join(spell(name) for name in top_folders()) + b")"
        letter = b"[A-Za-z]" + (b"\x00" if is_wide else b"")
        found.append((is_wide, re.compile(spell("/") + folders + spell("/"))))
        found.append((is_wide, re.compile(letter + spell(":\\") + folders + spell("\\"))))
    return found


def string_at(data, at, is_wide):
    """The printable string that holds the byte at `at`: (its start, its text)."""
    step = 2 if is_wide else 1

    def printable(i):
        return 0 <= i and i + step <= len(data) and data[i] >= 0x20 and \
            (not is_wide or data[i + 1] == 0)

    start = at
    while printable(start - step) and at - start < 400:
        start -= step
    end = at
    while printable(end) and end - at < 400:
        end += step
    return start, data[start:end].decode("utf-16-le" if is_wide else "latin-1", "replace")


def machine_paths(data, patterns):
    """The strings of the data that hold a path of this machine, each once. Qt's resource
    paths (":/qt/etc/qt.conf") name no folder of any machine."""
    strings = {}
    for is_wide, pattern in patterns:
        for match in pattern.finditer(data):
            start, text = string_at(data, match.start(), is_wide)
            if not text.startswith(":/"):
                strings[start] = text
    return [strings[start] for start in sorted(strings)]


def files(argument):
    """(name, bytes) of each file that the argument stands for."""
    if os.path.isdir(argument):
        for folder, _, names in os.walk(argument):
            for name in sorted(names):
                path = os.path.join(folder, name)
                with open(path, "rb") as handle:
                    yield path, handle.read()
    elif zipfile.is_zipfile(argument):
        with zipfile.ZipFile(argument) as archive:
            for member in archive.namelist():
                yield "%s:%s" % (argument, member), archive.read(member)
    else:
        with open(argument, "rb") as handle:
            yield argument, handle.read()


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    patterns = path_patterns()
    found = read = 0
    for argument in sys.argv[1:]:
        for name, data in files(argument):
            read += 1
            for path in machine_paths(data, patterns):
                print("%s: %s" % (name, path))
                found += 1
    if found:
        print("velmora: the files above name folders of the build machine", file=sys.stderr)
        sys.exit(1)
    print("no path of this machine in %d files" % read)


if __name__ == "__main__":
    main()
