"""The library's levels: message levels 0 to 7 and the threshold OFF."""
import ctypes
import enum

from ._native import encode, library


class Level(enum.IntEnum):
    VERBOSE = 0
    TRACE = 1
    DEBUG = 2
    INFO = 3
    WARNING = 4
    ERROR = 5
    CRITICAL = 6
    META = 7
    OFF = 0x7FFFFFFF
    ALL = 0
    IMPORTANT = 4

    @classmethod
    def parse(cls, name):
        """A level from its name as the option language spells it (any case,
        aliases "all" and "important" included); ValueError for others."""
        value = ctypes.c_int32()
        if library().QX_LOG_LogLevel_FromString(ctypes.byref(value), *encode(name)) != 0:
            raise ValueError(f"unknown QuorvixLog level name {name!r}")
        return cls(value.value)


def level_value(level):
    """A Level, a level name or a plain number as the interface's 32-bit value."""
    if isinstance(level, str):
        return int(Level.parse(level))
    return int(level)
