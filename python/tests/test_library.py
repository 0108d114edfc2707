"""Loading, initialisation, levels, errors and configuration."""
import ctypes
import os

import pytest

import quorvixlog
from quorvixlog import Level, QuorvixLogError, ResultCode
from quorvixlog._native import library
from conftest import OPTIONS, run_python
import logfile

VARIABLE = quorvixlog.ENVIRONMENT_VARIABLE


# --- finding the library
@pytest.mark.parametrize("value, expected", [
    ("/nonexistent/libQuorvixLog.so.2", [VARIABLE, "/nonexistent/libQuorvixLog.so.2"]),
    (None, ["system search path", "libQuorvixLog.so.2", VARIABLE]),
])
def test_a_library_that_cannot_be_loaded_names_what_was_tried(value, expected):
    # Without the variable only the system's search path is left in a source
    # tree, and the build folder is not on it.
    result = run_python("import quorvixlog\nquorvixlog.version()", env={VARIABLE: value, "LD_LIBRARY_PATH": None})
    assert result.returncode != 0
    assert "LibraryNotFoundError" in result.stderr
    for text in expected:
        assert text in result.stderr


def test_an_explicit_library_is_the_only_candidate():
    # A set variable that points nowhere must not fall back to another copy.
    result = run_python("import quorvixlog._native as n\nprint(n.candidates())",
                        env={VARIABLE: "/nowhere/lib.so"})
    assert result.stdout.strip() == "[('QUORVIXLOG_LIBRARY', '/nowhere/lib.so')]"


def test_the_library_loaded_is_the_one_named():
    handle = library()._handle
    path = ctypes.CDLL(os.environ[VARIABLE])._handle
    assert handle == path
    assert quorvixlog.version()[0] == quorvixlog.VERSION[0]


# --- initialisation
def test_initialisations_nest_and_an_unmatched_deinit_fails():
    quorvixlog.init(OPTIONS)
    quorvixlog.init(OPTIONS)
    quorvixlog.deinit()
    quorvixlog.deinit()
    with pytest.raises(QuorvixLogError) as caught:
        quorvixlog.deinit()
    assert caught.value.code is ResultCode.NOT_INITIALIZED
    assert "QX_LOG_Init" in caught.value.message


def test_session_deinitialises_also_when_the_block_fails():
    with pytest.raises(RuntimeError):
        with quorvixlog.session(OPTIONS):
            raise RuntimeError("inside")
    with pytest.raises(QuorvixLogError) as caught:
        quorvixlog.deinit()
    assert caught.value.code is ResultCode.NOT_INITIALIZED


def test_deinit_is_refused_while_a_logger_is_open(name):
    quorvixlog.init(OPTIONS)
    logger = quorvixlog.get_logger(name)
    with pytest.raises(QuorvixLogError) as caught:
        quorvixlog.deinit()
    assert caught.value.code is ResultCode.LOGGERS_STILL_ACTIVE
    assert caught.value.message == ""
    logger.close()
    quorvixlog.deinit()


def test_an_invalid_option_text_does_not_count_as_initialisation():
    with pytest.raises(QuorvixLogError) as caught:
        quorvixlog.init("log-level loud")
    assert caught.value.code is ResultCode.INVALID_CONFIGURATION
    with pytest.raises(QuorvixLogError):
        quorvixlog.deinit()


# --- levels
def test_levels_have_the_library_values_and_names():
    for level in (Level.VERBOSE, Level.TRACE, Level.DEBUG, Level.INFO, Level.WARNING, Level.ERROR,
                  Level.CRITICAL, Level.META, Level.OFF):
        text = ctypes.c_void_p()
        length = ctypes.c_size_t()
        assert library().QX_LOG_LogLevel_ToString(level, ctypes.byref(text), ctypes.byref(length)) == 0
        assert ctypes.string_at(text, length.value).decode() == level.name.lower()


