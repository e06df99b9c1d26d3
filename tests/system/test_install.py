"""An install of this build into a staging directory, as a package build makes
one, with the install directories the build was configured with: each file in
a directory of its own kind, made as the packages need it, and the installed
program playing a whole game."""

import gzip
import stat
from pathlib import Path

import pytest

from install_tree import entries, files, install

# The configured directories that the installed files belong in.
DIRECTORIES = ("gamesdir", "mandir", "docdir", "datadir")


@pytest.fixture
def staged(tool, build_facts, scratch):
    """The install tree, as it would be installed under its configured prefix."""
    root = install(tool, build_facts, scratch / "root",
                   prefix=build_facts["install_prefix"], strip=False)
    return root, files(entries(root))


def full_dir(build_facts, name):
    return build_facts[f"install_full_{name}"]


def test_destinations(build_facts, staged):
    """Every file is in one of the configured directories."""
    _, installed = staged
    directories = [full_dir(build_facts, name) for name in DIRECTORIES]
    astray = [path for path in installed
              if not any(path.startswith(directory + "/") for directory in directories)]
    assert not astray, (f"installed outside {', '.join(directories)}: "
                        f"{', '.join(sorted(astray))}")


def test_modes(build_facts, staged):
    """The program is in the games' directory, and it alone is executable."""
    _, installed = staged
    program = f"{full_dir(build_facts, 'gamesdir')}/ponderoo"
    assert program in installed, f"no {program} among {sorted(installed)}"
    modes = {path: entry.mode for path, entry in installed.items()}
    assert modes[program] == 0o755
    others = {path: f"{mode:o}" for path, mode in modes.items()
              if path != program and mode != 0o644}
    assert not others, f"files whose mode is not 644: {others}"


def test_compression(staged):
    """The compressed files carry no name or time."""
    # gzip's header keeps the file's name and time unless made with -n, and
    # then two builds of one release would differ.
    _, installed = staged
    compressed = {path: entry.data for path, entry in installed.items()
                  if path.endswith(".gz")}
    assert compressed, "nothing is installed compressed"
    for path, data in compressed.items():
        assert data[:3] == b"\x1f\x8b\x08", f"{path} is not gzip's"
        flags, mtime = data[3], int.from_bytes(data[4:8], "little")
        assert not flags & 0x08, f"{path} keeps a file name"
        assert mtime == 0, f"{path} keeps the time {mtime}"
        gzip.decompress(data)


def test_documents(build_facts, staged):
    """The manual page, the README, the licence and the changelog are the
    sources' texts, as they are or compressed."""
    _, installed = staged
    source = Path(build_facts["source_dir"])
    page = f"{full_dir(build_facts, 'mandir')}/man6/ponderoo.6.gz"
    assert page in installed, f"no manual page {page}"
    assert gzip.decompress(installed[page].data) == (source / "doc/ponderoo.6").read_bytes()
    docdir = full_dir(build_facts, "docdir")
    texts = [gzip.decompress(entry.data) if path.endswith(".gz") else entry.data
             for path, entry in installed.items() if path.startswith(docdir + "/")]
    for name in ("README.md", "LICENSE", "doc/changelog"):
        assert (source / name).read_bytes() in texts, f"no file in {docdir} holds {name}"


def test_components(tool, build_facts, scratch, staged):
    """The components of the packages alone stay out of a plain install."""
    # The lintian overrides are Debian's, a component that only the .deb
    # installs.
    _, installed = staged
    lintian = files(entries(install(
        tool, build_facts, scratch / "lintian",
        prefix=build_facts["install_prefix"], strip=False, component="lintian")))
    assert lintian, "the lintian component installs nothing"
    assert not set(lintian) & set(installed)


def test_whole_game(build_facts, staged, whole_game):
    """The installed program plays a whole game."""
    root, _ = staged
    program = root / full_dir(build_facts, "gamesdir").lstrip("/") / "ponderoo"
    assert stat.S_IMODE(program.stat().st_mode) & 0o111
    whole_game([*build_facts["emulator"], program])
