"""The program's directory, however a packager gives it, is where a stripped
install puts it and where the desktop entry starts it. The game is configured
and built anew with this build's compiler, in one build directory that every
case configures afresh, so that it is compiled once."""

from pathlib import Path

import pytest

from install_tree import desktop_exec, install

CASES = [
    # How the directory is given, and where the program is then installed.
    pytest.param("-DPONDEROO_INSTALL_GAMESDIR=bin", "/usr/bin", id="untyped"),
    pytest.param("-DPONDEROO_INSTALL_GAMESDIR:PATH=bin", "/usr/bin", id="path"),
    pytest.param("-DPONDEROO_INSTALL_GAMESDIR=/opt/ponderoo/bin", "/opt/ponderoo/bin",
                 id="absolute"),
    pytest.param("-DPONDEROO_INSTALL_GAMESDIR:STRING=lib/games", "/usr/lib/games",
                 id="string"),
]


@pytest.fixture(scope="module")
def build_dir(build_facts):
    return f"{build_facts['binary_dir']}/tests/system/scratch/test_install_dirs/build"


@pytest.mark.parametrize("definition, program_dir", CASES)
def test_the_program_installs_where_it_is_asked(tool, build_facts, scratch, build_dir,
                                                definition, program_dir):
    Path(build_dir, "CMakeCache.txt").unlink(missing_ok=True)
    configured = tool([build_facts["cmake"], "-S", build_facts["source_dir"],
                       "-B", build_dir, "-G", build_facts["generator"],
                       f"-DCMAKE_CXX_COMPILER={build_facts['compiler']}",
                       "-DCMAKE_BUILD_TYPE=Release", "-DBUILD_TESTING=OFF",
                       "-DCMAKE_INSTALL_PREFIX=/usr", definition], name="configure")
    assert configured.status == 0, configured.describe()
    built = tool([build_facts["cmake"], "--build", build_dir], name="build")
    assert built.status == 0, built.describe()
    facts = {**build_facts, "binary_dir": build_dir, "config": "Release"}
    root = install(tool, facts, scratch / "root", prefix="/usr")

    program = root / program_dir.lstrip("/") / "ponderoo"
    installed = sorted(str(path.relative_to(root)) for path in root.rglob("ponderoo")
                       if path.is_file())
    assert program.is_file(), f"no {program_dir}/ponderoo, but {installed}"
    entries = list(root.rglob("*.desktop"))
    assert len(entries) == 1, f"desktop entries: {entries}"
    assert desktop_exec(entries[0].read_text(encoding="utf-8")) == f"{program_dir}/ponderoo"
