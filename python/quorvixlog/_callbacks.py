"""Python callables behind message callbacks.

One pair of C trampolines serves every registration: the user data is a key
into a table that keeps the Python callable alive. The library calls the
free function exactly once, when it can no longer call the callback; only
then is the entry dropped. The trampolines themselves live as long as the
module, so the library never calls into a released C thunk.
"""
import ctypes
import itertools
import threading

from ._native import MessageCallback, FreeUserDataFunction, library

_lock = threading.Lock()
_keys = itertools.count(1)
# key -> Registration
_living = {}
_state = threading.local()


class Registration:
    """A callable the library holds, with the logger it was set on."""

    def __init__(self, function, owner_name):
        self.function = function
        self.owner_name = owner_name


def inside_record_callback():
    """Whether the calling thread is delivering a record of the tree to Python
    right now. The library's output locks are held then."""
    return getattr(_state, "depth", 0) > 0


def _whole_texts(message, formatted):
    """The record's message and formatted message as bytes, NULs inside included."""
    message_length = ctypes.c_size_t()
    formatted_length = ctypes.c_size_t()
    library().QX_LOG_GetCallbackRecordLengths(ctypes.byref(message_length), ctypes.byref(formatted_length))
    return (ctypes.string_at(message, message_length.value) if message else b"",
            ctypes.string_at(formatted, formatted_length.value) if formatted else b"")


def _deliver(key, logger_name, level, time, thread_id, message, formatted):
    registration = _living.get(key)
    if registration is None:
        return
    message, formatted = _whole_texts(message, formatted)
    _state.depth = getattr(_state, "depth", 0) + 1
    try:
        registration.function(logger_name, level, time, thread_id, message, formatted)
    finally:
        _state.depth -= 1


def _release(key):
    with _lock:
        _living.pop(key, None)


deliver_trampoline = MessageCallback(_deliver)
release_trampoline = FreeUserDataFunction(_release)


def register(function, owner_name):
    """Keeps function alive until the library releases the returned key."""
    with _lock:
        key = next(_keys)
        _living[key] = Registration(function, owner_name)
    return key


def living():
    """The registrations the library may still call, by key."""
    with _lock:
        return dict(_living)
