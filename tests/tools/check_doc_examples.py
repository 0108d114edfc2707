#!/usr/bin/env python3
"""Runs every configuration example of the documentation through quorvixlog-check.

Usage: check_doc_examples.py TOOL PAGE...

A fenced block is a configuration example when its info string starts with
"cfg"; what follows says what the example must do:

  ```cfg          parses and applies cleanly: --strict passes, no finding
  ```cfg warns    parses (exit 0) and draws at least one warning, no error
  ```cfg fails    fails with an error of the library (any exit status but
                  0, 2 for the command line and 12 for --strict)

The first word alone is what renderers use, so all three show as cfg. A
block without an info string whose first line starts with "log-" fails the
test: it looks like configuration and would go unchecked.

Each block is one option text (-e), as a program passes it to QX_LOG_Init,
checked in a scratch working directory with --exe-dir pointing into it and
without the automatic file. The configuration files a block includes without
"optional" are created there empty first, so that a block is judged by its
own lines.
"""

import pathlib
import re
import subprocess
import sys
import tempfile

FENCE = re.compile(r"^(\s*)```(.*)$")
MODES = {"cfg": "clean", "cfg warns": "warns", "cfg fails": "fails"}


def blocks(page):
    """(line number, info string, text) of each fenced block of page."""
    lines = page.read_text(encoding="utf-8").splitlines()
    found = []
    i = 0
    while i < len(lines):
        opening = FENCE.match(lines[i])
        if not opening:
            i += 1
            continue
        indent, info = opening.group(1), opening.group(2).strip()
        body = []
        i += 1
        while i < len(lines) and not FENCE.match(lines[i]):
            body.append(lines[i][len(indent):] if lines[i].startswith(indent) else lines[i].lstrip())
            i += 1
        found.append((i - len(body), info, "\n".join(body) + "\n"))
        i += 1
    return found


def create_includes(text, scratch, exe_dir):
    for line in text.splitlines():
        words = line.strip().split(" ")
        if words[0] != "log-config-file" or len(words) != 2:
            continue
        name = words[1]
        for prefix in ("{EXE_DIR}/", "{EXE_DIR}\\"):
            if name.startswith(prefix):
                path = exe_dir / name[len(prefix):]
                break
        else:
            path = scratch / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.touch()


def check(tool, page, line, mode, text):
    """A complaint about the block, or None."""
    with tempfile.TemporaryDirectory() as folder:
        scratch = pathlib.Path(folder)
        exe_dir = scratch / "exe"
        exe_dir.mkdir()
        if mode != "fails":
            create_includes(text, scratch, exe_dir)
        command = [tool, "-e", text, "--exe-dir", str(exe_dir), "--no-auto-file", "--quiet"]
        if mode == "clean":
            command.append("--strict")
        result = subprocess.run(command, cwd=scratch, capture_output=True, text=True)
    found = result.stderr
    if mode == "clean" and (result.returncode != 0 or found):
        reason = "must pass --strict"
    elif mode == "warns" and (result.returncode != 0 or ": warning: " not in found or ": error: " in found):
        reason = "must parse and warn ('cfg warns')"
    elif mode == "fails" and (result.returncode in (0, 2, 12) or ": error: " not in found):
        reason = "must fail with an error ('cfg fails')"
    else:
        return None
    return f"{page}:{line}: example {reason}, exit status {result.returncode}:\n{text}{found}"


def main():
    tool, pages = str(pathlib.Path(sys.argv[1]).resolve()), [pathlib.Path(p) for p in sys.argv[2:]]
    complaints = []
    examples = 0
    for page in pages:
        for line, info, text in blocks(page):
            if info.startswith("cfg"):
                mode = MODES.get(info)
                if mode is None:
                    complaints.append(f"{page}:{line}: unknown mark '{info}' (cfg, cfg warns, cfg fails)")
                    continue
                examples += 1
                complaint = check(tool, page, line, mode, text)
                if complaint:
                    complaints.append(complaint)
            elif info == "" and text.lstrip().startswith("log-"):
                complaints.append(f"{page}:{line}: configuration example without a 'cfg' mark")
    for complaint in complaints:
        print(complaint)
    print(f"{examples} examples checked, {len(complaints)} problems")
    return 1 if complaints or examples == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
