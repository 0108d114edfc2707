"""Loggers as objects: the tree, inherited settings, files, metadata."""
import gc
import itertools
import threading

import pytest

import quorvixlog
from quorvixlog import Level, QuorvixLogError, ResultCode
import logfile


def test_names_and_the_tree(session, name):
    with quorvixlog.get_logger(name) as parent:
        assert (parent.name, parent.full_name) == (name.rsplit("/", 1)[1], name)
        assert parent.find_sub_logger("child") is None
        with parent.create_sub_logger("child") as child, parent.sub_logger("child") as again, \
                quorvixlog.find_logger(name + "/child") as found:
            assert [child.full_name, again.full_name, found.full_name] == [name + "/child"] * 3
            with pytest.raises(QuorvixLogError) as caught:
                parent.create_sub_logger("child")
            assert caught.value.code is ResultCode.NAME_COLLISION
        with quorvixlog.root_logger() as root:
            assert (root.name, root.full_name) == ("", "")


def test_a_dropped_logger_object_frees_its_handle(session, name):
    quorvixlog.get_logger(name).info("the object goes at once")
    gc.collect()
    # A held handle would keep the node, and with it the logger's own level.
    assert quorvixlog.find_logger(name) is None


def test_options_apply_to_the_new_logger(session, name):
    with quorvixlog.get_logger(name, "log-level error") as made, \
            quorvixlog.create_logger(name + "/made", "log-level debug") as created, \
            made.create_sub_logger("sub", "log-level trace") as sub:
        assert (made.level, created.level, sub.level) == (Level.ERROR, Level.DEBUG, Level.TRACE)


def test_levels_are_inherited_set_recursively_and_cleared(session, name):
    with quorvixlog.get_logger(name) as parent, parent.sub_logger("child") as child:
        parent.set_level(Level.ERROR)
        assert child.level is Level.ERROR
        child.set_level("debug")
        parent.set_level(Level.WARNING)
        assert child.level is Level.DEBUG
        parent.set_level(Level.CRITICAL, recursive=True)
        assert child.level is Level.CRITICAL
        child.set_level(Level.VERBOSE)
        child.clear_level()
        assert child.level is Level.CRITICAL
        assert [child.should_log(level) for level in (Level.ERROR, Level.CRITICAL, Level.META)] == \
            [False, True, True]
        parent.set_level(Level.OFF)
        assert not child.should_log(Level.META)


def test_console_output_goes_to_stdout_and_from_warning_to_stderr(session, name, capfd):
    with quorvixlog.get_logger(name) as parent, parent.sub_logger("child") as child:
        parent.set_console(True)
        child.info("to stdout")
        child.warning("to both")
        parent.set_console(False)
        child.info("silent")
        child.set_console(True)
        child.clear_console()
        child.info("silent again")
    out, err = capfd.readouterr()
    assert [line.split("] ")[-1] for line in out.splitlines()] == ["to stdout", "to both"]
    assert [line.split("] ")[-1] for line in err.splitlines()] == ["to both"]


def test_files_are_inherited_overridden_and_read_back(session, name, tmp_path):
    shared, own = tmp_path / "logs" / "shared.log", tmp_path / "own.log"
    with quorvixlog.get_logger(name) as parent, parent.sub_logger("a") as a, parent.sub_logger("b") as b, \
            parent.sub_logger("c") as c:
        parent.set_level(Level.DEBUG, recursive=True)
        parent.set_file(shared)
        b.set_file(own)
        c.set_file("")
        for logger in (parent, a, b, c):
            logger.debug(f"debug from {logger.name}")
        a.log("trace", "below the level")
        b.clear_file()
        b.info(b"bytes from b \xc3\xa4")
    assert [(line.logger, line.message) for line in logfile.read(shared)] == [
        (name, "debug from " + name.rsplit("/", 1)[1]), (name + "/a", "debug from a"), (name + "/b", "bytes from b \u00e4")]
    assert logfile.pairs(own) == [("Debug", "debug from b")]


def test_lines_show_the_process_and_the_logging_thread(session, name, tmp_path):
    import os
    path = tmp_path / "threads.log"
    with quorvixlog.get_logger(name) as logger:
        logger.set_file(path)
        logger.info("main")
        worker = threading.Thread(target=logger.info, args=("worker",))
        worker.start()
        worker.join()
    lines = logfile.read(path)
    assert {line.pid for line in lines} == {os.getpid()}
    assert lines[0].tid == threading.get_native_id() == quorvixlog.current_thread_id()
    assert lines[1].tid == worker.native_id


