"""The lnav format reads every line of a file the library wrote."""
import collections
import threading

import pytest

import quorvixlog
from quorvixlog import Level
from conftest import PACKAGE_ROOT, lnav_with_format
import logfile

FORMAT = PACKAGE_ROOT.parent / "share/lnav/quorvixlog.json"
LNAV_LEVELS = {"Verbose": "trace", "Trace": "debug2", "Debug": "debug", "Info": "info", "Meta": "notice",
               "Warning": "warning", "Error": "error", "Critical": "critical"}


@pytest.fixture(scope="module")
def lnav(tmp_path_factory):
    return lnav_with_format(FORMAT, tmp_path_factory.mktemp("home"))


@pytest.fixture(scope="module")
def written(tmp_path_factory):
    """A file with a metadata header (names of a logger and a thread), every
    message level, several loggers and threads, a message of two lines and a
    bracket in a logger's name."""
    path = tmp_path_factory.mktemp("lnav") / "app.log"
    with quorvixlog.session("log-auto-config-file off"), quorvixlog.get_logger("/app") as app, \
            quorvixlog.get_logger("/app/net") as net, app.sub_logger("db") as db:
        app.set_display_name("Example application")
        app.set_level(Level.VERBOSE, recursive=True)
        quorvixlog.set_thread_name("main thread")
        try:
            app.set_file(path)
        finally:
            quorvixlog.clear_thread_name()
        app.info("QuorvixLog.ThreadName:1:not a meta record")
        for number, level in enumerate(Level.__members__.values()):
            if level <= Level.META and level.name not in ("ALL", "IMPORTANT"):
                (app, net, db)[number % 3].log(level, f"{level.name.lower()} message")
        worker = threading.Thread(target=lambda: [net.info(f"worker {n}") for n in range(3)])
        worker.start()
        worker.join()
        db.error("two\nlines")
        with app.sub_logger("odd]name") as odd:
            odd.info("a logger name may hold a bracket")
    return path, logfile.read(path)


def test_every_record_is_parsed_with_its_fields(lnav, written):
    path, lines = written
    rows = lnav(path, "SELECT log_level, logger, pid, tid, log_body FROM quorvixlog ORDER BY log_line")
    assert [(row["logger"], row["pid"], row["tid"], row["log_body"]) for row in rows] == [
        (line.logger, line.pid, line.tid, line.message) for line in lines]
    assert [line.message for line in lines[:2]] == [
        "QuorvixLog.LoggerDisplayName:Example application",
        f"QuorvixLog.ThreadName:{threading.get_native_id()}:main thread"]


def test_counts_per_level_and_per_logger(lnav, written):
    path, lines = written
    levels = lnav(path, "SELECT log_level, count(*) AS n FROM quorvixlog GROUP BY log_level")
    assert {row["log_level"]: row["n"] for row in levels} == \
        collections.Counter(LNAV_LEVELS[line.level] for line in lines)
    assert len(levels) == len(LNAV_LEVELS)
    loggers = lnav(path, "SELECT logger, count(*) AS n FROM quorvixlog GROUP BY logger")
    assert {row["logger"]: row["n"] for row in loggers} == collections.Counter(line.logger for line in lines)


def test_first_and_last_timestamps(lnav, written):
    path, lines = written
    (row,) = lnav(path, "SELECT min(log_time) AS first, max(log_time) AS last FROM quorvixlog")

    def shown(line):
        return line.time.replace("T", " ")[:23]  # lnav keeps milliseconds

    assert (row["first"], row["last"]) == (min(map(shown, lines)), max(map(shown, lines)))


def test_tables_of_thread_and_display_names(lnav, written):
    path, lines = written
    threads = lnav(path, "SELECT tid, thread_id, thread_name FROM quorvixlog_thread_names")
    assert threads == [{"tid": lines[0].tid, "thread_id": threading.get_native_id(), "thread_name": "main thread"}]
    names = lnav(path, "SELECT logger, display_name FROM quorvixlog_display_names")
    assert names == [{"logger": "app", "display_name": "Example application"}]
