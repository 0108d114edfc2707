#!/usr/bin/env python3
"""Checks the Debian packages that `cpack -G DEB` made, as a user gets them:
their names, versions, dependencies and files, then unpacks them into an
empty folder (dpkg-deb -x; nothing is installed on this machine) and builds
and runs the README's C, C++ and Python examples against that tree only.

    check_packages.py <folder with the .deb files> <build folder> <README.md> <work folder>
"""
import os
import pathlib
import re
import shutil
import subprocess
import sys

VERSION = None  # the Debian version, <project version>-<revision>
failures = []


def fail(message):
    failures.append(message)
    print(f"FAILED: {message}", file=sys.stderr)


def run(command, **kwargs):
    result = subprocess.run(command, capture_output=True, text=True, **kwargs)
    if result.returncode != 0:
        raise SystemExit(f"failed ({result.returncode}): {' '.join(map(str, command))}\n"
                         f"{result.stdout}\n{result.stderr}")
    return result.stdout


def field(deb, name):
    return run(["dpkg-deb", "-f", str(deb), name]).strip()


def files_of(deb):
    """The files and links of a package, as absolute paths."""
    listing = subprocess.run(f"dpkg-deb --fsys-tarfile '{deb}' | tar -tvf -", shell=True, check=True,
                             capture_output=True, text=True).stdout
    found = set()
    for line in listing.splitlines():
        if line.startswith("d"):
            continue
        path = line.split(None, 5)[5].split(" -> ")[0]
        found.add("/" + path.removeprefix("./"))
    return found


def cmake_version(build):
    cache = (build / "CMakeCache.txt").read_text()
    return re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.*)$", cache, re.M).group(1)


def readme_block(readme, heading, language):
    """The first ```language block of the README section under heading."""
    text = readme.read_text()
    start = text.find(f"\n## {heading}\n")
    if start < 0:
        raise SystemExit(f"README.md has no section '## {heading}'")
    section = text[start:text.find("\n## ", start + 1)]
    match = re.search(rf"```{language}\n(.*?)```", section, re.S)
    if not match:
        raise SystemExit(f"README.md: no ```{language} block under '## {heading}'")
    return match.group(1)


def library_of(program, env):
    """Where the loader finds libQuorvixLog.so.2 for program."""
    out = run(["ldd", str(program)], env=env)
    match = re.search(r"libQuorvixLog\.so\.2 => (\S+)", out)
    return pathlib.Path(match.group(1)).resolve() if match else None


def expect_log(folder, expected, what):
    log = folder / "logs/app.log"
    if not log.is_file():
        fail(f"{what}: wrote no logs/app.log")
        return
    text = log.read_bytes().decode()
    for pattern in expected:
        if not re.search(pattern, text, re.M):
            fail(f"{what}: logs/app.log has no line matching {pattern!r}:\n{text}")


