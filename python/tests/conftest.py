"""Fixtures shared by the package's tests. They run against the library named
by QUORVIXLOG_LIBRARY (scripts/stages/python.sh points it at a fresh build)."""
import gc
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys

import pytest

PACKAGE_ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(PACKAGE_ROOT))

import quorvixlog  # noqa: E402

# The tree lives as long as the process: no test reads a configuration file
# lying beside the interpreter.
OPTIONS = "log-auto-config-file off"


def pytest_configure(config):
    if not os.environ.get(quorvixlog.ENVIRONMENT_VARIABLE):
        raise pytest.UsageError(f"set {quorvixlog.ENVIRONMENT_VARIABLE} to the library under test")


@pytest.fixture
def session():
    """An initialised library for one test. The closing deinit fails the test
    when it left a logger handle open."""
    quorvixlog.init(OPTIONS)
    yield
    gc.collect()
    quorvixlog.deinit()


@pytest.fixture
def name(request):
    """A logger name of this test's own, so that no setting leaks between tests."""
    return "/test/" + re.sub(r"\W+", "_", request.node.name).strip("_")


def run_python(code, env=None, **kwargs):
    """Runs code in a fresh interpreter (a loaded library cannot be swapped);
    env entries set to None are removed."""
    import subprocess
    environment = dict(os.environ)
    environment["PYTHONPATH"] = str(PACKAGE_ROOT)
    for key, value in (env or {}).items():
        if value is None:
            environment.pop(key, None)
        else:
            environment[key] = value
    return subprocess.run([sys.executable, "-c", code], env=environment, capture_output=True, text=True,
                          timeout=60, **kwargs)


def lnav_with_format(format_file, home):
    """Runs lnav headless with format_file installed into home, a folder of
    its own; times in the files are UTC and lnav shows them as written.
    Returns query(path, sql), the rows of sql over the file as dictionaries."""
    assert shutil.which("lnav"), "lnav is not installed (scripts/install-deps.sh all)"
    environment = dict(os.environ, HOME=str(home), TZ="UTC")
    subprocess.run(["lnav", "-i", str(format_file)], env=environment, check=True, capture_output=True, timeout=60)

    def query(path, sql):
        result = subprocess.run(["lnav", "-n", "-c", ";" + sql, "-c", ":write-json-to -", str(path)],
                                env=environment, capture_output=True, text=True, timeout=60)
        assert result.returncode == 0, result.stderr
        return json.loads(result.stdout)

    return query
