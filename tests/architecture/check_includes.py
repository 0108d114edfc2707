#!/usr/bin/env python3
"""Fails when an #include "..." crosses between rooms in a way the room table
of docs/architecture.md does not allow.

Usage: check_includes.py <source root> [<architecture page>]

Each include is resolved as the compiler would see it (the includer's own
folder, then src/, include/ and tools/); the room of a file is the first row of
the table whose folder holds it. An include that resolves to no file of the
tree is reported too: it would hide an edge.
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
ROW = re.compile(r"^\|\s*`([^`]+/)`\s*\|[^|]*\|([^|]*)\|\s*$")
SEARCHED = ("src", "include", "tools")
SOURCES = (".h", ".hpp", ".c", ".cpp")


def read_rooms(page):
    text = page.read_text(encoding="utf-8")
    table = text.split("<!-- rooms:", 1)[1].split("<!-- end of rooms -->", 1)[0]
    rooms = {}
    for line in table.splitlines():
        match = ROW.match(line)
        if match:
            rooms[match.group(1)] = set(re.findall(r"`([^`]+/)`", match.group(2)))
    if not rooms:
        sys.exit(f"{page}: no room table found")
    # The deepest folder decides, so src/interface/exports/ could be a room of its own.
    return dict(sorted(rooms.items(), key=lambda item: -len(item[0])))


def room_of(relative, rooms):
    for folder in rooms:
        if relative.startswith(folder):
            return folder
    return None


def resolve(root, includer, name):
    for base in (includer.parent, *(root / folder for folder in SEARCHED)):
        candidate = base / name
        if candidate.is_file():
            return candidate.resolve().relative_to(root.resolve()).as_posix()
    return None


def violations(root, rooms):
    for top in SEARCHED:
        for path in sorted((root / top).rglob("*")):
            if path.suffix not in SOURCES or not path.is_file():
                continue
            relative = path.relative_to(root).as_posix()
            own = room_of(relative, rooms)
            if own is None:
                yield f"{relative}: in no room of the table"
                continue
            text = path.read_text(encoding="utf-8", errors="replace")
            for match in INCLUDE.finditer(text):
                line = text.count("\n", 0, match.start()) + 1
                target = resolve(root, path, match.group(1))
                if target is None:
                    yield f'{relative}:{line}: "{match.group(1)}" names no file of the tree'
                elif "/exports/" in target:
                    yield f'{relative}:{line}: includes the export {target}'
                else:
                    other = room_of(target, rooms)
                    if other not in rooms[own]:
                        yield f'{relative}:{line}: {own} may not include {other or target} ("{match.group(1)}")'


def main():
    root = pathlib.Path(sys.argv[1])
    page = pathlib.Path(sys.argv[2]) if len(sys.argv) > 2 else root / "docs" / "architecture.md"
    found = list(violations(root, read_rooms(page)))
    for finding in found:
        print(finding)
    if found:
        print(f"{len(found)} include(s) outside the room graph of {page}")
        return 1
    print("Every include follows the room graph.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
