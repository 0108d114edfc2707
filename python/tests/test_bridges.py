"""Python's logging into the tree and the tree's records into Python's logging."""
import inspect
import json
import logging
import threading

import pytest

import quorvixlog
from quorvixlog import Level, QuorvixLogHandler, forward_to_logging, level_from_python, level_to_python
from quorvixlog.logging_bridge import python_name, tree_name
import logfile


class ListHandler(logging.Handler):
    def __init__(self):
        super().__init__()
        self.records = []

    def emit(self, record):
        self.records.append(record)


@pytest.fixture
def python_logger(request):
    """A Python logger of this test's own that does not propagate to the root."""
    created = []

    def make(dotted, level=logging.DEBUG, *handlers):
        logger = logging.getLogger(dotted)
        logger.setLevel(level)
        logger.propagate = False
        for handler in handlers:
            logger.addHandler(handler)
        created.append((logger, handlers))
        return logger

    yield make
    for logger, handlers in created:
        for handler in handlers:
            logger.removeHandler(handler)
            handler.close()
        logger.setLevel(logging.NOTSET)
        logger.propagate = True


@pytest.mark.parametrize("python_level, level", [
    (0, Level.VERBOSE), (1, Level.VERBOSE), (4, Level.VERBOSE), (5, Level.TRACE), (9, Level.TRACE),
    (logging.DEBUG, Level.DEBUG), (15, Level.DEBUG), (logging.INFO, Level.INFO), (25, Level.INFO),
    (logging.WARNING, Level.WARNING), (logging.ERROR, Level.ERROR), (45, Level.ERROR),
    (logging.CRITICAL, Level.CRITICAL), (100, Level.CRITICAL),
])
def test_python_levels_land_on_the_nearest_lower_level(python_level, level):
    assert level_from_python(python_level) is level


def test_our_levels_go_to_python_and_back():
    for level in (Level.VERBOSE, Level.TRACE, Level.DEBUG, Level.INFO, Level.WARNING, Level.ERROR, Level.CRITICAL):
        assert level_from_python(level_to_python(level)) is level
    assert level_to_python(Level.META) == logging.INFO


@pytest.mark.parametrize("python, tree", [("app.net", "/app/net"), ("app", "/app"), ("root", ""), ("", "")])
def test_names_map_between_dots_and_slashes(python, tree):
    assert tree_name(python) == tree
    assert python_name(tree) == ("" if python == "root" else python)


def test_python_and_the_tree_write_one_file(session, tmp_path, python_logger):
    # The loggers of the C example, written by both sides.
    path = tmp_path / "app.log"
    handler = QuorvixLogHandler()
    handler.setFormatter(logging.Formatter("%(message)s [%(funcName)s]"))
    with quorvixlog.get_logger("/app") as app, quorvixlog.get_logger("/app/net") as net, \
            app.sub_logger("db") as db:
        app.set_level(Level.DEBUG)
        net.set_level(Level.INFO)
        app.set_file(path)
        py_net = python_logger("app.net", logging.DEBUG, handler)
        py_db = python_logger("app.db", logging.DEBUG, handler)
        app.info("starting up")
        py_net.debug("not written: /app/net is at info")
        py_net.info("connected to %s", "example.org")
        net.warning("slow answer")
        py_db.log(25, "between info and warning")
        try:
            raise KeyError("row")
        except KeyError:
            py_db.exception("query failed")
        handler.close()
    lines = [(line.logger, line.level, line.message) for line in logfile.read(path) if line.level != "Meta"]
    assert lines[:4] == [
        ("/app", "Info", "starting up"),
        ("/app/net", "Info", "connected to example.org [test_python_and_the_tree_write_one_file]"),
        ("/app/net", "Warning", "slow answer"),
        ("/app/db", "Info", "between info and warning [test_python_and_the_tree_write_one_file]"),
    ]
    (logger, level, message), = lines[4:]
    assert (logger, level) == ("/app/db", "Error")
    assert message.startswith("query failed [test_python_and_the_tree_write_one_file]\nTraceback")
    assert message.endswith("KeyError: 'row'")


def test_the_handler_holds_each_tree_logger_until_closed(session, name, python_logger):
    handler = QuorvixLogHandler()
    dotted = name.strip("/").replace("/", ".")
    python = python_logger(dotted, logging.INFO, handler)
    with handler:
        python.info("makes the tree logger")
        assert quorvixlog.find_logger(name) is not None
    assert quorvixlog.find_logger(name) is None
    # Still attached but closed: it takes no handle that would outlive it.
    python.info("after close")
    assert quorvixlog.find_logger(name) is None


def test_tree_records_reach_python_loggers(session, name, python_logger):
    by_name = ListHandler()
    dotted = name.strip("/").replace("/", ".")
    python_logger(dotted, 1, by_name)
    python_logger(dotted + ".child", logging.WARNING, by_name)
    with quorvixlog.get_logger(name) as logger, logger.sub_logger("child") as child:
        logger.set_level(Level.VERBOSE, recursive=True)
        forward_to_logging(logger)
        logger.trace("trace")
        logger.warning("warning")
        child.info("filtered by the Python logger's level")
        child.error("error of the child")
        worker = threading.Thread(target=logger.critical, args=("from a thread",))
        worker.start()
        worker.join()
    got = [(r.name, r.levelno, r.getMessage(), r.pathname, r.qx_level) for r in by_name.records]
    assert got == [
        (dotted, 5, "trace", name, Level.TRACE),
        (dotted, logging.WARNING, "warning", name, Level.WARNING),
        (dotted + ".child", logging.ERROR, "error of the child", name + "/child", Level.ERROR),
        (dotted, logging.CRITICAL, "from a thread", name, Level.CRITICAL),
    ]
    record = by_name.records[-1]
    assert record.qx_thread_id == worker.native_id
    assert record.qx_formatted_message.endswith("] from a thread\r\n")
    assert abs(record.created - by_name.records[0].created) < 5
    assert record.msecs == pytest.approx((record.created * 1000) % 1000, abs=1)


