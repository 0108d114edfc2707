"""Message callbacks: what they receive, from which threads, and how long the
library keeps the Python callable."""
import gc
import threading
import time
import weakref

import pytest

import quorvixlog
from quorvixlog import Level
from conftest import run_python
import logfile


class Collector:
    """A callback that can be watched with a weak reference; its records go to
    a list that outlives it."""

    def __init__(self, records):
        self.records = records

    def __call__(self, record):
        self.records.append(record)


def test_a_record_carries_what_was_logged_and_the_file_line(session, name, tmp_path):
    path = tmp_path / "same.log"
    records = []
    before = time.time()
    with quorvixlog.get_logger(name) as logger:
        logger.set_file(path)
        logger.set_message_callback(Collector(records))
        logger.warning("caf\u00e9")
    after = time.time()
    (record,) = records
    assert (record.logger_name, record.level, record.message) == (name, Level.WARNING, "caf\u00e9")
    assert record.thread_id == threading.get_native_id()
    assert before - 0.001 <= record.timestamp <= after + 0.001
    assert record.formatted_message == path.read_bytes().decode("utf-8")


def test_a_message_with_a_nul_arrives_whole(session, name, tmp_path):
    path = tmp_path / "nul.log"
    records = []
    with quorvixlog.get_logger(name) as logger:
        logger.set_file(path)
        logger.set_message_callback(Collector(records))
        logger.info("before\0after")
    (record,) = records
    assert record.message == "before\0after"
    assert record.formatted_message.endswith("before\0after\r\n")
    assert record.formatted_message == path.read_bytes().decode("utf-8")


def test_records_from_several_threads_all_arrive_in_order(session, name, tmp_path):
    threads, per_thread = 4, 200
    records = []
    path = tmp_path / "threads.log"
    start = threading.Barrier(threads)

    def work(logger, number):
        start.wait()
        for index in range(per_thread):
            logger.info(f"{number} {index}")

    with quorvixlog.get_logger(name) as parent, parent.sub_logger("worker") as child:
        parent.set_file(path)
        # Set on the parent, inherited by the child the threads log to.
        parent.set_message_callback(Collector(records))
        workers = [threading.Thread(target=work, args=(child, number)) for number in range(threads)]
        for worker in workers:
            worker.start()
        for worker in workers:
            worker.join()
    assert len(records) == threads * per_thread
    for number, worker in enumerate(workers):
        mine = [r for r in records if r.message.split()[0] == str(number)]
        assert [r.message for r in mine] == [f"{number} {index}" for index in range(per_thread)]
        assert {r.thread_id for r in mine} == {worker.native_id}
        assert {r.logger_name for r in mine} == {name + "/worker"}
    assert sorted(line.message for line in logfile.read(path)) == sorted(r.message for r in records)


def _clear(logger, parent):
    logger.clear_message_callback()


def _replace(logger, parent):
    logger.set_message_callback(lambda record: None)


def _set_none(logger, parent):
    logger.set_message_callback(None)


def _close(logger, parent):
    logger.close()


def _clear_parent_recursively(logger, parent):
    parent.clear_message_callback(recursive=True)


@pytest.mark.parametrize("release", [_clear, _replace, _set_none, _close, _clear_parent_recursively])
def test_the_library_holds_a_callable_until_it_lets_go(session, name, release):
    records = []
    with quorvixlog.get_logger(name) as parent:
        logger = parent.sub_logger("held")
        collector = Collector(records)
        watch = weakref.ref(collector)
        logger.set_message_callback(collector)
        del collector
        gc.collect()
        logger.info("still delivered")
        assert watch() is not None
        assert [r.message for r in records] == ["still delivered"]
        release(logger, parent)
        gc.collect()
        assert watch() is None
        logger.close()


def test_a_callback_lives_while_a_descendant_keeps_its_logger(session, name):
    records = []
    parent = quorvixlog.get_logger(name)
    child = parent.sub_logger("child")
    collector = Collector(records)
    watch = weakref.ref(collector)
    parent.set_message_callback(collector)
    del collector
    # The child keeps the parent's node, and so its callback, alive.
    parent.close()
    gc.collect()
    child.info("through the inherited callback")
    assert watch() is not None and [r.message for r in records] == ["through the inherited callback"]
    child.close()
    gc.collect()
    assert watch() is None


def test_a_callback_still_set_at_exit_is_released_while_python_runs():
    # The library would release it only when unloaded, after the interpreter
    # has ended. Handlers registered before the import run after the package's.
    code = """
import atexit
atexit.register(lambda: print("left at exit:", len(quorvixlog._callbacks.living())))
import quorvixlog
quorvixlog.init("log-auto-config-file off")
logger = quorvixlog.get_logger("/exit")
logger.set_message_callback(print)
"""
    result = run_python(code)
    assert (result.returncode, result.stderr) == (0, "")
    assert result.stdout == "left at exit: 0\n"