def test_rotation_keeps_max_files_behind_the_current_one(session, name, tmp_path):
    path = tmp_path / "rot.log"
    with quorvixlog.get_logger(name) as logger:
        logger.set_display_name("Rotating")
        logger.set_rotating_file(path, 1000, 2)
        for number in range(40):
            logger.info(f"line {number:02} " + "x" * 40)
    files = [path, tmp_path / "rot.1.log", tmp_path / "rot.2.log"]
    assert sorted(p.name for p in tmp_path.iterdir()) == sorted(p.name for p in files)
    messages = []
    for file in reversed(files):
        lines = logfile.read(file)
        # The header a rotation writes does not count towards the size.
        data = file.read_bytes()
        header = sum(len(text) + 2 for text in itertools.takewhile(lambda text: text.startswith(b"[Meta"),
                                                                   data.split(b"\r\n")))
        assert len(data) - header <= 1000
        # Each file opened by a rotation starts with the stored metadata.
        assert (lines[0].level, lines[0].message) == ("Meta", "QuorvixLog.LoggerDisplayName:Rotating")
        messages += [line.message[:7] for line in lines if line.level == "Info"]
    assert messages[-1] == "line 39"
    assert messages == [f"line {number:02}" for number in range(40 - len(messages), 40)]


def test_rotate_on_open_moves_an_old_file_away(session, name, tmp_path):
    path = tmp_path / "old.log"
    path.write_bytes(b"old\r\n")
    with quorvixlog.get_logger(name) as logger:
        logger.set_rotating_file(path, 10000, 3, rotate_on_open=True)
        logger.info("new")
    assert (tmp_path / "old.1.log").read_bytes() == b"old\r\n"
    assert logfile.pairs(path) == [("Info", "new")]


def test_important_files_take_warnings_and_up_without_header(session, name, tmp_path):
    important, rotating = tmp_path / "important.log", tmp_path / "important-rot.log"
    with quorvixlog.get_logger(name) as parent, parent.sub_logger("child") as child:
        parent.set_display_name("Has a header elsewhere")
        parent.set_important_file(important)
        child.set_important_rotating_file(rotating, 100000, 2)
        for level in (Level.INFO, Level.WARNING, Level.ERROR, Level.CRITICAL):
            parent.log(level, level.name)
            child.log(level, "child " + level.name)
        child.clear_important_file()
        child.error("inherited again")
    assert logfile.pairs(important) == [("Warning", "WARNING"), ("Error", "ERROR"), ("Critical", "CRITICAL"),
                                        ("Error", "inherited again")]
    assert logfile.read(rotating) and all(line.level != "Meta" for line in logfile.read(rotating))
    assert [m for _, m in logfile.pairs(rotating)] == ["child WARNING", "child ERROR", "child CRITICAL"]


@pytest.mark.parametrize("name_thread, thread_id", [(True, None), (True, 424242), (False, None)])
def test_metadata_is_logged_and_heads_every_new_file(session, name, tmp_path, name_thread, thread_id):
    live, later = tmp_path / "live.log", tmp_path / "later.log"
    shown_id = thread_id or threading.get_native_id()
    with quorvixlog.get_logger(name) as logger:
        logger.set_file(live)
        logger.set_display_name("Display")
        logger.set_metadata("build", "1.0")
        logger.set_metadata("build", "1.1")
        if name_thread:
            quorvixlog.set_thread_name("worker one", thread_id)
        try:
            with logger.sub_logger("later") as sub:
                sub.set_file(later)
                sub.info("after the header")
        finally:
            if name_thread:
                quorvixlog.clear_thread_name(thread_id)
    short = name.rsplit("/", 1)[1]
    assert [(line.logger, line.message) for line in logfile.read(live)] == [
        (name, "QuorvixLog.LoggerDisplayName:Display"), (name, "build:1.0"), (name, "build:1.1")]
    header = [(line.logger, line.message) for line in logfile.read(later) if line.level == "Meta"]
    thread_line = ("", f"QuorvixLog.ThreadName:{shown_id}:worker one")
    assert (thread_line in header) == name_thread
    # A key set again keeps its place; the header shows loggers by their own name.
    assert [entry for entry in header if entry[0] == short] == [
        (short, "QuorvixLog.LoggerDisplayName:Display"), (short, "build:1.1")]