def test_forwarding_to_one_target(session, name, python_logger):
    target = ListHandler()
    with quorvixlog.get_logger(name) as logger, logger.sub_logger("child") as child:
        forward_to_logging(logger, python_logger("bridge.target", logging.INFO, target), recursive=True)
        child.info("into the target")
    assert [(r.name, r.getMessage()) for r in target.records] == [("bridge.target", "into the target")]


def test_both_bridges_at_once_do_not_loop(session, name, tmp_path, python_logger):
    # Python -> tree -> Python: the record comes back but is not sent again.
    path = tmp_path / "both.log"
    dotted = name.strip("/").replace("/", ".")
    seen = ListHandler()
    to_tree = QuorvixLogHandler()
    python = python_logger(dotted, logging.INFO, seen, to_tree)
    with quorvixlog.get_logger(name) as logger:
        logger.set_file(path)
        forward_to_logging(logger)
        python.info("from Python")
        logger.info("from the tree")
        to_tree.close()
    assert logfile.pairs(path) == [("Info", "from Python"), ("Info", "from the tree")]
    assert [r.getMessage() for r in seen.records] == ["from Python", "from Python", "from the tree"]


def test_both_bridges_from_several_threads(session, name, tmp_path, python_logger):
    # Python threads log through logging and through the tree at once: the
    # handler locks and the tree's output locks must not wait for each other.
    path = tmp_path / "threads.log"
    dotted = name.strip("/").replace("/", ".")
    seen = ListHandler()
    to_tree = QuorvixLogHandler()
    python = python_logger(dotted, logging.INFO, seen, to_tree)
    threads, rounds = 4, 50

    def work(logger, number):
        for index in range(rounds):
            python.info(f"python {number} {index}")
            logger.info(f"tree {number} {index}")

    with quorvixlog.get_logger(name) as logger:
        logger.set_file(path)
        forward_to_logging(logger)
        workers = [threading.Thread(target=work, args=(logger, number)) for number in range(threads)]
        for worker in workers:
            worker.start()
        for worker in workers:
            worker.join(timeout=60)
        assert not any(worker.is_alive() for worker in workers), "deadlock"
        to_tree.close()
    expected = sorted(f"{side} {number} {index}" for side in ("python", "tree") for number in range(threads)
                      for index in range(rounds))
    assert sorted(message for _, message in logfile.pairs(path)) == expected
    # Python's records reach the list twice: directly and back from the tree.
    assert sorted(r.getMessage() for r in seen.records) == sorted(
        expected + [m for m in expected if m.startswith("python")])


def _json_records(path):
    return [json.loads(line) for line in path.read_text(encoding="utf-8").splitlines()]


def test_extra_and_the_source_reach_the_json_lines(session, tmp_path, python_logger):
    path = tmp_path / "svc.jsonl"
    handler = QuorvixLogHandler()
    with quorvixlog.get_logger("/svc") as svc:
        svc.set_format("json")
        assert svc.format() == "json"
        svc.set_file(path)
        py = python_logger("svc", logging.DEBUG, handler)
        line = inspect.currentframe().f_lineno + 1
        py.info("job %s done", 7, extra={"job": 7, "user": "ann", "ratio": 0.5})
        py.warning("no extra")
        svc.info("from the package", job=8, user="bob")
        handler.close()
    records = [r for r in _json_records(path) if r["level"] != "meta"]
    assert [(r["level"], r["logger"], r["message"]) for r in records] == [
        ("info", "/svc", "job 7 done"), ("warning", "/svc", "no extra"), ("info", "/svc", "from the package")]
    first, second, third = records
    assert first["fields"] == {"job": "7", "user": "ann", "ratio": "0.5"}
    assert (first["file"], first["line"], first["function"]) == (
        __file__, line, "test_extra_and_the_source_reach_the_json_lines")
    assert "fields" not in second and second["line"] == line + 1
    assert third["fields"] == {"job": "8", "user": "bob"}
    assert "file" not in third


def test_forwarded_records_bring_their_fields_back_as_extra(session, name, python_logger):
    listed = ListHandler()
    target = python_logger("forwarded.fields", logging.DEBUG, listed)
    with quorvixlog.get_logger(name) as tree:
        tree.set_format("json")
        forward_to_logging(tree, target)
        tree.log(Level.WARNING, "with fields", source=("src/a.c", 12, "run"), job="7", levelname="kept out")
        tree.info("plain")
        tree.set_message_callback(None)
    with_fields, plain = listed.records
    assert (with_fields.getMessage(), with_fields.job) == ("with fields", "7")
    assert (with_fields.pathname, with_fields.lineno, with_fields.funcName) == ("src/a.c", 12, "run")
    assert with_fields.levelname == "WARNING"
    assert not hasattr(plain, "job")
