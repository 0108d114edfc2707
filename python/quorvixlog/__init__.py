"""Python binding of the QuorvixLog logging library (ctypes, no compiled part).

    import quorvixlog
    with quorvixlog.session("log-level info"):
        with quorvixlog.get_logger("/app/net") as net:
            net.set_file("logs/app.log")
            net.info("connected")
"""
from ._native import ENVIRONMENT_VARIABLE, LibraryNotFoundError, VERSION
from .errors import QuorvixLogError, ResultCode, last_error_message
from .levels import Level
from .library import (clear_thread_name, configure, configure_file, current_thread_id, deinit, init, session,
                      set_thread_name, version)
from .logger import Logger, create_logger, find_logger, get_logger, root_logger
from .logging_bridge import QuorvixLogHandler, forward_to_logging, level_from_python, level_to_python
from .record import Record

__all__ = [
    "ENVIRONMENT_VARIABLE", "LibraryNotFoundError", "VERSION", "QuorvixLogError", "ResultCode",
    "last_error_message", "Level", "clear_thread_name", "configure", "configure_file", "current_thread_id",
    "deinit", "init", "session", "set_thread_name", "version", "Logger", "create_logger", "find_logger",
    "get_logger", "root_logger", "QuorvixLogHandler", "forward_to_logging", "level_from_python",
    "level_to_python", "Record",
]
