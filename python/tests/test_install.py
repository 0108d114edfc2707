"""cmake --install puts the package where Python finds it, beside its library."""
import os
import pathlib
import subprocess

import pytest

import quorvixlog
from conftest import PACKAGE_ROOT, run_python


@pytest.fixture(scope="module")
def prefix(tmp_path_factory):
    build = pathlib.Path(os.environ[quorvixlog.ENVIRONMENT_VARIABLE]).resolve().parent.parent
    if not (build / "CMakeCache.txt").is_file():
        pytest.skip(f"the library under test does not lie in a build folder ({build})")
    prefix = tmp_path_factory.mktemp("prefix")
    subprocess.run(["cmake", "--install", str(build), "--prefix", str(prefix)], check=True, capture_output=True,
                   timeout=120)
    return prefix


def test_an_installed_package_loads_the_installed_library(prefix, tmp_path):
    code = f"""
import quorvixlog, quorvixlog._native as native
with quorvixlog.session("log-auto-config-file off"), quorvixlog.get_logger("/installed") as logger:
    logger.set_file({str(tmp_path / "installed.log")!r})
    logger.info("from the installed package")
print(quorvixlog.__file__)
print(native.library()._name)
"""
    # Without the variable, from a folder without a package of its own.
    result = run_python(code, env={quorvixlog.ENVIRONMENT_VARIABLE: None,
                                   "PYTHONPATH": str(prefix / "lib/python3/dist-packages")}, cwd=tmp_path)
    assert result.returncode == 0, result.stderr
    package, library = result.stdout.splitlines()
    assert pathlib.Path(package) == prefix / "lib/python3/dist-packages/quorvixlog/__init__.py"
    assert pathlib.Path(library) == prefix / "lib/libQuorvixLog.so.2"
    assert (tmp_path / "installed.log").read_bytes().endswith(b"] from the installed package\r\n")


def test_the_lnav_format_is_installed(prefix):
    for name in ("quorvixlog.json", "quorvixlog_json.json"):
        installed = prefix / "share/lnav" / name
        assert installed.read_bytes() == (PACKAGE_ROOT.parent / "share/lnav" / name).read_bytes()


def test_the_readme_example_writes_both_sides_into_one_file(tmp_path):
    readme = (PACKAGE_ROOT.parent / "README.md").read_text()
    example = readme.split("```python\n", 1)[1].split("```", 1)[0]
    assert len(example.splitlines()) == 5
    result = run_python(example, cwd=tmp_path)
    assert result.returncode == 0, result.stderr
    text = (tmp_path / "logs/app.log").read_bytes().decode()
    assert text.endswith("[/app/net] slow answer from db\r\n")
