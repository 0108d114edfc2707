"""Finds and loads the shared library and declares the C functions used."""
import ctypes
import os
import sys
import threading

ENVIRONMENT_VARIABLE = "QUORVIXLOG_LIBRARY"

if sys.platform == "win32":
    LIBRARY_FILE_NAME = "QuorvixLog.dll"
elif sys.platform == "darwin":
    LIBRARY_FILE_NAME = "libQuorvixLog.2.dylib"
else:
    LIBRARY_FILE_NAME = "libQuorvixLog.so.2"

# The header's interface version, passed at initialisation.
VERSION = (2, 9, 0)


class LibraryNotFoundError(OSError):
    """The shared library could not be loaded from any of the places tried."""


def _installed_candidate():
    """The library beside an installed package (cmake --install writes the
    relative way there into _install_location.py)."""
    try:
        from ._install_location import LIBRARY_DIR
    except ImportError:
        return None
    package_dir = os.path.dirname(os.path.abspath(__file__))
    return os.path.normpath(os.path.join(package_dir, LIBRARY_DIR, LIBRARY_FILE_NAME))


def candidates():
    """Where the library is looked for, in order, as (description, name) pairs.
    A set environment variable is the only candidate: an explicit choice must
    not silently fall back to another copy."""
    explicit = os.environ.get(ENVIRONMENT_VARIABLE)
    if explicit:
        return [(ENVIRONMENT_VARIABLE, explicit)]
    found = []
    installed = _installed_candidate()
    if installed is not None:
        found.append(("installed location", installed))
    found.append(("system search path", LIBRARY_FILE_NAME))
    return found


def _load():
    failures = []
    for where, name in candidates():
        try:
            # CDLL (not PyDLL) releases the GIL for every call, so a C thread
            # can deliver a record to Python while a Python thread logs.
            return ctypes.CDLL(name)
        except OSError as error:
            failures.append(f"  {where}: {name}: {error}")
    raise LibraryNotFoundError(
        "Could not load the QuorvixLog library. Tried:\n" + "\n".join(failures)
        + f"\nSet {ENVIRONMENT_VARIABLE} to the library's path.")


_c_char_p_p = ctypes.POINTER(ctypes.c_void_p)  # read with decode(), by length
_size_p = ctypes.POINTER(ctypes.c_size_t)
_logger_p = ctypes.c_void_p
_logger_pp = ctypes.POINTER(ctypes.c_void_p)
_text = (ctypes.c_char_p, ctypes.c_size_t)

# message and formatted message as pointers: read by their whole lengths
# (QX_LOG_GetCallbackRecordLengths), so that a NUL inside does not cut them.
MessageCallback = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int, ctypes.c_longlong,
                                   ctypes.c_ulonglong, ctypes.c_void_p, ctypes.c_void_p)
FreeUserDataFunction = ctypes.CFUNCTYPE(None, ctypes.c_void_p)

_b = ctypes.c_bool
_u64 = ctypes.c_uint64
_i32 = ctypes.c_int32

