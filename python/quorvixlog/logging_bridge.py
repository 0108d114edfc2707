"""Both directions between Python's logging and the logger tree.

Names: the Python logger "app.net" is the tree's "/app/net"; Python's root
logger is the tree's root. Levels map by ranges, so that levels of a program
between the standard ones land on the nearest lower level of the tree.
"""
import json
import logging
import threading

from . import _callbacks
from .levels import Level
from .logger import get_logger

# Python level at and above which each of our levels starts, highest first.
_FROM_PYTHON = ((logging.CRITICAL, Level.CRITICAL), (logging.ERROR, Level.ERROR),
                (logging.WARNING, Level.WARNING), (logging.INFO, Level.INFO),
                (logging.DEBUG, Level.DEBUG), (5, Level.TRACE))
_TO_PYTHON = {Level.VERBOSE: 1, Level.TRACE: 5, Level.DEBUG: logging.DEBUG, Level.INFO: logging.INFO,
              Level.WARNING: logging.WARNING, Level.ERROR: logging.ERROR,
              Level.CRITICAL: logging.CRITICAL, Level.META: logging.INFO}


def level_from_python(levelno):
    for start, level in _FROM_PYTHON:
        if levelno >= start:
            return level
    return Level.VERBOSE


def level_to_python(level):
    return _TO_PYTHON.get(level, logging.INFO)


def tree_name(python_name):
    return "" if python_name in ("", "root") else "/" + python_name.replace(".", "/")


def python_name(tree_name_):
    return tree_name_.strip("/").replace("/", ".")


# The attributes every LogRecord has; the others came with extra and become
# the record's fields. "message" and "asctime" are set by formatting.
_STANDARD_ATTRIBUTES = frozenset(vars(logging.LogRecord("", 0, "", 0, "", (), None))) | {"message", "asctime"}


class QuorvixLogHandler(logging.Handler):
    """Sends Python records into the tree: the record's logger name picks the
    tree's logger, its level maps to the tree's, and the formatted message (the
    handler's formatter, "%(message)s" plus any traceback by default) is the
    text. The record's pathname, lineno and funcName are its source, and the
    attributes that extra added (those not of every LogRecord) its fields.
    The tree then writes it to that logger's outputs in its format, so
    Python and C parts of a program share the files.

    Records that the tree itself handed to Python (forward_to_logging) are not
    sent back: that would loop, and the tree's locks are held meanwhile."""

    def __init__(self, level=logging.NOTSET):
        super().__init__(level)
        self._loggers = {}
        self._loggers_lock = threading.Lock()
        self._closed = False

    # With a with block the tree's loggers are given back at its end, so that
    # a deinit after it is not refused for the handles this handler holds.
    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def handle(self, record):
        # Checked before the handler's lock is taken: a C thread delivering a
        # record holds the tree's output locks and must not wait for a Python
        # thread that holds this handler's lock while it logs into the tree.
        if _callbacks.inside_record_callback():
            return False
        return super().handle(record)

    def _logger_for(self, name):
        with self._loggers_lock:
            if self._closed:
                return None
            logger = self._loggers.get(name)
            if logger is None:
                logger = self._loggers[name] = get_logger(tree_name(name))
            return logger

    def emit(self, record):
        try:
            logger = self._logger_for(record.name)
            # A closed handler still attached to a Python logger takes no new handles.
            if logger is not None:
                fields = {key: value for key, value in record.__dict__.items()
                          if key not in _STANDARD_ATTRIBUTES and not key.startswith("qx_")}
                logger.log(level_from_python(record.levelno), self.format(record),
                           source=(record.pathname, record.lineno, record.funcName), **fields)
        except Exception:
            self.handleError(record)

    def close(self):
        with self._loggers_lock:
            loggers, self._loggers, self._closed = self._loggers, {}, True
        for logger in loggers.values():
            logger.close()
        super().close()


def _json_line(line):
    """The object of a json format line, or None for a line of another format."""
    if not line.startswith("{"):
        return None
    try:
        parsed = json.loads(line)
    except ValueError:
        return None
    return parsed if isinstance(parsed, dict) else None


def forward_to_logging(logger, target=None, recursive=False):
    """Sets a message callback on the tree's logger that hands its records
    (and those of the descendants that inherit the setting) to Python's
    logging: to target (a logging.Logger) when given, else to the Python
    logger named after the record's tree logger ("/app/net" to "app.net").
    The LogRecord carries the tree's time, the text as logged as its
    message, and as extras qx_level, qx_thread_id and qx_formatted_message.
    When the logger's format is json, the record's fields come back as
    extras as well, and its source as pathname, lineno and funcName (the
    callback's record has no fields of its own: they are read from its json
    line). Fields named like LogRecord attributes are left out.
    Python handlers run on the logging thread while the tree's output locks
    are held: they must not wait for threads that log into the same loggers."""
    targets = {}

    def deliver(record):
        python_logger = target
        if python_logger is None:
            python_logger = targets.get(record.logger_name)
            if python_logger is None:
                python_logger = targets[record.logger_name] = logging.getLogger(python_name(record.logger_name))
        levelno = level_to_python(record.level)
        if not python_logger.isEnabledFor(levelno):
            return
        extra = {"qx_level": record.level, "qx_thread_id": record.thread_id,
                 "qx_formatted_message": record.formatted_message}
        pathname, lineno, function = record.logger_name or "/", 0, None
        parsed = _json_line(record.formatted_message)
        if parsed is not None:
            for key, value in parsed.get("fields", {}).items():
                if key not in _STANDARD_ATTRIBUTES and key not in extra:
                    extra[key] = value
            if "file" in parsed:
                pathname, lineno, function = parsed["file"], parsed.get("line", 0), parsed.get("function")
        log_record = python_logger.makeRecord(
            python_logger.name, levelno, pathname, lineno, record.message, None, None, func=function, extra=extra)
        log_record.created = record.timestamp
        log_record.msecs = (record.time // 10_000) % 1000
        python_logger.handle(log_record)

    logger.set_message_callback(deliver, recursive)
