"""The lnav format of the json format reads every record a library file holds,
with its level, logger, source and fields as columns."""
import json

import pytest

import quorvixlog
from quorvixlog import Level
from conftest import PACKAGE_ROOT, lnav_with_format

FORMAT = PACKAGE_ROOT.parent / "share/lnav/quorvixlog_json.json"
LNAV_LEVELS = {"verbose": "trace", "trace": "debug2", "debug": "debug", "info": "info", "meta": "notice",
               "warning": "warning", "error": "error", "critical": "critical"}


@pytest.fixture(scope="module")
def lnav(tmp_path_factory):
    return lnav_with_format(FORMAT, tmp_path_factory.mktemp("home"))


@pytest.fixture(scope="module")
def written(tmp_path_factory):
    """A json file with a metadata header, every message level, a source,
    fields and a message of two lines."""
    path = tmp_path_factory.mktemp("lnav") / "app.log"
    with quorvixlog.session("log-auto-config-file off"), quorvixlog.get_logger("/app") as app, \
            app.sub_logger("net") as net:
        app.set_display_name("Example application")
        app.set_level(Level.VERBOSE, recursive=True)
        app.set_format("json")
        app.set_file(path)
        for level in (Level.VERBOSE, Level.TRACE, Level.DEBUG, Level.INFO, Level.WARNING, Level.ERROR,
                      Level.CRITICAL):
            net.log(level, f"{level.name.lower()} message")
        net.log(Level.WARNING, "slow\nanswer", source=("src/net.c", 42, "poll"), peer="example.org", ms=12.5)
    return path, [json.loads(line) for line in path.read_text(encoding="utf-8").splitlines()]


def test_every_record_with_its_level_logger_and_message(lnav, written):
    path, records = written
    rows = lnav(path, "SELECT log_level, logger, pid, tid, log_body FROM quorvixlog_json ORDER BY log_line")
    assert [(row["log_level"], row["logger"], row["pid"], row["tid"], row["log_body"]) for row in rows] == [
        (LNAV_LEVELS[r["level"]], r["logger"], r["pid"], r["tid"], r["message"]) for r in records]
    assert records[0]["level"] == "meta"


def test_source_and_fields_are_columns(lnav, written):
    path, _ = written
    (row,) = lnav(path, "SELECT file, line, function, fields FROM quorvixlog_json WHERE file IS NOT NULL")
    assert (row["file"], row["line"], row["function"]) == ("src/net.c", 42, "poll")
    assert row["fields"] == {"peer": "example.org", "ms": "12.5"}