@pytest.mark.parametrize("text, level", [
    ("verbose", Level.VERBOSE), ("Warning", Level.WARNING), ("META", Level.META), ("off", Level.OFF),
    ("all", Level.VERBOSE), ("important", Level.WARNING),
])
def test_level_names_parse_as_the_option_language_spells_them(text, level):
    assert Level.parse(text) is level


@pytest.mark.parametrize("text", ["loud", "warn", "info ", ""])
def test_unknown_level_names_are_refused(text):
    with pytest.raises(ValueError):
        Level.parse(text)


# --- errors
def _failure(action):
    with pytest.raises(QuorvixLogError) as caught:
        action()
    return caught.value


@pytest.mark.parametrize("action, code, function, text", [
    (lambda n, p: quorvixlog.create_logger(n), ResultCode.NAME_COLLISION, "QX_LOG_Logger_Create", "already exists"),
    (lambda n, p: quorvixlog.get_logger(n + "//b"), ResultCode.INVALID_NAME, "QX_LOG_Logger_GetOrCreate",
     "consecutive"),
    (lambda n, p: quorvixlog.configure(f"log-level {n} loud"), ResultCode.INVALID_CONFIGURATION,
     "QX_LOG_Configure", "'loud'"),
    (lambda n, p: quorvixlog.configure_file(p / "missing.cfg"), ResultCode.INVALID_CONFIGURATION,
     "QX_LOG_ConfigureFromFile", "missing.cfg"),
    (lambda n, p: quorvixlog.find_logger(n).set_file(p), ResultCode.ERROR, "QX_LOG_Logger_SetOutputFilename",
     "Is a directory"),
    (lambda n, p: quorvixlog.find_logger(n).set_rotating_file(p / "a.log", 0, 3), ResultCode.ERROR,
     "QX_LOG_Logger_SetRotatingOutputFilename", "max_size"),
])
def test_a_failure_carries_its_code_and_the_library_message(session, name, tmp_path, action, code, function, text):
    with quorvixlog.get_logger(name):
        error = _failure(lambda: action(name, tmp_path))
    assert error.code is code
    assert text in error.message
    assert error.function == function
    assert str(error) == f"{function} failed with {code.name} ({int(code)}): {error.message}"
    assert quorvixlog.last_error_message() == error.message


def test_a_code_without_message_does_not_report_an_older_one(session, name):
    with quorvixlog.get_logger(name) as logger:
        _failure(lambda: quorvixlog.get_logger(name + "//b"))
        assert quorvixlog.last_error_message() != ""
        error = _failure(lambda: logger.log(42, "never written"))
    assert error.code is ResultCode.UNKNOWN_LOG_LEVEL
    assert error.message == ""
    assert str(error) == "QX_LOG_Logger_Log failed with UNKNOWN_LOG_LEVEL (9)"


def test_a_closed_logger_is_refused_before_the_library_sees_it(session, name):
    logger = quorvixlog.get_logger(name)
    logger.close()
    logger.close()
    with pytest.raises(ValueError):
        logger.info("after close")


# --- configuration
def test_configure_sets_what_the_text_says(session, name, tmp_path):
    path = tmp_path / "configured.log"
    with quorvixlog.get_logger(name) as logger:
        quorvixlog.configure(f"log-level {name} error\nlog-file {name} {path}")
        assert logger.level is Level.ERROR
        logger.warning("below the level")
        logger.error("written")
    assert logfile.pairs(path) == [("Error", "written")]


def test_configure_file_reads_the_file_and_optional_skips_a_missing_one(session, name, tmp_path):
    config = tmp_path / "app.cfg"
    config.write_text(f"log-level {name} debug\n")
    with quorvixlog.get_logger(name) as logger:
        quorvixlog.configure_file(config)
        assert logger.level is Level.DEBUG
        quorvixlog.configure_file(tmp_path / "missing.cfg", optional=True)
        assert logger.level is Level.DEBUG
