"""Loggers of the tree as Python objects that free their handle when they go."""
import ctypes
import threading

from . import _callbacks
from ._native import Field, FreeUserDataFunction, MessageCallback, RecordDetails, decode, encode, library
from .errors import call
from .levels import Level, level_value
from .record import make_record

# Indexed by the interface's QX_LOG_FORMAT_* values.
FORMATS = ("text", "text-lf", "json")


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

    # --- format
    def format(self):
        """The effective format of the text outputs: "text", "text-lf" or "json"."""
        value = ctypes.c_int32()
        call("QX_LOG_Logger_GetFormat", self.handle, ctypes.byref(value))
        return FORMATS[value.value]

    def set_format(self, format, recursive=False):
        """Sets the format ("text", "text-lf" or "json") of the console, the
        message callback and the files opened from now on."""
        if format not in FORMATS:
            raise ValueError("unknown format %r (known: %s)" % (format, ", ".join(FORMATS)))
        call("QX_LOG_Logger_SetFormat", self.handle, FORMATS.index(format), recursive)

    def clear_format(self, recursive=False):
        call("QX_LOG_Logger_ClearFormat", self.handle, recursive)

    # --- logging
    def log(self, level, message, source=None, **fields):
        """Logs message (str or bytes, never formatted) at level. source is
        an optional (file, line, function) triple; keyword arguments are the
        record's fields, their values written as text (str() of non-strings);
        "source" is therefore no field name."""
        if source is None and not fields:
            call("QX_LOG_Logger_Log", self.handle, level_value(level), *encode(message))
            return
        if not self.should_log(level):
            return
        details = RecordDetails()
        details.size = ctypes.sizeof(RecordDetails)
        keep = []
        if source is not None:
            file, line, function = source
            if file and line and line > 0:
                details.file = encode(file)[0]
                details.line = min(int(line), 0xFFFFFFFF)
                details.function = encode(function)[0] if function else None
        if fields:
            array = (Field * len(fields))()
            for item, (key, value) in zip(array, fields.items()):
                key_bytes = encode(key)[0]
                value_bytes = encode(value if isinstance(value, (str, bytes, bytearray)) else str(value))[0]
                keep.extend((key_bytes, value_bytes))
                item.key, item.key_length = key_bytes, len(key_bytes)
                item.value, item.value_length = value_bytes, len(value_bytes)
            details.fields = array
            details.field_count = len(fields)
            keep.append(array)
        call("QX_LOG_Logger_LogRecord", self.handle, level_value(level), *encode(message),
             ctypes.cast(ctypes.pointer(details), ctypes.c_void_p))

    def should_log(self, level):
        result = ctypes.c_bool()
        call("QX_LOG_Logger_ShouldLog", self.handle, level_value(level), ctypes.byref(result))
        return result.value

    def verbose(self, message, **fields):
        self.log(Level.VERBOSE, message, **fields)

    def trace(self, message, **fields):
        self.log(Level.TRACE, message, **fields)

    def debug(self, message, **fields):
        self.log(Level.DEBUG, message, **fields)

    def info(self, message, **fields):
        self.log(Level.INFO, message, **fields)

    def warning(self, message, **fields):
        self.log(Level.WARNING, message, **fields)

    def error(self, message, **fields):
        self.log(Level.ERROR, message, **fields)

    def critical(self, message, **fields):
        self.log(Level.CRITICAL, message, **fields)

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