def main():
    global VERSION
    debs, build, readme, work = (pathlib.Path(argument).resolve() for argument in sys.argv[1:5])
    project_version = cmake_version(build)
    major = project_version.split(".")[0]
    revision = re.search(r"^QX_PACKAGE_RELEASE:STRING=(.*)$", (build / "CMakeCache.txt").read_text(), re.M).group(1)
    VERSION = f"{project_version}-{revision}"
    arch = run(["dpkg", "--print-architecture"]).strip()
    library_package = f"libquorvixlog{major}"

    # Exactly the four packages: a file without a component would add a fifth.
    expected = [library_package, "libquorvixlog-dev", "quorvixlog-tools", "python3-quorvixlog"]
    found = sorted(p.name for p in debs.glob("*.deb"))
    wanted = sorted(f"{name}_{VERSION}_{arch}.deb" for name in expected)
    if found != wanted:
        raise SystemExit(f"packages made: {found}, expected: {wanted}")
    deb = {name: debs / f"{name}_{VERSION}_{arch}.deb" for name in expected}

    # Control fields.
    for name, path in deb.items():
        if field(path, "Package") != name or field(path, "Version") != VERSION:
            fail(f"{path.name}: Package/Version are {field(path, 'Package')} {field(path, 'Version')}")
        if not re.match(r".+ <[^@>]+@[^>]+>$", field(path, "Maintainer")):
            fail(f"{name}: Maintainer '{field(path, 'Maintainer')}' is no name with an address")
        description = field(path, "Description").splitlines()
        if len(description) < 2 or "built using CMake" in description[0]:
            fail(f"{name}: Description has no synopsis of its own and long text: {description}")
    depends = {name: field(path, "Depends") for name, path in deb.items()}
    exact = f"{library_package} (= {VERSION})"
    if exact not in depends["libquorvixlog-dev"].split(", "):
        fail(f"libquorvixlog-dev depends on '{depends['libquorvixlog-dev']}', not on {exact}")
    if not {exact, "python3"} <= set(depends["python3-quorvixlog"].split(", ")):
        fail(f"python3-quorvixlog depends on '{depends['python3-quorvixlog']}', not on python3 and {exact}")
    # dpkg-shlibdeps ran: what the library and the tool link is named.
    for name in (library_package, "quorvixlog-tools"):
        for needed in ("libc6", "libstdc++6"):
            if not re.search(rf"(^|, ){re.escape(needed)} \(>= ", depends[name]):
                fail(f"{name} depends on '{depends[name]}', without {needed} from dpkg-shlibdeps")
    shlibs = subprocess.run(f"dpkg-deb --ctrl-tarfile '{deb[library_package]}' | tar -xOf - ./shlibs",
                            shell=True, capture_output=True, text=True).stdout.split()
    if shlibs[:3] != ["libQuorvixLog", major, library_package]:
        fail(f"{library_package}: shlibs is '{' '.join(shlibs)}'")
    for script in ("postinst", "prerm"):
        text = subprocess.run(f"dpkg-deb --ctrl-tarfile '{deb['python3-quorvixlog']}' | tar -xOf - ./{script}",
                              shell=True, capture_output=True, text=True).stdout
        if "python3-quorvixlog" not in text:
            fail(f"python3-quorvixlog has no {script} that byte-compiles or cleans its files")
        elif subprocess.run(["sh", "-n"], input=text, text=True).returncode != 0:
            fail(f"python3-quorvixlog: {script} is no valid shell script")

    # Files: each in one package, together exactly what cmake --install puts
    # below /usr, and each kind in its own package.
    contents = {name: files_of(path) for name, path in deb.items()}
    staged = work / "staged"
    shutil.rmtree(staged, ignore_errors=True)
    run(["cmake", "--install", str(build), "--prefix", "/usr"], env={**os.environ, "DESTDIR": str(staged)})
    installed = {"/" + str(p.relative_to(staged)) for p in staged.rglob("*") if not p.is_dir() or p.is_symlink()}
    union = set().union(*contents.values())
    if union != installed:
        fail(f"the packages hold {sorted(union - installed)} beyond cmake --install and lack {sorted(installed - union)}")
    for a in expected:
        for b in expected:
            if a < b and contents[a] & contents[b]:
                fail(f"{a} and {b} both hold {sorted(contents[a] & contents[b])}")
    rules = {
        library_package: [rf"/usr/lib/(.+/)?libQuorvixLog\.so\.{major}$",
                          rf"/usr/lib/(.+/)?libQuorvixLog\.so\.{re.escape(project_version)}$"],
        "libquorvixlog-dev": [r"/usr/include/QuorvixLog\.h$", r"/usr/include/QuorvixLog\.hpp$",
                              r"/usr/lib/(.+/)?libQuorvixLog\.so$", r"/usr/lib/(.+/)?pkgconfig/quorvixlog\.pc$",
                              r"/usr/lib/(.+/)?cmake/QuorvixLog/QuorvixLogConfig\.cmake$"],
        "quorvixlog-tools": [r"/usr/bin/quorvixlog-check$", r"/usr/share/lnav/quorvixlog\.json$",
                             r"/usr/share/lnav/quorvixlog_json\.json$"],
        "python3-quorvixlog": [r"/usr/lib/python3/dist-packages/quorvixlog/__init__\.py$",
                               r"/usr/lib/python3/dist-packages/quorvixlog/_install_location\.py$"],
    }
    for name, patterns in rules.items():
        for pattern in patterns:
            if not any(re.match(pattern, f) for f in contents[name]):
                fail(f"{name} holds no file matching {pattern}: {sorted(contents[name])}")
    if any(f.startswith("/usr/include/") for f in contents[library_package]):
        fail(f"{library_package} holds headers")

    # Unpacked into an empty tree, as if installed there.
    root = work / "root"
    shutil.rmtree(root, ignore_errors=True)
    root.mkdir(parents=True)
    for path in deb.values():
        run(["dpkg-deb", "-x", str(path), str(root)])
    usr = root / "usr"
    library = next(usr.glob(f"lib/**/libQuorvixLog.so.{project_version}")).resolve()
    for binary in (library, root / "usr/bin/quorvixlog-check"):
        sections = run(["readelf", "-S", "-W", str(binary)])
        if ".symtab" in sections or ".debug_info" in sections:
            fail(f"{binary.name} is not stripped")
    libdir = library.parent
    env = {key: value for key, value in os.environ.items()
           if key not in ("QUORVIXLOG_LIBRARY", "LD_LIBRARY_PATH", "PKG_CONFIG_PATH", "CMAKE_PREFIX_PATH", "PYTHONPATH")}
    env["PYTHONDONTWRITEBYTECODE"] = "1"

    # The tool.
    check = usr / "bin/quorvixlog-check"
    if subprocess.run([str(check), "--no-auto-file", "-e", "log-level warning"], capture_output=True).returncode != 0:
        fail("quorvixlog-check refuses a valid option text")
    typo = subprocess.run([str(check), "--no-auto-file", "--strict", "-e", "log-levle warning"],
                          capture_output=True, text=True)
    if typo.returncode != 12 or "did you mean 'log-level'" not in typo.stderr:
        fail(f"quorvixlog-check --strict on a typo: status {typo.returncode}, {typo.stderr!r}")

    # The C example with pkg-config, linked with the rpath the README shows.
    c_dir = work / "c"
    shutil.rmtree(c_dir, ignore_errors=True)
    c_dir.mkdir()
    (c_dir / "myapp.c").write_text(readme_block(readme, "A first program in C", "c"))
    pc_env = {**env, "PKG_CONFIG_PATH": str(libdir / "pkgconfig")}
    flags = run(["pkg-config", "--cflags", "--libs", "quorvixlog"], env=pc_env).split()
    pc_libdir = run(["pkg-config", "--variable=libdir", "quorvixlog"], env=pc_env).strip()
    if pathlib.Path(pc_libdir).resolve() != libdir:
        fail(f"pkg-config names the library folder {pc_libdir}, not {libdir}")
    run(["cc", "myapp.c", *flags, f"-Wl,-rpath,{pc_libdir}", "-o", "myapp"], cwd=c_dir, env=env)
    if library_of(c_dir / "myapp", env) != library:
        fail(f"the C example loads {library_of(c_dir / 'myapp', env)}, not the unpacked {library}")
    ran = subprocess.run(["./myapp"], cwd=c_dir, env=env, capture_output=True, text=True)
    output = ran.stdout + ran.stderr
    if ran.returncode != 0:
        fail(f"the C example exited with {ran.returncode}: {output}")
    line = r"^\[Info    \] \[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{9}\] \[\d+:\d+\] \[/app/net\] connected\r?$"
    if not re.search(line, output, re.M):
        fail(f"the C example printed {output!r}")
    expect_log(c_dir, [line], "the C example")

    # The C++ example with find_package (and fmt, which it includes).
    cpp_dir = work / "cpp"
    shutil.rmtree(cpp_dir, ignore_errors=True)
    cpp_dir.mkdir()
    (cpp_dir / "myapp.cpp").write_text(readme_block(readme, "A first program in C++", "cpp"))
    (cpp_dir / "CMakeLists.txt").write_text(
        "cmake_minimum_required(VERSION 3.16)\nproject(myapp CXX)\n"
        "set(CMAKE_CXX_STANDARD 17)\n"
        + readme_block(readme, "Building, installing, consuming", "cmake").replace(
            "target_link_libraries", "find_package(fmt REQUIRED)\nadd_executable(myapp myapp.cpp)\ntarget_link_libraries")
        + "target_link_libraries(myapp PRIVATE fmt::fmt)\n"
        + 'message(STATUS "QuorvixLog_DIR=${QuorvixLog_DIR}")\n')
    configured = run(["cmake", "-S", ".", "-B", "build", f"-DCMAKE_PREFIX_PATH={usr}"], cwd=cpp_dir, env=env)
    package_dir = re.search(r"QuorvixLog_DIR=(.*)", configured).group(1)
    if not pathlib.Path(package_dir).resolve().is_relative_to(root):
        fail(f"find_package found QuorvixLog in {package_dir}, outside the unpacked tree")
    run(["cmake", "--build", "build"], cwd=cpp_dir, env=env)
    if library_of(cpp_dir / "build/myapp", env) != library:
        fail(f"the C++ example loads {library_of(cpp_dir / 'build/myapp', env)}, not the unpacked {library}")
    run(["build/myapp"], cwd=cpp_dir, env=env)
    expect_log(cpp_dir, [r"\[/app/net\] connected\r$", r"^\[Debug   \] .*\[/app/net\] 512 bytes from 10\.0\.0\.7\r$"],
               "the C++ example")

    # The Python example, importing the unpacked package, which must load the
    # library beside it.
    py_dir = work / "python"
    shutil.rmtree(py_dir, ignore_errors=True)
    py_dir.mkdir()
    example = readme_block(readme, "From Python", "python")
    (py_dir / "example.py").write_text(
        example + "import quorvixlog._native as native\nprint(quorvixlog.__file__)\nprint(native.library()._name)\n")
    dist_packages = usr / "lib/python3/dist-packages"
    package_file, loaded = run(["/usr/bin/python3", "example.py"], cwd=py_dir,
                               env={**env, "PYTHONPATH": str(dist_packages)}).splitlines()[-2:]
    if pathlib.Path(package_file) != dist_packages / "quorvixlog/__init__.py":
        fail(f"the Python example imported {package_file}")
    if pathlib.Path(loaded).resolve() != library:
        fail(f"the Python package loaded {loaded}, not the unpacked {library}")
    expect_log(py_dir, [r"\[/app/net\] slow answer from db\r$"], "the Python example")

    if failures:
        raise SystemExit(f"{len(failures)} check(s) of the Debian packages failed")
    print(f"Debian packages {VERSION} ({', '.join(expected)}): contents, dependencies and the README's "
          f"C, C++ and Python examples against the unpacked tree passed.")


if __name__ == "__main__":
    main()
