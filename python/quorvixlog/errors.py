"""Result codes of the library and the one exception that carries them."""
import ctypes
import enum

from ._native import decode, library


class ResultCode(enum.IntEnum):
    OK = 0
    ERROR = 1
    NAME_COLLISION = 2
    INVALID_NAME = 3
    VERSION_MISMATCH = 4
    INVALID_CONFIGURATION = 5
    NOT_INITIALIZED = 6
    LOGGERS_STILL_ACTIVE = 7
    FILE_IO_ERROR = 8
    UNKNOWN_LOG_LEVEL = 9
    INVALID_ARGUMENT = 10
    CALLED_FROM_TREE_CHANGE_CALLBACK = 11


class QuorvixLogError(Exception):
    """A call of the library failed. code is a ResultCode (a plain int for a
    code this package does not know), message the library's last error
    message of the failing thread ("" for codes that store none)."""

    def __init__(self, code, message, function=""):
        try:
            code = ResultCode(code)
        except ValueError:
            pass
        self.code = code
        self.message = message
        self.function = function
        name = code.name if isinstance(code, ResultCode) else str(code)
        text = f"{function} failed with {name} ({int(code)})"
        super().__init__(f"{text}: {message}" if message else text)


def last_error_message():
    """The calling thread's last error message."""
    pointer = ctypes.c_void_p()
    length = ctypes.c_size_t()
    library().QX_LOG_GetLastErrorMessage(ctypes.byref(pointer), ctypes.byref(length))
    return decode(pointer.value, length.value)


def call(name, *arguments):
    """Calls a library function and raises QuorvixLogError for a failure."""
    code = getattr(library(), name)(*arguments)
    if code != ResultCode.OK:
        # Codes without a message leave an older one in place; it must not be
        # reported as this failure's reason.
        message = "" if code in _CODES_WITHOUT_MESSAGE else last_error_message()
        raise QuorvixLogError(code, message, name)


_CODES_WITHOUT_MESSAGE = {ResultCode.VERSION_MISMATCH, ResultCode.LOGGERS_STILL_ACTIVE,
                          ResultCode.UNKNOWN_LOG_LEVEL}
