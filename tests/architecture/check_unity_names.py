#!/usr/bin/env python3
"""Fails when two library sources define the same name with internal linkage
(in an anonymous namespace, or static at file scope).

Usage: check_unity_names.py <source root>

The unity build compiles the sources of src/ in batches, and a batch merges
their anonymous namespaces: two helpers of one name then fail to compile, or,
worse, become overloads and a call may pick the other file's helper. The
platform folders linux/ and windows/ are never built together, so a name may
repeat between them.

File-scope declarations start at column 0 (.clang-format indents no
namespace); that is what this reads. Operators are left out: they are chosen
by their operands' types.
"""
import pathlib
import re
import sys

TYPE = re.compile(r"^(?:class|struct|union|enum(?:\s+class)?)\s+([A-Za-z_]\w*)")
ALIAS = re.compile(r"^using\s+([A-Za-z_]\w*)\s*=")
NAME = re.compile(r"([A-Za-z_]\w*)\s*(?:\[[^\]]*\]\s*)?$")
PLATFORMS = ("linux", "windows")


LITERAL = re.compile(r'"(?:\\.|[^"\\])*"|\'(?:\\.|[^\'\\])*\'')


def code_lines(text):
    """The lines with comments and literals blanked, so braces can be counted."""
    block = False
    for line in text.splitlines():
        code = ""
        rest = line
        while rest:
            if block:
                end = rest.find("*/")
                if end < 0:
                    rest = ""
                    continue
                block, rest = False, rest[end + 2:]
                continue
            rest = LITERAL.sub('""', rest)
            starts = [i for i in (rest.find("//"), rest.find("/*")) if i >= 0]
            if not starts:
                code, rest = code + rest, ""
            elif rest.startswith("//", min(starts)):
                code, rest = code + rest[:min(starts)], ""
            else:
                code, block, rest = code + rest[:min(starts)], True, rest[min(starts) + 2:]
        yield code


def internal_names(text):
    """(line, name) of each internal-linkage declaration at file scope."""
    scopes = []  # one entry per open brace: "anonymous", "namespace" or "other"
    for number, line in enumerate(code_lines(text), 1):
        at_file_scope = all(kind != "other" for kind in scopes)
        declaration = line
        if at_file_scope and line[:1].isalpha():
            internal = "anonymous" in scopes or line.startswith("static ")
            if line.startswith("static "):
                declaration = line[len("static "):]
            skipped = declaration.startswith(("template", "namespace", "extern")) or "operator" in declaration
            if internal and not skipped:
                match = TYPE.match(declaration) or ALIAS.match(declaration)
                if not match:
                    head = re.split(r"[(={;]", declaration, 1)[0]
                    match = NAME.search(head.rstrip())
                if match:
                    yield number, match.group(1)
        for position, char in enumerate(line):
            if char == "{":
                opened = line[:position]
                if re.search(r"(?:^|\s)namespace\s*$", opened):
                    scopes.append("anonymous")
                elif re.search(r"(?:^|\s)namespace\s+[\w:]+\s*$", opened):
                    scopes.append("namespace")
                else:
                    scopes.append("other")
            elif char == "}" and scopes:
                scopes.pop()


def clashes(root):
    sources = sorted((root / "src").rglob("*.cpp"))
    for platform in PLATFORMS:
        others = [f"/platform/{p}/" for p in PLATFORMS if p != platform]
        seen = {}
        for path in sources:
            relative = path.relative_to(root).as_posix()
            if any(other in "/" + relative for other in others):
                continue
            for line, name in internal_names(path.read_text(encoding="utf-8", errors="replace")):
                first = seen.setdefault(name, (relative, line))
                if first[0] != relative:
                    yield f"{relative}:{line}: '{name}' is also defined at {first[0]}:{first[1]}"


def main():
    root = pathlib.Path(sys.argv[1])
    found = sorted(set(clashes(root)))
    for finding in found:
        print(finding)
    if found:
        print(f"{len(found)} name(s) at file scope defined in more than one source of {root / 'src'}")
        return 1
    print("Every internal name at file scope is unique across the library's sources.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
