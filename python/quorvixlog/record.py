"""One record of the tree as a message callback receives it."""
from typing import NamedTuple, Union

from .levels import Level


class Record(NamedTuple):
    logger_name: str        # fully qualified, "" for the root
    level: Union[Level, int]
    time: int               # 100-nanosecond intervals since 1970-01-01 UTC
    thread_id: int          # the operating system's id of the logging thread
    message: str            # the text as logged
    formatted_message: str  # the whole line in the library's format, with CR LF

    @property
    def timestamp(self):
        """time in seconds since the epoch, as time.time() counts."""
        return self.time / 10_000_000


def _text(raw):
    return raw.decode("utf-8", "backslashreplace") if raw else ""


def make_record(logger_name, level, time, thread_id, message, formatted):
    try:
        level = Level(level)
    except ValueError:
        pass
    return Record(_text(logger_name), level, time, thread_id, _text(message), _text(formatted))