# name: argument types; every function returns int except where noted.
_PROTOTYPES = {
    "QX_LOG_LogLevel_FromString": (ctypes.POINTER(_i32), *_text),
    "QX_LOG_LogLevel_ToString": (_i32, _c_char_p_p, _size_p),
    "QX_LOG_InitWithVersionCheck": (ctypes.c_uint32, ctypes.c_uint32, ctypes.c_uint32, *_text),
    "QX_LOG_Deinit": (),
    "QX_LOG_Version": (ctypes.POINTER(ctypes.c_uint32),) * 3,
    "QX_LOG_Configure": _text,
    "QX_LOG_ConfigureFromFile": (*_text, _b),
    "QX_LOG_Logger_Create": (*_text, _logger_pp),
    "QX_LOG_Logger_CreateWithOptions": (*_text, *_text, _logger_pp),
    "QX_LOG_Logger_Get": (*_text, _logger_pp),
    "QX_LOG_Logger_GetOrCreate": (*_text, _logger_pp),
    "QX_LOG_Logger_GetOrCreateWithOptions": (*_text, *_text, _logger_pp),
    "QX_LOG_Logger_CreateSubLogger": (_logger_p, *_text, _logger_pp),
    "QX_LOG_Logger_CreateSubLoggerWithOptions": (_logger_p, *_text, *_text, _logger_pp),
    "QX_LOG_Logger_GetSubLogger": (_logger_p, *_text, _logger_pp),
    "QX_LOG_Logger_GetOrCreateSubLogger": (_logger_p, *_text, _logger_pp),
    "QX_LOG_Logger_Free": (_logger_p,),
    "QX_LOG_Logger_GetName": (_logger_p, _c_char_p_p, _size_p),
    "QX_LOG_Logger_GetFullyQualifiedName": (_logger_p, _c_char_p_p, _size_p),
    "QX_LOG_Logger_SetLogLevel": (_logger_p, _i32, _b),
    "QX_LOG_Logger_ClearLogLevel": (_logger_p, _b),
    "QX_LOG_Logger_GetLogLevel": (_logger_p, ctypes.POINTER(_i32)),
    "QX_LOG_Logger_SetConsoleOutputEnabled": (_logger_p, _b, _b),
    "QX_LOG_Logger_ClearConsoleOutputEnabled": (_logger_p, _b),
    "QX_LOG_Logger_SetOutputFilename": (_logger_p, *_text, _b),
    "QX_LOG_Logger_SetRotatingOutputFilename": (_logger_p, *_text, _u64, _u64, _b, _b),
    "QX_LOG_Logger_ClearOutputFilename": (_logger_p, _b),
    "QX_LOG_Logger_SetImportantOutputFilename": (_logger_p, *_text, _b),
    "QX_LOG_Logger_SetImportantRotatingOutputFilename": (_logger_p, *_text, _u64, _u64, _b, _b),
    "QX_LOG_Logger_ClearImportantOutputFilename": (_logger_p, _b),
    "QX_LOG_Logger_SetMessageCallback": (_logger_p, MessageCallback, ctypes.c_void_p, FreeUserDataFunction, _b),
    "QX_LOG_Logger_ClearMessageCallback": (_logger_p, _b),
    "QX_LOG_Logger_Log": (_logger_p, _i32, *_text),
    "QX_LOG_Logger_LogRecord": (_logger_p, _i32, *_text, ctypes.c_void_p),
    "QX_LOG_Logger_SetFormat": (_logger_p, _i32, _b),
    "QX_LOG_Logger_ClearFormat": (_logger_p, _b),
    "QX_LOG_Logger_GetFormat": (_logger_p, ctypes.POINTER(_i32)),
    "QX_LOG_GetCallbackRecordLengths": (_size_p, _size_p),
    "QX_LOG_Logger_ShouldLog": (_logger_p, _i32, ctypes.POINTER(_b)),
    "QX_LOG_Logger_SetDisplayName": (_logger_p, *_text),
    "QX_LOG_Logger_SetUserMetadata": (_logger_p, *_text, *_text),
    "QX_LOG_SetThreadName": (_u64, *_text),
    "QX_LOG_SetCurrentThreadName": _text,
    "QX_LOG_ClearThreadName": (_u64,),
    "QX_LOG_ClearCurrentThreadName": (),
}


class Field(ctypes.Structure):
    _fields_ = [("key", ctypes.c_char_p), ("key_length", ctypes.c_size_t),
                ("value", ctypes.c_char_p), ("value_length", ctypes.c_size_t)]


class RecordDetails(ctypes.Structure):
    _fields_ = [("size", ctypes.c_size_t), ("file", ctypes.c_char_p), ("line", ctypes.c_uint32),
                ("function", ctypes.c_char_p), ("fields", ctypes.POINTER(Field)),
                ("field_count", ctypes.c_size_t)]


def _declare(library):
    for name, arguments in _PROTOTYPES.items():
        function = getattr(library, name)
        function.argtypes = arguments
        function.restype = ctypes.c_int
    library.QX_LOG_GetLastErrorMessage.argtypes = (_c_char_p_p, _size_p)
    library.QX_LOG_GetLastErrorMessage.restype = None
    return library


_lock = threading.Lock()
_library = None


def library():
    """The loaded library with its functions declared; loaded on first use."""
    global _library
    if _library is None:
        with _lock:
            if _library is None:
                _library = _declare(_load())
    return _library


def encode(text):
    """A str (UTF-8), bytes or path as the pointer and length pair of the interface."""
    if isinstance(text, str):
        data = text.encode("utf-8")
    elif isinstance(text, (bytes, bytearray)):
        data = bytes(text)
    else:
        data = os.fsencode(text)
    return data, len(data)


def decode(pointer, length):
    """Text handed out by the library; bytes that are not UTF-8 stay visible as escapes."""
    if not length:
        return ""
    return ctypes.string_at(pointer, length).decode("utf-8", "backslashreplace")
