"""Loggers of the tree as Python objects that free their handle when they go."""
import ctypes
import threading

from . import _callbacks
from ._native import FreeUserDataFunction, MessageCallback, decode, encode, library
from .errors import call
from .levels import Level, level_value
from .record import make_record


class _DeferredFrees:
    """Handles that died inside a record callback. Freeing takes the library
    lock, which must not be taken while the callback's output locks are held,
    so they are freed by the next call that may take it."""

    def __init__(self):
        self._lock = threading.Lock()
        self._handles = []

    def free(self, handle):
        if _callbacks.inside_record_callback():
            with self._lock:
                self._handles.append(handle)
            return
        library().QX_LOG_Logger_Free(handle)

    def flush(self):
        if _callbacks.inside_record_callback():
            return
        with self._lock:
            handles, self._handles = self._handles, []
        for handle in handles:
            library().QX_LOG_Logger_Free(handle)


deferred_frees = _DeferredFrees()


def _out_text(function, handle):
    pointer = ctypes.c_void_p()
    length = ctypes.c_size_t()
    call(function, handle, ctypes.byref(pointer), ctypes.byref(length))
    return decode(pointer.value, length.value)


def _handle_from(function, *arguments):
    """Runs a creator or finder; the new handle, or None when it found nothing."""
    deferred_frees.flush()
    handle = ctypes.c_void_p()
    call(function, *arguments, ctypes.byref(handle))
    return handle.value


