"""Reads back the files the library writes."""
import re
from typing import NamedTuple

_LINE = re.compile(r"\[(?P<level>Verbose |Trace   |Debug   |Info    |Warning |Error   |Critical|Meta    )\] "
                   r"\[(?P<time>\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{9})\] \[(?P<pid>\d+):(?P<tid>\d+)\] "
                   r"\[(?P<logger>[^\]]*(?:\](?! )[^\]]*)*)\] (?P<message>.*)", re.DOTALL)


class Line(NamedTuple):
    level: str      # the level word, unpadded
    time: str
    pid: int
    tid: int
    logger: str
    message: str    # a message's own line feeds stay in it


def read(path):
    """The records of a file. Each record ends in CR LF; a part between CR LFs
    that is not a record (a message with its own CR LF) continues the one before."""
    data = path.read_bytes().decode("utf-8")
    assert data == "" or data.endswith("\r\n"), f"{path} does not end in CR LF"
    lines = []
    for text in data.split("\r\n")[:-1]:
        match = _LINE.fullmatch(text)
        if match is None:
            assert lines, f"{path} starts with a line that is not a record: {text!r}"
            lines[-1] = lines[-1]._replace(message=lines[-1].message + "\r\n" + text)
            continue
        lines.append(Line(match["level"].strip(), match["time"], int(match["pid"]), int(match["tid"]),
                          match["logger"], match["message"]))
    return lines


def pairs(path):
    """(level, message) of every record that is not metadata."""
    return [(line.level, line.message) for line in read(path) if line.level != "Meta"]
