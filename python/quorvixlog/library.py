"""Initialisation, configuration and the names of threads."""
import atexit
import contextlib
import ctypes
import threading

from . import _callbacks
from ._native import VERSION, encode, library
from .errors import call
from .logger import deferred_frees


def init(options=""):
    """Initialises the library (initialisations nest) with an option text,
    passing the interface version this package was written for."""
    deferred_frees.flush()
    call("QX_LOG_InitWithVersionCheck", *VERSION, *encode(options))


def deinit():
    """Counts one initialisation down; the last one is refused with
    LOGGERS_STILL_ACTIVE while Logger objects are open."""
    deferred_frees.flush()
    call("QX_LOG_Deinit")


@contextlib.contextmanager
def session(options=""):
    """init(options) for the with block, deinit() after it."""
    init(options)
    try:
        yield
    finally:
        deinit()


def version():
    """The loaded library's interface version as (major, minor, patch)."""
    parts = [ctypes.c_uint32() for _ in range(3)]
    call("QX_LOG_Version", *(ctypes.byref(part) for part in parts))
    return tuple(part.value for part in parts)


def configure(text):
    """Applies an option text without counting as initialisation."""
    deferred_frees.flush()
    call("QX_LOG_Configure", *encode(text))


def configure_file(path, optional=False):
    """Applies a configuration file; with optional, a missing file is no error."""
    deferred_frees.flush()
    call("QX_LOG_ConfigureFromFile", *encode(path), optional)


def set_thread_name(name, thread_id=None):
    """Names a thread (the calling one by default) in the log files' header."""
    if thread_id is None:
        call("QX_LOG_SetCurrentThreadName", *encode(name))
    else:
        call("QX_LOG_SetThreadName", thread_id, *encode(name))


def clear_thread_name(thread_id=None):
    if thread_id is None:
        call("QX_LOG_ClearCurrentThreadName")
    else:
        call("QX_LOG_ClearThreadName", thread_id)


def current_thread_id():
    """The id the library shows for the calling thread."""
    return threading.get_native_id()


def _release_callbacks_before_exit():
    """The library lets go of what it still holds when it is unloaded, after
    the interpreter has finished: a Python callback released then would run
    without an interpreter. So the settings still holding Python callables
    are cleared while Python still runs."""
    if not _callbacks.living():
        return
    from .logger import find_logger
    lib = library()
    # Finding a logger needs an initialised library, also under enforcement.
    lib.QX_LOG_InitWithVersionCheck(*VERSION, *encode("log-auto-config-file off"))
    try:
        for registration in _callbacks.living().values():
            logger = find_logger(registration.owner_name)
            if logger is not None:
                with logger:
                    lib.QX_LOG_Logger_ClearMessageCallback(logger.handle, False)
        deferred_frees.flush()
    finally:
        lib.QX_LOG_Deinit()


atexit.register(_release_callbacks_before_exit)