class Logger:
    """A counted handle to one logger of the tree. close() (or leaving a with
    block, or the object's end) gives the reference back."""

    __slots__ = ("_handle", "__weakref__")

    def __init__(self, handle):
        self._handle = handle

    # --- the handle
    @property
    def handle(self):
        if self._handle is None:
            raise ValueError("the logger is closed")
        return self._handle

    def close(self):
        handle, self._handle = self._handle, None
        if handle is not None:
            deferred_frees.free(handle)

    def __del__(self):
        if getattr(self, "_handle", None) is not None and library is not None:
            self.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def __repr__(self):
        return f"<quorvixlog.Logger {self.full_name!r}>" if self._handle else "<quorvixlog.Logger closed>"

    # --- names and the tree
    @property
    def name(self):
        """The logger's own name component ("" for the root)."""
        return _out_text("QX_LOG_Logger_GetName", self.handle)

    @property
    def full_name(self):
        """The fully qualified name ("/app/net"; "" for the root)."""
        return _out_text("QX_LOG_Logger_GetFullyQualifiedName", self.handle)

    def sub_logger(self, name):
        """The direct child name (one component, taken as it is), made if missing."""
        return Logger(_handle_from("QX_LOG_Logger_GetOrCreateSubLogger", self.handle, *encode(name)))

    def create_sub_logger(self, name, options=None):
        """A new direct child; QuorvixLogError NAME_COLLISION when it exists."""
        if options is None:
            return Logger(_handle_from("QX_LOG_Logger_CreateSubLogger", self.handle, *encode(name)))
        return Logger(_handle_from("QX_LOG_Logger_CreateSubLoggerWithOptions", self.handle, *encode(name),
                                   *encode(options)))

    def find_sub_logger(self, name):
        """The direct child name, or None."""
        handle = _handle_from("QX_LOG_Logger_GetSubLogger", self.handle, *encode(name))
        return None if handle is None else Logger(handle)

    # --- inherited settings
    @property
    def level(self):
        """The effective level threshold."""
        value = ctypes.c_int32()
        call("QX_LOG_Logger_GetLogLevel", self.handle, ctypes.byref(value))
        try:
            return Level(value.value)
        except ValueError:
            return value.value

    def set_level(self, level, recursive=False):
        call("QX_LOG_Logger_SetLogLevel", self.handle, level_value(level), recursive)

    def clear_level(self, recursive=False):
        call("QX_LOG_Logger_ClearLogLevel", self.handle, recursive)

    def set_console(self, enabled, recursive=False):
        call("QX_LOG_Logger_SetConsoleOutputEnabled", self.handle, enabled, recursive)

    def clear_console(self, recursive=False):
        call("QX_LOG_Logger_ClearConsoleOutputEnabled", self.handle, recursive)

    def set_file(self, path, recursive=False):
        """The output file ("" for none, overriding an inherited one)."""
        call("QX_LOG_Logger_SetOutputFilename", self.handle, *encode(path), recursive)

    def set_rotating_file(self, path, max_size, max_files, rotate_on_open=False, recursive=False):
        call("QX_LOG_Logger_SetRotatingOutputFilename", self.handle, *encode(path), max_size, max_files,
             rotate_on_open, recursive)

    def clear_file(self, recursive=False):
        call("QX_LOG_Logger_ClearOutputFilename", self.handle, recursive)

    def set_important_file(self, path, recursive=False):
        """The file for records of warning and up."""
        call("QX_LOG_Logger_SetImportantOutputFilename", self.handle, *encode(path), recursive)

    def set_important_rotating_file(self, path, max_size, max_files, rotate_on_open=False, recursive=False):
        call("QX_LOG_Logger_SetImportantRotatingOutputFilename", self.handle, *encode(path), max_size,
             max_files, rotate_on_open, recursive)

    def clear_important_file(self, recursive=False):
        call("QX_LOG_Logger_ClearImportantOutputFilename", self.handle, recursive)

    def set_message_callback(self, function, recursive=False):
        """Delivers every record of this logger (and of the descendants that
        inherit the setting) to function(record), on the logging thread. None
        means "no callback", overriding an inherited one. The library holds
        function until it replaces, clears or outlives the setting. function
        must not log to a logger that delivers to it, nor change such a
        logger's outputs, nor create, find or close loggers."""
        handle = self.handle
        if function is None:
            call("QX_LOG_Logger_SetMessageCallback", handle, MessageCallback(), None, FreeUserDataFunction(),
                 recursive)
            return

        def deliver(*raw):
            function(make_record(*raw))

        key = _callbacks.register(deliver, self.full_name)
        # From here on the library owns the key: every failure after the
        # handle check has released it through the free function.
        call("QX_LOG_Logger_SetMessageCallback", handle, _callbacks.deliver_trampoline, key,
             _callbacks.release_trampoline, recursive)

    def clear_message_callback(self, recursive=False):
        call("QX_LOG_Logger_ClearMessageCallback", self.handle, recursive)

    # --- logging
    def log(self, level, message):
        """Logs message (str or bytes, never formatted) at level."""
        call("QX_LOG_Logger_Log", self.handle, level_value(level), *encode(message))

    def should_log(self, level):
        result = ctypes.c_bool()
        call("QX_LOG_Logger_ShouldLog", self.handle, level_value(level), ctypes.byref(result))
        return result.value

    def verbose(self, message):
        self.log(Level.VERBOSE, message)

    def trace(self, message):
        self.log(Level.TRACE, message)

    def debug(self, message):
        self.log(Level.DEBUG, message)

    def info(self, message):
        self.log(Level.INFO, message)

    def warning(self, message):
        self.log(Level.WARNING, message)

    def error(self, message):
        self.log(Level.ERROR, message)

    def critical(self, message):
        self.log(Level.CRITICAL, message)

    # --- metadata
    def set_display_name(self, name):
        call("QX_LOG_Logger_SetDisplayName", self.handle, *encode(name))

    def set_metadata(self, key, value):
        call("QX_LOG_Logger_SetUserMetadata", self.handle, *encode(key), *encode(value))


def get_logger(name="", options=None):
    """The logger with the hierarchical name ("/app/net"), made with its
    missing parents if needed; options are applied with it as the current
    logger."""
    if options is None:
        return Logger(_handle_from("QX_LOG_Logger_GetOrCreate", *encode(name)))
    return Logger(_handle_from("QX_LOG_Logger_GetOrCreateWithOptions", *encode(name), *encode(options)))


def create_logger(name, options=None):
    """A new logger; QuorvixLogError NAME_COLLISION when it exists."""
    if options is None:
        return Logger(_handle_from("QX_LOG_Logger_Create", *encode(name)))
    return Logger(_handle_from("QX_LOG_Logger_CreateWithOptions", *encode(name), *encode(options)))


def find_logger(name):
    """The existing logger with the name, or None."""
    handle = _handle_from("QX_LOG_Logger_Get", *encode(name))
    return None if handle is None else Logger(handle)


def root_logger():
    return get_logger("")
